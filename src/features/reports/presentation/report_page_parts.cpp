/*
 * Assembles two ready-made containers and hands back both the outer widget and, through a
 * reference parameter, the inner layout the caller fills. Whatever that reference pointed to
 * before is overwritten.
 */
#include "features/reports/presentation/report_page_parts.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/vertical_scroll_area.h"

namespace ReportPageParts {

QScrollArea *scrollingPage(const QString &objectName, QVBoxLayout *&column)
{
    QScrollArea *page = VerticalScrollArea::make(objectName);
    auto *content = new QWidget;
    StyleRole::set(content, StyleRole::page);
    // The layout is installed before setWidget, as QScrollArea requires; the page then owns the
    // content and, through it, the column.
    column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(18);
    page->setWidget(content);
    return page;
}

// The box's own layout is the column, with the wrapping items as its last entry. A caller can
// therefore add a line below the items through the box's layout(), as the reports view does with
// its period text.
QFrame *headedBox(
    const QString &objectName, const QString &heading, const QString &headingName, int gap, FlowLayout *&row)
{
    auto *box = new QFrame;
    box->setObjectName(objectName);
    StyleRole::set(box, StyleRole::card);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto *title = new QLabel(heading);
    title->setObjectName(headingName);
    title->setFont(AppTypography::titleMediumStyle().withWeight(700).font());
    column->addWidget(title);
    auto *items = new QWidget;
    row = new FlowLayout(gap, gap, items);
    column->addWidget(items);
    return box;
}

} // namespace ReportPageParts
