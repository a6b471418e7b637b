#include "shared/widgets/vertical_scroll_area.h"

#include <QEvent>
#include <QMargins>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A scroll area measures its whole content at every change of style, and a page meets one at each
// step on its way into the window, before any of it is seen. Out of sight, this one measures once,
// when it is shown.
class OnShowMeasuredScrollArea final : public QScrollArea
{
public:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::StyleChange && !isVisible()) {
            m_isMeasureDue = true;
            return QAbstractScrollArea::event(event);
        }
        if (event->type() == QEvent::Show && m_isMeasureDue) {
            m_isMeasureDue = false;
            QEvent measure(QEvent::LayoutRequest);
            QScrollArea::event(&measure);
        }
        return QScrollArea::event(event);
    }

private:
    bool m_isMeasureDue = false;
};

} // namespace

namespace VerticalScrollArea {

QScrollArea *make(const QString &name)
{
    auto *area = new OnShowMeasuredScrollArea;
    area->setObjectName(name);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return area;
}

void setTopContent(QScrollArea *area, QWidget *top, const QMargins &margins)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(margins);
    column->addWidget(top);
    column->addStretch(1);
    area->setWidget(content);
}

} // namespace VerticalScrollArea
