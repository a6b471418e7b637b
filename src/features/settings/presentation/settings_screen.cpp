/*
 * Lays out the settings screen and keeps it in step with two cubits. buildFrame creates the
 * lasting widgets once, rebuild refills the texts and the sidebar for the current language, theme
 * and role, and render applies the state to the save button, the entries, the section and the busy
 * layer. A click on an entry only asks the cubit for another index; render reads that index on
 * stateChanged and swaps the section widget. m_sections and m_items share one order, and
 * selectedIndex points into both.
 */
#include "features/settings/presentation/settings_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/routing/app_router.h"
#include "core/theme/theme_manager.h"
#include "features/settings/presentation/backup_section.h"
#include "features/settings/presentation/billing_policy_section.h"
#include "features/settings/presentation/center_info_section.h"
#include "features/settings/presentation/preference_sections.h"
#include "features/settings/presentation/price_guide_section.h"
#include "features/settings/presentation/settings_busy_overlay.h"
#include "features/settings/presentation/settings_sidebar_item.h"
#include "platform/async.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/layout_clearing.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/vertical_scroll_area.h"
#include "shared/widgets/window_width_watcher.h"

namespace {

constexpr int sidebarWidth = 230;

// An id without an entry here falls back to the general settings icon.
AppIcon iconOf(const QString &sectionId)
{
    static const QHash<QString, AppIcon> icons {
        { QStringLiteral("center"), AppIcon::business },
        { QStringLiteral("billing"), AppIcon::money },
        { QStringLiteral("prices"), AppIcon::priceTag },
        { QStringLiteral("appearance"), AppIcon::lightbulb },
        { QStringLiteral("team"), AppIcon::groups },
        { QStringLiteral("notifications"), AppIcon::bell },
        { QStringLiteral("backup"), AppIcon::refresh },
        { QStringLiteral("security"), AppIcon::shield },
        { QStringLiteral("update"), AppIcon::arrowDown },
    };
    return icons.value(sectionId, AppIcon::settings);
}

// The rule is bound to the object name, so the background and border stay off the child widgets;
// the frame must have its name before this is called. QColor::name() gives the form a stylesheet
// reads, as #1f2937 for the dark background.
QString cardStyle(const QString &name, bool dark)
{
    return QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 16px; }")
        .arg(name, QColor(dark ? 0xFF1F2937 : 0xFFFFFFFF).name(),
            QColor(dark ? 0xFF374151 : 0xFFE2E8F0).name());
}

SnackBarKind snackKind(SettingsNoticeKind kind)
{
    switch (kind) {
    case SettingsNoticeKind::success:
        return SnackBarKind::success;
    case SettingsNoticeKind::failure:
        return SnackBarKind::failure;
    case SettingsNoticeKind::warning:
        return SnackBarKind::warning;
    }
    return SnackBarKind::info;
}

} // namespace

// m_cubit is declared before m_settings and so is built first; it takes the `settings` parameter
// because the member reference is not bound yet at that point.
SettingsScreen::SettingsScreen(
    CenterProvider &center, SettingsProvider &settings, SectionSlots sectionSlots, QWidget *parent)
    : QWidget(parent)
    , m_center(center)
    , m_cubit(center, settings)
    , m_settings(settings)
    , m_slots(std::move(sectionSlots))
{
    setObjectName(QStringLiteral("settingsScreen"));
    // This order matters: rebuild fills widgets that buildFrame creates, and the connections below
    // use m_width and m_sidebar from it.
    buildFrame();
    rebuild();
    connect(&m_cubit, &SettingsCubit::stateChanged, this, &SettingsScreen::render);
    connect(&m_cubit, &SettingsCubit::notice, this, &SettingsScreen::showNotice);
    connect(&m_backup, &BackupCubit::stateChanged, this, &SettingsScreen::render);
    // Backup notices carry no duration; the 0 makes showNotice use the snack bar's default.
    connect(&m_backup, &BackupCubit::notice, this,
        [this](const QString &message, SettingsNoticeKind kind) { showNotice(message, kind, 0); });
    // Entries and sections take the dark flag when they are built, so a theme change needs new
    // ones and not just a repaint.
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &SettingsScreen::rebuild);
    connect(m_width, &WindowWidthWatcher::wideChanged, m_sidebar, &QWidget::setVisible);
    // After the first frame, as the centre context then stands.
    QTimer::singleShot(0, &m_cubit, &SettingsCubit::_initializeFromProvider);
}

