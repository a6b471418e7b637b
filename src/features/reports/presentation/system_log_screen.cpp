/*
 * Shows the log page: a bar with copy, clear and refresh, a row of type chips, and below them
 * either the entries or a text saying there are none. Buttons and chips call the cubit, whose
 * stateChanged signal brings the new state to render. render sets the chips, chooses between list
 * and empty text and gives the list a function that builds its rows. buildUi has to run before the
 * first render, which uses the widgets made there.
 */
#include "features/reports/presentation/system_log_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "features/reports/presentation/system_log_entry_row.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/lazy_column.h"
#include "shared/widgets/page_top_bar.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/vertical_scroll_area.h"

namespace {

QToolButton *barAction(const QString &name, AppIcon icon, const QString &toolTip)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIconSize(QSize(22, 22));
    button->setToolTip(toolTip);
    // The button shows only an icon, so a screen reader needs this text to announce it.
    button->setAccessibleName(toolTip);
    button->setIcon(AppIcons::icon(icon, ThemeManager::instance().theme().components.text));
    // Kept on the button so that the theme handler in buildUi can draw the same icon again in the
    // new text colour.
    button->setProperty("appIcon", int(icon));
    return button;
}

} // namespace

SystemDebugLogsScreen::SystemDebugLogsScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("systemDebugLogsScreen"));
    StyleRole::set(this, StyleRole::page);
    buildUi();
    connect(&m_cubit, &SystemLogCubit::stateChanged, this, [this] { render(m_cubit.state()); });
    connect(&m_cubit, &SystemLogCubit::copied, this,
        [this](const QString &message) { SnackBar::show(this, message); });
    // The cubit's starting state was there before the connection, so no signal announces it and it
    // is drawn by hand.
    render(m_cubit.state());
}

void SystemDebugLogsScreen::buildUi()
{
    // Filled in by PageTopBar::make with the layout that takes the buttons.
    QHBoxLayout *actions = nullptr;
    QFrame *bar = PageTopBar::make(
        this, QStringLiteral("سجلات النظام (Debug Logs) 🐛"), QStringLiteral("systemLog"), &actions);
    const AppStrings strings = AppStrings::of();
    const QList<QToolButton *> buttons {
        barAction(QStringLiteral("systemLogCopy"), AppIcon::copy, strings.pick(u"نسخ الكل", u"Copy all")),
        barAction(
            QStringLiteral("systemLogClear"), AppIcon::remove, strings.pick(u"مسح السجلات", u"Clear logs")),
        barAction(QStringLiteral("systemLogRefresh"), AppIcon::refresh, strings.pick(u"تحديث", u"Refresh")),
    };
    for (QToolButton *button : buttons)
        actions->addWidget(button);
    // The positions follow the list above: 0 copies, 1 clears, 2 refreshes. Reordering the list
    // means changing these lines too.
    connect(buttons.at(0), &QToolButton::clicked, &m_cubit, &SystemLogCubit::copyAll);
    connect(buttons.at(1), &QToolButton::clicked, &m_cubit, &SystemLogCubit::clearLogs);
    connect(buttons.at(2), &QToolButton::clicked, &m_cubit, &SystemLogCubit::refresh);
    // The handler holds plain pointers to the buttons; with the page as its context the connection
    // ends together with the page that owns them.
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [buttons] {
        for (QToolButton *button : buttons)
            button->setIcon(AppIcons::icon(AppIcon(button->property("appIcon").toInt()),
                ThemeManager::instance().theme().components.text));
    });

    m_empty = new QLabel(QStringLiteral("لا توجد سجلات"));
    m_empty->setObjectName(QStringLiteral("systemLogEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);

    m_page = VerticalScrollArea::make(QStringLiteral("systemLogPage"));
    // The list is given the scroll area it sits in, so the area has to be made first.
    m_list = new LazyColumn(*m_page);
    m_list->setObjectName(QStringLiteral("systemLogList"));
    VerticalScrollArea::setTopContent(m_page, m_list, QMargins(8, 4, 8, 8));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(buildFilterRow());
    // The empty text and the list have the same stretch, and render shows exactly one of them, so
    // the visible one fills the rest of the page.
    layout->addWidget(m_empty, 1);
    layout->addWidget(m_page, 1);
}

// "All Types", then one chip per type, in a row that scrolls sideways.
QWidget *SystemDebugLogsScreen::buildFilterRow()
{
    auto *chips = new QWidget;
    auto *row = new QHBoxLayout(chips);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    m_allChip = ChoiceChip::make(QStringLiteral("logFilterAll"), QStringLiteral("All Types"));
    connect(m_allChip, &QPushButton::clicked, &m_cubit, &SystemLogCubit::showAllTypes);
    row->addWidget(m_allChip);
    for (LogType type : allLogTypes) {
        QPushButton *typeChip = ChoiceChip::make(QStringLiteral("logFilter_") + logTypeName(type),
            logTypeEmoji(type) + QLatin1Char(' ') + logTypeName(type));
        connect(typeChip, &QPushButton::clicked, this, [this, type] { m_cubit.toggleType(type); });
        row->addWidget(typeChip);
        // The chips are stored in the order of allLogTypes; render pairs the two by index.
        m_typeChips.append(typeChip);
    }
    // Takes up the spare width, so the chips stay together at the start of a wide row.
    row->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("systemLogFilters"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(chips);
    // Measured after all chips are in the row. The 12 pixels beyond their height leave room for
    // the sideways scroll bar.
    scroll->setFixedHeight(chips->sizeHint().height() + 12);
    return scroll;
}

void SystemDebugLogsScreen::render(const SystemLogState &state)
{
    m_allChip->setChecked(!state.typeFilter);
    // An empty filter equals no type, so then only "All Types" is checked; with a filter set, just
    // the chip of that type is.
    for (qsizetype i = 0; i < m_typeChips.size(); ++i)
        m_typeChips.at(i)->setChecked(state.typeFilter == allLogTypes.at(size_t(i)));

    const QList<LogEntry> shown = state.shownEntries();
    m_empty->setVisible(shown.isEmpty());
    m_page->setVisible(!shown.isEmpty());
    // The function keeps its own copy of the entries, so a row built later still comes from the
    // same list as the count given here. Qt shares the list's data, which makes the copy cheap.
    m_list->setRows(int(shown.size()),
        [shown](int index) -> QWidget * { return new SystemLogEntryRow(shown.at(index)); });
}
