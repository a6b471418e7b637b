/*
 * The code shows the roster's title, three counts and the action buttons, and passes clicks on as
 * signals without acting on them. The constructor creates and arranges the widgets, mostly without
 * text, and render() supplies texts, icons and colours. The counts are kept in members, so
 * render() can write them again in another language or theme without new figures from outside.
 */
#include "features/students/presentation/students_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "features/students/presentation/widgets/roster_style.h"
#include "features/students/presentation/widgets/tinted_pill.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/flow_layout.h"

namespace {

// Puts the widgets side by side in one box, so the flow layout handles them as a single item and
// does not separate them when it places its items.
QWidget *group(const QList<QWidget *> &widgets)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (QWidget *widget : widgets)
        row->addWidget(widget);
    return box;
}

} // namespace

// The widgets start without a parent and get this one when their layouts are attached below. The
// print button's text is given here in both languages, because render() sets only its icon.
StudentsHeader::StudentsHeader(QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel)
    , m_total(new TintedPill(QStringLiteral("totalCount")))
    , m_active(new TintedPill(QStringLiteral("activeCount")))
    , m_overdue(new TintedPill(QStringLiteral("overdueCount")))
    , m_refresh(new QToolButton)
    , m_export(new AppButton(QString(), AppButtonType::outlined))
    , m_add(new AppButton(QString(), AppButtonType::primary))
    , m_print(new AppButton(QStringLiteral("قريباً / Coming Soon"), AppButtonType::outlined))
{
    setObjectName(QStringLiteral("studentsHeader"));
    m_title->setObjectName(QStringLiteral("studentsTitle"));
    m_title->setFont(AppTypography::headlineMediumStyle().withWeight(700).font());
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    // Auto-raise draws the button flat until the pointer is over it.
    m_refresh->setAutoRaise(true);
    m_refresh->setIconSize(QSize(22, 22));
    m_refresh->setCursor(Qt::PointingHandCursor);
    m_export->setObjectName(QStringLiteral("exportButton"));
    m_add->setObjectName(QStringLiteral("addStudentButton"));
    m_print->setObjectName(QStringLiteral("printButton"));
    // Printing is not offered yet: the button only says so.
    m_print->setEnabled(false);

    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(m_title, 1);
    titleRow->addWidget(m_refresh);

    auto *flow = new FlowLayout(16, 8);
    // The pills and the buttons are two separate items, so each group is placed as a whole.
    flow->addWidget(group({ m_total, m_active, m_overdue }));
    flow->addWidget(group({ m_export, m_add, m_print }));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addLayout(titleRow);
    column->addLayout(flow);

    // Signals are forwarded one to one. The print button is disabled and has no connection.
    connect(m_refresh, &QToolButton::clicked, this, &StudentsHeader::refreshClicked);
    connect(m_export, &QAbstractButton::clicked, this, &StudentsHeader::exportClicked);
    connect(m_add, &QAbstractButton::clicked, this, &StudentsHeader::addClicked);
    // Fills the empty widgets at once; until setFigures() is called the pills show 0.
    render();
}

// Stores the figures before drawing, since render() reads them from the members. They are shown as
// given, with no check that they agree with each other.
void StudentsHeader::setFigures(int total, int active, int overdue)
{
    m_totalCount = total;
    m_activeCount = active;
    m_overdueCount = overdue;
    render();
}

// Can be called repeatedly: it only overwrites texts, icons and colours. It does not change which
// buttons are visible, so the choice made in setAddOffered() is kept.
void StudentsHeader::render()
{
    const AppStrings strings = AppStrings::of();
    const AppTheme &theme = ThemeManager::instance().theme();
    m_title->setText(strings.studentManagement());
    m_refresh->setIcon(AppIcons::icon(AppIcon::refresh, theme.components.accent));
    m_refresh->setToolTip(AppStrings::of().pick(u"تحديث", u"Refresh"));
    // The button shows only an icon, so a screen reader needs a name. It is read back from the
    // tooltip, which therefore has to be set first.
    m_refresh->setAccessibleName(m_refresh->toolTip());
    // The number comes first, then a space and the word in the current language: 12 gives "12
    // Students" in English. The word is the same for every count.
    m_total->setContent(QString::number(m_totalCount) + u' ' + AppStrings::of().pick(u"الطلاب", u"Students"),
        RosterStyle::blue);
    m_active->setContent(QString::number(m_activeCount) + u' ' + AppStrings::of().pick(u"نشط", u"Active"),
        RosterStyle::green, QStringLiteral("check"));
    m_overdue->setContent(
        QString::number(m_overdueCount) + u' ' + AppStrings::of().pick(u"متأخر", u"Overdue"),
        RosterStyle::red, QStringLiteral("warning"));
    m_export->setText(strings.export_());
    m_export->setIcon(RosterStyle::icon(QStringLiteral("download"), RosterStyle::blue));
    m_add->setText(AppStrings::of().pick(u"إضافة طالب", u"Add Student"));
    m_add->setIcon(AppIcons::icon(AppIcon::add, Qt::white));
    m_print->setIcon(RosterStyle::icon(QStringLiteral("print"), RosterStyle::grey));
}

// Hides the button rather than disabling it, so the remaining buttons of the group close up.
void StudentsHeader::setAddOffered(bool offered)
{
    m_add->setVisible(offered);
}