void SettingsScreen::buildFrame()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QScrollArea *scroll = VerticalScrollArea::make(QStringLiteral("settingsScroll"));
    outer->addWidget(scroll);

    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    auto *header = new QHBoxLayout;
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("settingsTitle"));
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(24);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    header->addWidget(m_title, 1);
    m_saveButton = new AppButton(QString(), AppButtonType::primary, AppButtonSize::medium);
    m_saveButton->setObjectName(QStringLiteral("saveChangesButton"));
    connect(m_saveButton, &AppButton::clicked, this, [this] { Async::start(m_cubit._saveSettings()); });
    header->addWidget(m_saveButton);
    column->addLayout(header);

    auto *body = new QHBoxLayout;
    body->setSpacing(20);
    m_sidebar = new QFrame;
    m_sidebar->setObjectName(QStringLiteral("settingsSidebar"));
    m_sidebar->setFixedWidth(sidebarWidth);
    m_sidebarList = new QVBoxLayout(m_sidebar);
    m_sidebarList->setContentsMargins(8, 12, 8, 12);
    m_sidebarList->setSpacing(2);
    // Top alignment keeps the sidebar at its own height instead of stretching it to that of a long
    // section.
    body->addWidget(m_sidebar, 0, Qt::AlignTop);
    m_contentCard = new QFrame;
    m_contentCard->setObjectName(QStringLiteral("settingsContentCard"));
    auto *cardLayout = new QVBoxLayout(m_contentCard);
    cardLayout->setContentsMargins(20, 20, 20, 20);
    body->addWidget(m_contentCard, 1, Qt::AlignTop);
    column->addLayout(body);
    // A section that shrinks leaves the room below it until the page is fitted again; it never
    // pushes the section down.
    column->addStretch(1);
    VerticalScrollArea::setTopContent(scroll, page, QMargins(24, 24, 24, 24));

    m_width = new WindowWidthWatcher(this);
    // The constructor connects wideChanged only after this, so the starting width is applied by
    // hand.
    m_sidebar->setVisible(m_width->isWide());
    // A child of the screen itself and in no layout, so it can cover the whole scroll area, header
    // included.
    m_overlay = new SettingsBusyOverlay(this);
}

void SettingsScreen::rebuild()
{
    const AppStrings strings = AppStrings::of();
    const bool dark = ThemeManager::instance().isDark();
    const SettingsState &state = m_cubit.state();
    // Must be set before the render() at the end: render calls rebuild whenever the role differs
    // from this flag, and with a stale value the two would call each other without end.
    m_builtForManager = state.isManager;
    // selectedIndex counts positions in this filtered list, so the same number can mean another
    // section once the role has changed.
    m_sections = SettingsSections::visibleTo(strings, state.isManager);
    m_title->setText(strings.settings());
    m_saveButton->setText(strings.pick(u"حفظ التغييرات", u"Save Changes"));
    m_saveButton->setIcon(AppIcons::icon(AppIcon::check, Qt::white));
    m_sidebar->setStyleSheet(cardStyle(m_sidebar->objectName(), dark));
    m_contentCard->setStyleSheet(cardStyle(m_contentCard->objectName(), dark));

    LayoutClearing::clearLater(m_sidebarList);
    // These are plain pointers to the entries just cleared from the sidebar; render would touch
    // dead widgets if they stayed.
    m_items.clear();
    QString group;
    for (int i = 0; i < m_sections.size(); ++i) {
        const SettingsSection &section = m_sections[i];
        // A heading comes wherever the group differs from that of the entry before, so the
        // sections of a group must stand together. Groups A, A, B give headings at i = 0 and i =
        // 2, with a dividing line only at i = 2; a group split in two would get its heading twice.
        if (i == 0 || section.group != group) {
            if (i > 0) {
                auto *line = new QFrame;
                line->setFixedHeight(1);
                line->setStyleSheet(
                    QStringLiteral("background: %1;").arg(QColor(dark ? 0xFF374151 : 0xFFE2E8F0).name()));
                m_sidebarList->addSpacing(6);
                m_sidebarList->addWidget(line);
            }
            group = section.group;
            auto *heading = new QLabel(group);
            heading->setObjectName(QStringLiteral("sidebarGroupHeader"));
            QFont font = heading->font();
            font.setPixelSize(10);
            font.setBold(true);
            font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
            heading->setFont(font);
            heading->setStyleSheet(QStringLiteral("color: #94A3B8; padding: 8px 12px 4px 12px;"));
            m_sidebarList->addWidget(heading);
        }
        SettingsSidebarItem *item = _buildSidebarItem(dark, i == state.selectedIndex, i, section);
        m_items.append(item);
        m_sidebarList->addWidget(item);
    }
    m_sidebarList->addSpacing(12);
    // -1 is no position in the list, so render sees a changed selection and builds the section
    // anew even when the index has stayed the same.
    m_builtSelection = -1;
    render();
}

