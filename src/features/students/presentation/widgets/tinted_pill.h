#pragma once

#include <QColor>
#include <QWidget>

class ElidedLabel;
class QLabel;

// A rounded pill tinted with a colour, holding a text in that colour and, before it, an optional
// icon: the roster's stage and status pills and the figures of its header. In a narrow column the
// text ends in "…".
class TintedPill final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TintedPill)
public:
    explicit TintedPill(const QString &objectName, QWidget *parent = nullptr);

    // `iconName` is one of RosterStyle's icons, or empty for none.
    void setContent(const QString &text, const QColor &color, const QString &iconName = {});
    QString text() const;
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyTextShade();
    QLabel *m_icon;
    ElidedLabel *m_text;
    QColor m_color;
    QString m_iconName;
};
