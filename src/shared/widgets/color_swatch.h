#pragma once

#include <QColor>
#include <QWidget>

// A small rounded square in a data colour: a chart legend's key.
class ColorSwatch final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ColorSwatch)
public:
    explicit ColorSwatch(QColor color, int size = 12, QWidget *parent = nullptr);

    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};