SettingsSidebarItem *SettingsScreen::_buildSidebarItem(
    bool dark, bool selected, int index, const SettingsSection &section)
{
    auto *item
        = new SettingsSidebarItem(section.title, iconOf(section.id), QColor::fromRgba(section.accent), dark);
    item->setObjectName(QStringLiteral("settingsSidebarItem"));
    item->setProperty("sectionId", section.id);
    item->setSelected(selected);
    // The handler keeps the position and not the id. That holds because rebuild replaces the
    // entries together with m_sections.
    connect(item, &SettingsSidebarItem::clicked, this, [this, index] { m_cubit.selectSection(index); });
    return item;
}

void SettingsScreen::render()
{
    const SettingsState &state = m_cubit.state();
    // Another role means another list of sections. rebuild ends with its own render, so nothing is
    // left to do here afterwards.
    if (state.isManager != m_builtForManager) {
        rebuild();
        return;
    }
    m_saveButton->setVisible(state.hasChanges);
    m_saveButton->setLoading(state.isLoading);
    for (int i = 0; i < m_items.size(); ++i)
        m_items[i]->setSelected(i == state.selectedIndex);
    // The section is replaced only when the index moves. Other state changes, such as hasChanges
    // turning true during an edit, leave the widget alone, so a field being typed in keeps its
    // focus and cursor.
    if (m_builtSelection != state.selectedIndex) {
        m_builtSelection = state.selectedIndex;
        if (m_content) {
            // Its own signal may be running (a choice that switched the language).
            m_content->hide();
            // Until the event loop frees it, the old widget is still in the card's layout, but a
            // hidden widget takes no room there.
            m_content->deleteLater();
        }
        // It may point into the content just given up, so it is cleared first;
        // _buildSectionContent sets it again only for the "center" section.
        m_centerInfo = nullptr;
        m_content = _buildSectionContent();
        // Adding the widget to the layout makes the card its parent and so its owner.
        m_contentCard->layout()->addWidget(m_content);
    }
    if (m_centerInfo)
        m_centerInfo->render(state);
    // Both cubits share the one layer, which goes away only when neither is busy.
    m_overlay->setVisible(state.isLoading || m_backup.state().isRunning);
}

// Turns the selected index into an id and the id into a new widget. The ids named here are tested
// before m_slots, so a slot handed in for "billing", say, is not used.
QWidget *SettingsScreen::_buildSectionContent()
{
    const int index = m_cubit.state().selectedIndex;
    const QString id = index >= 0 && index < m_sections.size() ? m_sections[index].id : QString();
    const bool dark = ThemeManager::instance().isDark();
    if (id == u"center") {
        m_centerInfo = new CenterInfoSection(m_cubit, dark);
        return m_centerInfo;
    }
    if (id == u"billing")
        return new BillingPolicySection(m_center, dark);
    if (id == u"prices")
        return PriceGuideSection::_buildPricesSection(dark, [this] { openCoursePrices(); });
    if (id == u"appearance")
        return PreferenceSections::_buildAppearanceSection(dark, m_settings, m_cubit);
    if (id == u"notifications")
        return PreferenceSections::_buildNotificationsSection(dark, m_cubit);
    if (id == u"backup")
        return new BackupSection(m_backup, dark);
    if (m_slots.contains(id))
        return m_slots.value(id)(m_cubit);
    // A section that has not landed yet, or a position outside the list: an empty box.
    auto *empty = new QWidget;
    // The name tells the two cases apart: "team" without a slot gives "teamSectionSlot", an index
    // outside the list gives "emptySection".
    empty->setObjectName(id.isEmpty() ? QStringLiteral("emptySection") : id + QStringLiteral("SectionSlot"));
    return empty;
}

void SettingsScreen::openCoursePrices()
{
    // Without a router the request does nothing. The route's result is not used, so the task is
    // started and not awaited.
    if (AppRouter *router = AppRouter::of(this)) {
        QCoro::Task<QVariant> opening = router->pushNamed(QStringLiteral("coursePrices"));
        Async::start(std::move(opening));
    }
}

void SettingsScreen::showNotice(const QString &message, SettingsNoticeKind kind, qint64 durationMs)
{
    SnackBar::show(this, message, snackKind(kind), durationMs > 0 ? durationMs : SnackBar::defaultDurationMs);
}
