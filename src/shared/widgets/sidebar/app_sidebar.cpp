/*
 * Draws the navigation column and reports clicks on it as signals; it neither navigates nor
 * collapses by itself, so the owner answers toggleRequested by calling setCollapsed(). A change of
 * role, language, toggle or collapsed state goes through rebuild(), which replaces the whole
 * content with a new header, list of entries and help button. Location and unread count only
 * update the existing items, in refreshSelection(). The width is animated by timer ticks, and
 * applyWidth() rebuilds again when the compact form changes on the way. After a build or a resize
 * of the list, fitEntries() picks roomy or dense rows.
 */
#include "shared/widgets/sidebar/app_sidebar.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "platform/clock.h"
#include "shared/widgets/sidebar/sidebar_item.h"

namespace {

// The longest wait between two steps of the width animation, in milliseconds.
constexpr qint64 frameMs = 16;

// Stands for the program's logo: a rounded white square with the brand's initial.
QPixmap logoPixmap(int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap has undefined content, and the corners outside the rounded shape are never
    // painted, so they must be cleared first.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, size, size), size / 4.0, size / 4.0);
    const RoleColors &roles = ThemeManager::instance().theme().roles;
    painter.fillPath(shape, roles.onFilled);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(size / 2);
    painter.setFont(font);
    painter.setPen(roles.badgeStart);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("K"));
    return pixmap;
}

// Maps the share of time passed (0 to 1) to the share of the way covered, fast first and slow at
// the end: 0.5 gives 1 - 0.125 = 0.875.
double easeOutCubic(double t)
{
    return 1.0 - std::pow(1.0 - t, 3);
}

} // namespace

AppSidebar::AppSidebar(bool isCollapsed, QWidget *parent)
    : QFrame(parent)
    , m_strings(AppStrings::of())
    , m_isCollapsed(isCollapsed)
    , m_width(isCollapsed ? collapsedWidth : expandedWidth)
{
    setObjectName(QStringLiteral("appSidebar"));
    // Its look, the brand's gradient with white texts, is the theme's.
    setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_animation = new ClockTimer(this);
    // Collapsing swaps the header's toggle for the logo that expands the sidebar again, and back.
    m_redrawFocus.setStandIn(QStringLiteral("sidebarToggle"), QStringLiteral("sidebarLogo"));
    m_redrawFocus.setStandIn(QStringLiteral("sidebarLogo"), QStringLiteral("sidebarToggle"));
    connect(m_animation, &ClockTimer::timeout, this, &AppSidebar::onAnimationTick);
    setFixedWidth(m_width);
    rebuild();
}

AppSidebar::~AppSidebar() = default;

void AppSidebar::setRole(const QString &role)
{
    if (role == m_role)
        return;
    m_role = role;
    rebuild();
}

void AppSidebar::setLocation(const QString &location)
{
    m_location = location;
    // Only the marks on the items change, so the widgets, the scroll position and the keyboard
    // focus stay as they are.
    refreshSelection();
}

void AppSidebar::setUnreadCount(int count)
{
    m_unreadCount = count;
    refreshSelection();
}

void AppSidebar::setStrings(const AppStrings &strings)
{
    // Only the locale is compared: other strings for the same locale are not taken over.
    if (strings.locale() == m_strings.locale())
        return;
    m_strings = strings;
    rebuild();
}

void AppSidebar::setCollapsed(bool collapsed)
{
    if (collapsed == m_isCollapsed)
        return;
    m_isCollapsed = collapsed;
    // The header's chevron shows the new direction at once; the width follows.
    rebuild();
    // Starts from the width of this moment, not from an end value, so a toggle in the middle of an
    // animation turns round without a jump, with the full time ahead of it again.
    m_animationFrom = m_width;
    m_animationStart = Clock::instance().now();
    m_animation->start(frameMs, false);
}

void AppSidebar::setToggleAvailable(bool available)
{
    if (available == m_isToggleAvailable)
        return;
    m_isToggleAvailable = available;
    rebuild();
}

SidebarItem *AppSidebar::itemFor(const QString &key) const
{
    if (!m_content)
        return nullptr;
    // The item belongs to the current content and is deleted after the next rebuild(), so callers
    // should look it up again rather than keep the pointer.
    return m_content->findChild<SidebarItem *>(QStringLiteral("sidebarItem_") + key);
}

void AppSidebar::onAnimationTick()
{
    const qint64 elapsed = m_animationStart.msecsTo(Clock::instance().now());
    // Clamped, so a late tick lands exactly on the target and a clock set back cannot push the
    // width past its starting point.
    const double t = std::clamp(double(elapsed) / resizeMs, 0.0, 1.0);
    const int target = m_isCollapsed ? collapsedWidth : expandedWidth;
    // Going from 100 to 200, for example, half the time gives 100 + 100 * 0.875 = 187.5, rounded
    // to 188.
    applyWidth(int(std::lround(m_animationFrom + (target - m_animationFrom) * easeOutCubic(t))));
    if (t < 1.0)
        m_animation->start(std::min(frameMs, resizeMs - elapsed), false);
}

