/*
 * Builds a top bar from a back button, a title and an empty row for the caller's buttons. The bar
 * is returned without a parent, so the caller has to place it, and `actions` must not be null, as
 * it is written through.
 */
#include "shared/widgets/page_top_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

#include "core/theme/style_role.h"
#include "shared/widgets/back_button.h"

namespace PageTopBar {

QFrame *make(QWidget *page, const QString &title, const QString &name, QHBoxLayout **actions)
{
    auto *bar = new QFrame;
    bar->setObjectName(name + QStringLiteral("TopBar"));
    StyleRole::set(bar, StyleRole::topBar);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 12, 6);
    row->setSpacing(8);

    auto *back = new BackButton(page);
    back->setIconSize(QSize(22, 22));
    row->addWidget(back);

    auto *titleLabel = new QLabel(title);
    titleLabel->setObjectName(name + QStringLiteral("Title"));
    StyleRole::set(titleLabel, StyleRole::topBarTitle);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setWordWrap(true);
    // The stretch gives the title the spare width, which pushes the actions to the end.
    row->addWidget(titleLabel, 1);

    *actions = new QHBoxLayout;
    (*actions)->setSpacing(6);
    row->addLayout(*actions);
    return bar;
}

} // namespace PageTopBar
