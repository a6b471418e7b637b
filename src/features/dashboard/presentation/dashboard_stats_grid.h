#pragma once

#include <QPointer>
#include <QWidget>

// The deck's grid of figures: a given number of equal columns a given gap apart, each cell as wide
// as its width-to-height ratio allows but never lower than its card needs; its height follows
// from its width, so it grows with its content inside a scrolling page and never scrolls itself.
// Cards run from the start side.
class DashboardStatsGrid final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DashboardStatsGrid)
public:
    DashboardStatsGrid(int columns, int spacing, double aspectRatio, QWidget *parent = nullptr);

    // Takes the cards over (they become children) in the order given.
    void setCards(const QList<QWidget *> &cards);
    QRect cardRect(int index, int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int cellHeight(int cellWidth) const;
    void place();

    int m_columns;
    int m_spacing;
    double m_aspectRatio;
    QList<QPointer<QWidget>> m_cards;
};
