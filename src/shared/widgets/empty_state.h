#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The centred placeholder of an empty list: an inbox icon, a headline, an explanation and an
// action button. A placeholder without an action label shows no button.
class EmptyState final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EmptyState)
public:
    EmptyState(
        const QString &title, const QString &message, const QString &actionLabel, QWidget *parent = nullptr);

    QString title() const;
    QString message() const;
    QString actionLabel() const;

signals:
    // Once per click on the action button.
    void actionTriggered();

private:
    void applyTheme();

    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_message;
    QPushButton *m_action;
};
