#pragma once

#include <QColor>
#include <QIcon>
#include <QPushButton>

// A raised button filled with its own colour, its icon and label white; pressing runs its action
// (connect to clicked).
class QuickActionButton final : public QPushButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuickActionButton)
public:
    QuickActionButton(
        const QString &label, const QIcon &icon, const QColor &color, QWidget *parent = nullptr);

    QColor color() const { return m_color; }

private:
    QColor m_color;
};
