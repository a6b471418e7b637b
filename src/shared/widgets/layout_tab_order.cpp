/*
 * Collects the controls that take Tab by walking a root's layouts recursively, then links them
 * pairwise into the window's focus chain. The walk finishes before apply() changes any link,
 * because for widgets without a layout it reads that same chain.
 */
#include "shared/widgets/layout_tab_order.h"

#include <QLayout>
#include <QSet>
#include <QWidget>

namespace {

bool takesTab(const QWidget *widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) && !widget->isWindow();
}

class Walk
{
public:
    void widget(QWidget *widget)
    {
        if (widget->isWindow() || m_seen.contains(widget))
            return;
        m_seen.insert(widget);
        if (takesTab(widget))
            m_order.append(widget);
        if (QLayout *layout = widget->layout()) {
            items(layout);
            return;
        }
        // No layout: the controls inside keep their order in the window's chain.
        for (QWidget *next = widget->nextInFocusChain(); next && next != widget;
             next = next->nextInFocusChain()) {
            // The chain runs round the whole window, so controls outside this widget are passed
            // over, and the loop ends on coming back to its start.
            if (widget->isAncestorOf(next) && takesTab(next) && !m_seen.contains(next)) {
                m_seen.insert(next);
                m_order.append(next);
            }
        }
    }

    void items(QLayout *layout)
    {
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            if (QWidget *inner = item->widget())
                widget(inner);
            else if (QLayout *nested = item->layout())
                items(nested);
        }
    }

    const QList<QWidget *> &order() const { return m_order; }

private:
    QList<QWidget *> m_order;
    QSet<QWidget *> m_seen;
};

} // namespace

namespace LayoutTabOrder {

void apply(QWidget *root)
{
    if (!root || !root->layout())
        return;
    Walk walk;
    walk.items(root->layout());
    const QList<QWidget *> &order = walk.order();
    // For a, b, c this links a to b, then b to c. A list of one or none changes nothing.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

} // namespace LayoutTabOrder