void AppSidebar::applyWidth(int width)
{
    m_width = width;
    setFixedWidth(width);
    // Compared with the form the content was built in, so a step that changes only the width keeps
    // the widgets.
    if (isCompact() != m_builtCompact)
        rebuild();
}

void AppSidebar::rebuild()
{
    // Has to run while the old controls still stand: it notes the focused one by name and place
    // among the visible ones, and hiding that control first would send the focus elsewhere.
    m_redrawFocus.beforeRedraw();
    // Called from the click of a button inside the old content: delete it once that call is over,
    // and take it out of the sidebar at once.
    if (m_content) {
        layout()->removeWidget(m_content);
        m_content->hide();
        // Without a parent here, the old widgets are no longer found by name beside the new ones,
        // which carry the same names.
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    // Fixed once for the whole build: header, entries and footer read this value, so they agree on
    // one form.
    m_builtCompact = isCompact();

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("sidebarContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(8, 0, 8, 12);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    auto *divider = new QFrame;
    divider->setObjectName(QStringLiteral("headerDivider"));
    divider->setFixedHeight(1);
    column->addWidget(divider);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    // The help card closes the list, below its stretch: where the whole menu fits it stands at the
    // bottom as before; in a shorter window it follows the last entry and is scrolled to, never
    // lying over an entry.
    QWidget *entries = buildEntries();
    // The cast relies on buildEntries() giving its widget a QVBoxLayout; another layout type there
    // would make it undefined behaviour.
    auto *entriesColumn = static_cast<QVBoxLayout *>(entries->layout());
    entriesColumn->addSpacing(4);
    entriesColumn->addWidget(buildFooter());
    scroll->setWidget(entries);
    column->addWidget(scroll, 1);
    m_list = scroll;
    // The filter reports resizes of the visible area, which is what the rows have to fit into.
    // Events of an earlier viewport are ignored, as eventFilter() compares with the current list.
    scroll->viewport()->installEventFilter(this);

    m_content = content;
    layout()->addWidget(content);
    // Styled now that it is inside the sidebar: what the roomy rows need.
    entries->ensurePolished();
    // Measured before fitEntries() lowers any row of this content. Comparing against the lowered
    // height instead would make dense rows seem to fit, turn them roomy again and so flip back and
    // forth.
    m_roomyHeight = entries->sizeHint().height();
    // The new items know neither the location nor the unread count, so both are applied again.
    refreshSelection();
    fitEntries();
    m_redrawFocus.afterRedraw();
}

bool AppSidebar::eventFilter(QObject *watched, QEvent *event)
{
    if (m_list && watched == m_list->viewport() && event->type() == QEvent::Resize)
        fitEntries();
    // The resize is only observed, not consumed, so the scroll area still handles it.
    return QFrame::eventFilter(watched, event);
}

void AppSidebar::fitEntries()
{
    if (!m_list || !m_list->widget())
        return;
    // A list that needs 600 turns dense in a viewport of 500 and roomy again from 600 on, since an
    // exact fit counts as fitting.
    const bool dense = m_roomyHeight > m_list->viewport()->height();
    StyleRole::setState(m_list->widget(), "dense", dense);
    for (SidebarItem *item : m_list->widget()->findChildren<SidebarItem *>())
        item->setDense(dense);
}

QWidget *AppSidebar::buildHeader()
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("sidebarHeader"));
    header->setFixedHeight(80);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(4, 0, 4, 0);

    if (m_builtCompact) {
        auto *logo = new QToolButton;
        logo->setObjectName(QStringLiteral("sidebarLogo"));
        logo->setIcon(QIcon(logoPixmap(40)));
        logo->setIconSize(QSize(40, 40));
        logo->setToolTip(
            m_strings.isArabic() ? QStringLiteral("توسيع القائمة") : QStringLiteral("Expand Menu"));
        // The logo stays in place when toggling is unavailable, so availability is checked at the
        // click; the wide header leaves its toggle out instead.
        connect(logo, &QToolButton::clicked, this, [this] {
            if (m_isToggleAvailable)
                emit toggleRequested();
        });
        row->addWidget(logo, 0, Qt::AlignCenter);
        return header;
    }

    auto *logo = new QLabel;
    logo->setObjectName(QStringLiteral("sidebarLogo"));
    logo->setPixmap(logoPixmap(44));
    auto *name = new QLabel(QStringLiteral("Kestrova"));
    name->setObjectName(QStringLiteral("brandName"));
    auto *subtitle = new QLabel(
        m_strings.isArabic() ? QStringLiteral("إدارة المعلم") : QStringLiteral("Teacher Management"));
    subtitle->setObjectName(QStringLiteral("brandSubtitle"));
    auto *lines = new QVBoxLayout;
    lines->setSpacing(0);
    lines->addStretch();
    lines->addWidget(name);
    lines->addWidget(subtitle);
    lines->addStretch();
    row->addWidget(logo);
    row->addLayout(lines, 1);
    if (m_isToggleAvailable) {
        auto *toggle = new QToolButton;
        toggle->setObjectName(QStringLiteral("sidebarToggle"));
        toggle->setFixedSize(30, 30);
        // Points towards the side the sidebar will move to.
        const bool pointsToStart = !m_isCollapsed;
        // When expanded, pointsToStart is true: right to left the start is on the right, so the
        // two sides match and give "›", while left to right gives "‹". When collapsed, both are
        // reversed.
        toggle->setText(pointsToStart == (layoutDirection() == Qt::RightToLeft) ? QStringLiteral("›")
                                                                                : QStringLiteral("‹"));
        // Named for what it does: the chevron alone is read out as a character.
        const QString action = m_isCollapsed ? m_strings.pick(u"توسيع القائمة", u"Expand Menu")
                                             : m_strings.pick(u"طي القائمة", u"Collapse Menu");
        toggle->setAccessibleName(action);
        toggle->setToolTip(action);
        connect(toggle, &QToolButton::clicked, this, &AppSidebar::toggleRequested);
        row->addWidget(toggle);
    }
    return header;
}

