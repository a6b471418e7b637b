#pragma once

#include <QColor>
#include <QFrame>

class QLabel;

// A rounded box washed with a faint tint of one colour and bordered with it: the billing card and
// the figure boxes of the details screen. Texts placed on it read in the nearest shade of a colour
// that stays readable on the tint, in either theme.
class TintedPanel : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TintedPanel)
public:
    explicit TintedPanel(const QColor &color, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    // Colours `label` with `color` (the panel's own when invalid), shaded to read on the panel.
    void paintText(QLabel *label, const QColor &color = {}) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};
