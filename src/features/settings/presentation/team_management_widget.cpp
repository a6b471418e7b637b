/*
 * Keeps a team list on screen in step with a cubit it owns. User actions start coroutines on the
 * cubit, and results come back as signals: stateChanged redraws the list, notice shows a snack bar
 * and accessReady opens the access card. The header is built once, while the rows are thrown away
 * and rebuilt from the cubit's state on each redraw. The signals must therefore be connected
 * before the first load starts.
 */
#include "features/settings/presentation/team_management_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "features/settings/bloc/staff_account_roles.h"
#include "features/settings/presentation/add_member_dialog.h"
#include "features/settings/presentation/settings_tiles.h"
#include "features/settings/presentation/staff_access_card.h"
#include "features/settings/presentation/team_member_card.h"
#include "platform/async.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/layout_clearing.h"
#include "shared/widgets/loading_indicator.h"
#include "shared/widgets/snack_bar.h"

namespace {

const QColor accentBlue(0xFF3B82F6);
const QColor grey(0xFF64748B);

} // namespace

TeamManagementWidget::TeamManagementWidget(
    TeamRepository &team, CenterProvider &center, bool dark, QWidget *parent)
    : QWidget(parent)
    , m_cubit(team, center)
    , m_dark(dark)
    , m_focus(*this)
{
    setObjectName(QStringLiteral("teamManagementSection"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto *header = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(AppIcon::groups, 24, accentBlue));
    header->addWidget(icon);
    header->addWidget(SettingsTiles::sectionTitle(QStringLiteral("إدارة الفريق")), 1);
    auto *add = new AppButton(QStringLiteral("إضافة عضو"), AppButtonType::primary, AppButtonSize::medium);
    add->setObjectName(QStringLiteral("teamAddMember"));
    add->setIcon(AppIcons::icon(AppIcon::personAdd, Qt::white));
    connect(add, &AppButton::clicked, this, &TeamManagementWidget::_showAddMemberDialog);
    header->addWidget(add);
    layout->addLayout(header);
    layout->addWidget(SettingsTiles::label(QStringLiteral("أعضاء فريق العمل وصلاحياتهم"), 13, 400, grey));

    // The rows have a layout of their own, so a redraw can empty it without touching the header
    // above. The stretch added after it keeps a short list at the top.
    m_list = new QVBoxLayout;
    m_list->setSpacing(10);
    layout->addLayout(m_list);
    layout->addStretch(1);

    // The connections come before the load, so a state change or notice it sends is not missed.
    // The direct render() draws the state the cubit starts with, for which no signal has reached
    // this widget.
    connect(&m_cubit, &TeamManagementCubit::stateChanged, this, &TeamManagementWidget::render);
    connect(&m_cubit, &TeamManagementCubit::notice, this, &TeamManagementWidget::showNotice);
    connect(&m_cubit, &TeamManagementCubit::accessReady, this, &TeamManagementWidget::_showAccessCard);
    render();
    QCoro::Task<> loading = m_cubit._loadTeamMembers();
    Async::start(std::move(loading));
}

// drawList() has two early returns, so the focus calls wrap it from outside: afterRedraw() then
// runs whichever branch was taken.
void TeamManagementWidget::render()
{
    m_focus.beforeRedraw();
    drawList();
    m_focus.afterRedraw();
}

void TeamManagementWidget::drawList()
{
    // Each outcome below adds to the same layout, so the previous spinner, empty message or cards
    // must leave it first.
    LayoutClearing::clearLater(m_list);
    const TeamManagementState &state = m_cubit.state();
    // Loading is tested before emptiness, otherwise a list that has not arrived yet would be
    // announced as a team without members.
    if (state.isLoading) {
        auto *spinner = new LoadingIndicator;
        spinner->setObjectName(QStringLiteral("teamLoading"));
        m_list->addWidget(spinner, 0, Qt::AlignCenter);
        return;
    }
    if (state.members.isEmpty()) {
        m_list->addWidget(_buildEmptyState());
        return;
    }
    for (const TeamMember &member : state.members) {
        // The callbacks run long after this loop, when the state that member refers to may have
        // been replaced, so they hold copies: the id for a role change, the whole member for a
        // deletion.
        const QString id = member.id;
        m_list->addWidget(TeamMemberCard::_buildMemberCard(
            member, TeamManagementCubit::isEditable(member), m_dark,
            [this, id](const QString &role) {
                QCoro::Task<> changing = m_cubit._updateMemberRole(id, role);
                Async::start(std::move(changing));
            },
            [this, member] { _deleteMember(member); }));
    }
}

QWidget *TeamManagementWidget::_buildEmptyState()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("teamEmptyState"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 24, 0, 24);
    layout->setSpacing(8);
    auto *icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(AppIcon::groups, 64, grey));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel *title = SettingsTiles::label(QStringLiteral("لا يوجد أعضاء في الفريق"), 16, 700);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    QLabel *hint = SettingsTiles::label(QStringLiteral("أضف أول عضو للبدء"), 13, 400, grey);
    hint->setAlignment(Qt::AlignCenter);
    layout->addWidget(hint);
    auto *add
        = new AppButton(QStringLiteral("إضافة عضو جديد"), AppButtonType::primary, AppButtonSize::medium);
    add->setObjectName(QStringLiteral("teamEmptyAdd"));
    add->setIcon(AppIcons::icon(AppIcon::add, Qt::white));
    connect(add, &AppButton::clicked, this, &TeamManagementWidget::_showAddMemberDialog);
    layout->addWidget(add, 0, Qt::AlignHCenter);
    return box;
}

