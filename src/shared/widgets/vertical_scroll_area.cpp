#include "shared/widgets/vertical_scroll_area.h"

#include <QMargins>
#include <QScrollArea>
#include <QVBoxLayout>

namespace VerticalScrollArea {

QScrollArea *make(const QString &name)
{
    auto *area = new QScrollArea;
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
