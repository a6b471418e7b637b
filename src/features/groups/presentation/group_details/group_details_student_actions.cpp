// The group page's actions on its students and its attendance: withdraw, transfer, collect a fee,
// enrol, and open a smart session or marking by hand. The holder does the work; the page asks and
// opens what follows.
#include "features/groups/presentation/group_details/group_details_screen.h"

#include <QVariantMap>

#include "core/routing/app_router.h"
#include "features/groups/presentation/group_details/group_student_card.h"
#include "features/groups/presentation/group_details/group_transfer_dialog.h"
#include "features/groups/presentation/smart_enrollment_dialog.h"
#include "platform/async.h"
#include "shared/widgets/confirm_dialog.h"

void GroupDetailsScreen::_withdrawStudent(const StudentGroupEnrollment &enrollment)
{
    auto *dialog = new ConfirmDialog(QStringLiteral("تأكيد السحب"),
        QStringLiteral("هل أنت متأكد من سحب الطالب ") + GroupStudentCard::nameOf(enrollment)
            + QStringLiteral(" من المجموعة؟"),
        QStringLiteral("إلغاء"), QStringLiteral("سحب"),
        { QStringLiteral("withdrawDialog"), QStringLiteral("withdrawQuestion"),
            QStringLiteral("withdrawCancel"), QStringLiteral("withdrawConfirm") },
        true, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    connect(dialog, &ConfirmDialog::confirmed, this,
        [this, studentId = enrollment.studentId] { m_bloc.add(WithdrawGroupStudent { studentId }); });
    dialog->open();
}

// First step of a transfer: the holder looks for groups to move to, then answers with
// transferTargetsFound, which opens the dialog, or with the noTransferTarget notice, which only
// shows a warning.
void GroupDetailsScreen::_transferStudent(const StudentGroupEnrollment &enrollment)
{
    m_bloc.add(FindTransferTargets { enrollment });
}

void GroupDetailsScreen::openTransferDialog(
    const StudentGroupEnrollment &enrollment, const QList<Group> &targets)
{
    auto *dialog = new GroupTransferDialog(GroupStudentCard::nameOf(enrollment), targets, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    m_transferDialog = dialog;
    connect(dialog, &GroupTransferDialog::targetChosen, this,
        [this, dialog, studentId = enrollment.studentId](const Group &target) {
            // Set before the event is sent, so that a quick answer cannot be overwritten by it.
            // The dialog then waits: the transferred notice accepts it and transferFailed makes it
            // usable again.
            dialog->setBusy(true);
            m_bloc.add(TransferGroupStudent { studentId, target.id });
        });
    dialog->open();
}

// Suspends while the collection page is open. The page may be destroyed in that time, hence the
// guarded pointer taken at the start and tested before the reload.
QCoro::Task<> GroupDetailsScreen::_quickCollectFromStudent(StudentGroupEnrollment enrollment)
{
    QPointer<GroupDetailsScreen> self(this);
    AppRouter *router = AppRouter::of(this);
    if (!router)
        co_return;
    const QVariantMap extra { { QStringLiteral("subjectName"),
                                  m_bloc.state()._group.courseName.value_or(QString()) },
        { QStringLiteral("studentId"), enrollment.studentId } };
    const QString location = QStringLiteral("/quick-collection");
    co_await router->push(location, extra);
    // The desk closes without a result: whatever it returns, a fee may have been taken.
    if (self)
        reload();
}

void GroupDetailsScreen::_showEnrollStudentDialog()
{
    QPointer<GroupDetailsScreen> self(this);
    // The callback may run after this page is gone, so it checks the guarded pointer before it
    // reloads.
    SmartEnrollmentDialog::showFor(
        this, m_bloc.state()._group,
        [self] {
            if (self)
                self->reload();
        },
        m_services.groups, m_services.center);
}

QCoro::Task<> GroupDetailsScreen::openSmartAttendance(QString groupName, QString sessionId)
{
    AppRouter *router = AppRouter::of(this);
    // Both are checked before the page is created, so no widget is made that nothing would take
    // over. The page function is optional, and calling an empty std::function would throw.
    if (!router || !m_services.smartAttendancePage)
        co_return;
    QWidget *page = m_services.smartAttendancePage(groupName, sessionId);
    co_await router->pushPage(page);
}

// Marking by hand goes through a named route that receives just the group's id. Unlike fee
// collection, nothing is reloaded on return.
QCoro::Task<> GroupDetailsScreen::openManualAttendance()
{
    AppRouter *router = AppRouter::of(this);
    if (!router)
        co_return;
    const QString location = QStringLiteral("/attendance/take");
    const QVariantMap extra { { QStringLiteral("groupId"), group.id } };
    co_await router->push(location, extra);
}