// Nothing is deleted here: the dialog opens without blocking, and the cubit is called only if
// confirmed is emitted.
void TeamManagementWidget::_deleteMember(const TeamMember &member)
{
    const QString name = member.fullName.value_or(QStringLiteral("بدون اسم"));
    auto *dialog = new ConfirmDialog(QStringLiteral("حذف العضو"),
        QStringLiteral("هل أنت متأكد من حذف \"%1\"؟").arg(name), QStringLiteral("إلغاء"),
        QStringLiteral("حذف"),
        { QStringLiteral("deleteMemberDialog"), QStringLiteral("deleteMemberQuestion"),
            QStringLiteral("deleteMemberCancel"), QStringLiteral("deleteMemberConfirm") },
        true, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    // The id is copied because the dialog can outlast the card that asked for it. The member
    // passed in lives in that card's callback and goes with it if the list is redrawn meanwhile.
    const QString id = member.id;
    connect(dialog, &ConfirmDialog::confirmed, this, [this, id] {
        QCoro::Task<> deleting = m_cubit._deleteMember(id);
        Async::start(std::move(deleting));
    });
    dialog->open();
}

// Reached from both the header button and the empty state. The dialog works on this widget's own
// cubit, so its changes come back through the signals connected in the constructor.
void TeamManagementWidget::_showAddMemberDialog()
{
    auto *dialog = new AddMemberDialog(m_cubit, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void TeamManagementWidget::_showAccessCard(const StaffAccess &access)
{
    // The access data holds a role key, so it is turned into readable text here, because the card
    // prints what it is given.
    StaffAccessCard::show(this, access.name, access.phone, access.password,
        StaffAccountRoles::cardLabel(access.role, AppStrings::of()));
}

void TeamManagementWidget::showNotice(const QString &message, TeamNoticeKind kind)
{
    // Success and failure are matched by name and whatever else remains is shown as information,
    // so a new notice kind would appear as info until it gets a branch here.
    const SnackBarKind shown = kind == TeamNoticeKind::success ? SnackBarKind::success
        : kind == TeamNoticeKind::failure                      ? SnackBarKind::failure
                                                               : SnackBarKind::info;
    SnackBar::show(this, message, shown);
}
