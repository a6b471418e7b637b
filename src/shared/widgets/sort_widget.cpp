/*
 * Offers one choice of sort order in two forms, a combo box and a button with a menu, and shows
 * one of them according to the window's width. Both lead to choose() with an index into m_options;
 * it stores the option, refreshes the combo box and emits sortChanged. Replacing the options keeps
 * the stored choice and emits nothing.
 */
#include "shared/widgets/sort_widget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"
#include "core/theme/theme_manager.h"
#include "shared/widgets/button_text.h"
#include "shared/widgets/window_width_watcher.h"

namespace {

// Takes the place of the tick, so the labels of unchosen entries line up with the chosen one.
QIcon blankIcon(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    return QIcon(pm);
}

} // namespace

SortWidget::SortWidget(const QList<SortOption> &options, QWidget *parent)
    : QWidget(parent)
    , m_options(options)
    , m_combo(new QComboBox(this))
    , m_menuButton(new QToolButton(this))
    , m_menu(new QMenu(this))
    , m_width(new WindowWidthWatcher(this))
{
    m_combo->setObjectName(QStringLiteral("sortCombo"));
    m_combo->setPlaceholderText(QStringLiteral("ترتيب حسب"));
    m_combo->setAccessibleName(AppStrings::of().pick(u"ترتيب حسب", u"Sort by"));
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_combo->setMinimumContentsLength(6);
    m_combo->setStyleSheet(QStringLiteral(
        "QComboBox#sortCombo { padding: 6px 12px; } QComboBox#sortCombo:focus { padding: 5px 11px; }"));
    m_menuButton->setObjectName(QStringLiteral("sortMenuButton"));
    m_menuButton->setIconSize(QSize(24, 24));
    m_menuButton->setAutoRaise(true);
    m_menuButton->setToolTip(QStringLiteral("ترتيب حسب"));
    m_menuButton->setAccessibleName(AppStrings::of().pick(u"ترتيب حسب", u"Sort by"));
    m_menuButton->setCursor(Qt::PointingHandCursor);
    m_menu->setObjectName(QStringLiteral("sortMenu"));
    m_menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 32px; padding: 8px 16px; }"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_combo);
    row->addWidget(m_menuButton);

    // activated fires only for the user's choice. With currentIndexChanged, the clearing and
    // refilling in render() would call choose() again.
    connect(m_combo, &QComboBox::activated, this, &SortWidget::choose);
    connect(m_menuButton, &QToolButton::clicked, this, [this] {
        rebuildMenu();
        m_menu->popup(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height())));
    });
    connect(m_width, &WindowWidthWatcher::wideChanged, this, &SortWidget::applyWidth);
    // The icon is tinted when made, so a new theme needs a new one. The menu's tick picks up its
    // colour when the menu next opens.
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] {
        m_menuButton->setIcon(
            AppIcons::icon(AppIcon::sort, ThemeManager::instance().theme().components.muted));
    });
    m_menuButton->setIcon(AppIcons::icon(AppIcon::sort, ThemeManager::instance().theme().components.muted));

    render();
    rebuildMenu();
    applyWidth(m_width->isWide());
}

void SortWidget::setOptions(const QList<SortOption> &options)
{
    // A choice absent from the new list is kept: the combo box shows its placeholder until a list
    // with that key arrives.
    m_options = options;
    render();
    rebuildMenu();
}

void SortWidget::choose(int index)
{
    if (index < 0 || index >= m_options.size())
        return;
    m_selected = m_options.at(index);
    // The menu is left as it is: clearing it here would delete the action whose triggered signal
    // may be running. Its tick is set right at the next opening.
    render();
    emit sortChanged(*m_selected);
}

void SortWidget::render()
{
    m_combo->clear();
    for (const SortOption &option : std::as_const(m_options))
        m_combo->addItem(option.label, option.key);
    // Equality by key: an option of a new list with the chosen key is shown as chosen.
    m_combo->setCurrentIndex(m_selected ? int(m_options.indexOf(*m_selected)) : -1);
}

void SortWidget::rebuildMenu()
{
    m_menu->clear();
    const QColor tick = ThemeManager::instance().theme().components.accent;
    for (int i = 0; i < m_options.size(); ++i) {
        const SortOption &option = m_options.at(i);
        const bool chosen = m_selected && m_selected->key == option.key;
        QAction *action = m_menu->addAction(
            chosen ? AppIcons::icon(AppIcon::check, tick) : blankIcon(18), ButtonText::literal(option.label));
        action->setData(chosen);
        // The captured index is good only for the current list, so a change of m_options must be
        // followed by a rebuild of the menu.
        connect(action, &QAction::triggered, this, [this, i] { choose(i); });
    }
}

void SortWidget::applyWidth(bool wide)
{
    m_combo->setVisible(wide);
    m_menuButton->setVisible(!wide);
}
