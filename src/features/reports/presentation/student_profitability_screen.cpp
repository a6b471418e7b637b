/*
 * Shows the rows held by the screen's bloc as a scrolling column of cards, with a spinner or a
 * centred notice in its place when there are none to show. The constructor builds the widgets,
 * connects to the bloc, draws its present state and then asks for the load. From there
 * stateChanged leads to render(), which picks the visible part, while a failed load is reported in
 * a snack bar.
 */
#include "features/reports/presentation/student_profitability_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/theme/style_role.h"
#include "features/reports/presentation/student_profitability_card.h"
#include "shared/widgets/lazy_column.h"
#include "shared/widgets/loading_indicator.h"
#include "shared/widgets/page_top_bar.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/vertical_scroll_area.h"

StudentProfitabilityScreen::StudentProfitabilityScreen(ReportsRepository &repository, QWidget *parent)
    : QWidget(parent)
    , m_bloc(repository)
{
    setObjectName(QStringLiteral("studentProfitabilityScreen"));
    StyleRole::set(this, StyleRole::page);
    buildUi();
    connect(&m_bloc, &StudentProfitabilityBloc::stateChanged, this, [this] { render(m_bloc.state()); });
    connect(&m_bloc, &StudentProfitabilityBloc::loadFailed, this,
        [this](const QString &message) { SnackBar::show(this, message, SnackBarKind::failure); });
    // Needed before the load is requested: buildUi() hides nothing, so this call is what leaves
    // only one of spinner, notice and list on show.
    render(m_bloc.state());
    // Comes last, so that the connections above already stand when the bloc reports on the load.
    m_bloc.add(LoadStudentProfitability {});
}

void StudentProfitabilityScreen::buildUi()
{
    QHBoxLayout *noActions = nullptr;
    QFrame *bar = PageTopBar::make(
        this, QStringLiteral("تقرير ربحية الطلاب 💰"), QStringLiteral("profitability"), &noActions);
    m_spinner = new LoadingIndicator;
    m_spinner->setObjectName(QStringLiteral("profitabilitySpinner"));
    m_empty = new QLabel(QStringLiteral("لا توجد بيانات كافية للتحليل"));
    m_empty->setObjectName(QStringLiteral("profitabilityEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);

    m_page = VerticalScrollArea::make(QStringLiteral("profitabilityPage"));
    m_list = new LazyColumn(*m_page);
    m_list->setObjectName(QStringLiteral("profitabilityList"));
    m_list->setSpacing(8);
    VerticalScrollArea::setTopContent(m_page, m_list, QMargins(16, 16, 16, 16));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    // The three parts have the same stretch, but hidden widgets take no room in a layout, so the
    // one that render() shows gets all the height under the bar.
    layout->addWidget(m_spinner, 1);
    layout->addWidget(m_empty, 1);
    layout->addWidget(m_page, 1);
}

void StudentProfitabilityScreen::render(const StudentProfitabilityState &state)
{
    const bool showsList = !state.isLoading && !state.rows.isEmpty();
    m_spinner->setVisible(state.isLoading);
    m_empty->setVisible(!state.isLoading && state.rows.isEmpty());
    m_page->setVisible(showsList);
    // Equal rows keep the cards already built. m_listed starts empty and an empty list also
    // returns here, so the first rows to arrive always differ from it.
    if (!showsList || state.rows == m_listed)
        return;
    m_listed = state.rows;
    // The factory holds its own copy of the list, so the indexes it is asked for keep matching the
    // count given here even after m_listed changes.
    m_list->setRows(int(m_listed.size()),
        [rows = m_listed](int index) -> QWidget * { return new StudentProfitabilityCard(rows.at(index)); });
}