QWidget *AppSidebar::buildEntries()
{
    auto *entries = new QWidget;
    entries->setObjectName(QStringLiteral("sidebarEntries"));
    auto *column = new QVBoxLayout(entries);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(0);
    for (const SidebarNode &node : app_sidebar::filteredNodes(m_role)) {
        if (const auto *section = std::get_if<SidebarSectionHeader>(&node)) {
            if (m_builtCompact) {
                // There is no room for a title in the compact form, so a short bar separates the
                // sections.
                auto *bar = new QFrame;
                bar->setObjectName(QStringLiteral("sectionBar"));
                bar->setFixedSize(16, 2);
                column->addSpacing(10);
                column->addWidget(bar, 0, Qt::AlignHCenter);
                column->addSpacing(6);
            } else {
                auto *title = new QLabel(section->getTitle(m_strings));
                title->setObjectName(QStringLiteral("sectionHeader"));
                // Never squeezed below its text: the rows are lowered instead, all alike.
                title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
                column->addWidget(title);
            }
            continue;
        }
        // Section headers have been dealt with above, so the node must hold a menu item here;
        // std::get throws for another alternative.
        const auto &entry = std::get<SidebarMenuItem>(node);
        auto *item = new SidebarItem(entry, entry.getTitle(m_strings), m_builtCompact);
        // Copied for the handler, which runs long after this loop and must not refer to the node.
        const QString route = entry.route;
        connect(item, &SidebarItem::clicked, this, [this, route] { emit navigationRequested(route); });
        column->addWidget(item);
    }
    column->addStretch();
    return entries;
}

QWidget *AppSidebar::buildFooter()
{
    const QString question
        = m_strings.isArabic() ? QStringLiteral("هل تحتاج مساعدة؟") : QStringLiteral("Need Help?");
    const QString contact
        = m_strings.isArabic() ? QStringLiteral("تواصل معنا") : QStringLiteral("Contact Support");
    auto *help = new QPushButton;
    help->setObjectName(QStringLiteral("sidebarHelp"));
    help->setToolTip(question);
    help->setCursor(Qt::PointingHandCursor);
    const QString glyph = SidebarItem::glyphFor(QStringLiteral("support_agent"));
    // The compact form shows the glyph alone, and the question is then left to the tooltip; the
    // wide form puts the contact text on a second line.
    help->setText(m_builtCompact ? glyph : glyph + QStringLiteral("  ") + question + u'\n' + contact);
    connect(
        help, &QPushButton::clicked, this, [this] { emit navigationRequested(app_sidebar::supportRoute); });
    return help;
}

void AppSidebar::refreshSelection()
{
    if (!m_content)
        return;
    for (SidebarItem *item : m_content->findChildren<SidebarItem *>()) {
        item->setActive(app_sidebar::isActive(item->item().route, m_location));
        // Items other than the notifications one get 0, so a count cannot appear on them.
        item->setUnreadCount(item->item().key == app_sidebar::notificationsKey ? m_unreadCount : 0);
    }
}
