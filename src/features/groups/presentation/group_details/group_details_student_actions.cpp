// The group page's actions on its students and its attendance: withdraw, transfer, collect a fee,
// enrol, and start a smart session or marking by hand.
#include "features/groups/presentation/group_details/group_details_screen.h"

#include <QVariantMap>

#include "core/error/app_exceptions.h"
#include "core/routing/app_router.h"
#include "features/attendance/data/attendance_repository.h"
#include "features/groups/data/groups_repository.h"
#include "features/groups/presentation/group_details/group_student_card.h"
#include "features/groups/presentation/group_details/group_transfer_dialog.h"
#include "features/groups/presentation/smart_enrollment_dialog.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/snack_bar.h"

namespace {

constexpr qint64 onTimeSeconds = 15 * 60;
constexpr qint64 sessionSeconds = 90 * 60;

} // namespace

QCoro::Task<> GroupDetailsScreen::_withdrawStudent(StudentGroupEnrollment enrollment)
{
    QPointer<GroupDetailsScreen> self(this);
    auto *dialog = new ConfirmDialog(QStringLiteral("تأكيد السحب"),
        QStringLiteral("هل أنت متأكد من سحب الطالب ") + GroupStudentCard::nameOf(enrollment)
            + QStringLiteral(" من المجموعة؟"),
        QStringLiteral("إلغاء"), QStringLiteral("سحب"),
        { QStringLiteral("withdrawDialog"), QStringLiteral("withdrawQuestion"),
            QStringLiteral("withdrawCancel"), QStringLiteral("withdrawConfirm") },
        true, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    connect(dialog, &ConfirmDialog::confirmed, this, [self, studentId = enrollment.studentId]() {
        if (!self)
            return;
        Async::start(
            [](QPointer<GroupDetailsScreen> page, QString groupId, QString student) -> QCoro::Task<> {
                try {
                    co_await page->m_services.groups.withdrawStudentFromGroup(groupId, student);
                    if (!page)
                        co_return;
                    page->reload();
                    SnackBar::show(page, QStringLiteral("تم سحب الطالب بنجاح"), SnackBarKind::success);
                } catch (...) {
                    if (page)
                        SnackBar::show(page,
                            QStringLiteral("فشل سحب الطالب: ") + errorText(std::current_exception()),
                            SnackBarKind::failure);
                }
            }(self, self->group.id, studentId));
    });
    dialog->open();
    co_return;
}

QCoro::Task<> GroupDetailsScreen::_transferStudent(StudentGroupEnrollment enrollment)
{
    QPointer<GroupDetailsScreen> self(this);
    QList<Group> all;
    try {
        all = co_await m_services.groups.getGroups();
    } catch (...) {
        if (self)
            SnackBar::show(this, QStringLiteral("فشل النقل: ") + errorText(std::current_exception()),
                SnackBarKind::failure);
        co_return;
    }
    if (!self)
        co_return;
    QList<Group> targets;
    for (const Group &candidate : std::as_const(all)) {
        if (candidate.id != group.id && candidate.courseId == group.courseId)
            targets.append(candidate);
    }
    if (targets.isEmpty()) {
        SnackBar::show(this, QStringLiteral("لا توجد مجموعات أخرى لنفس المادة"), SnackBarKind::warning);
        co_return;
    }
    auto *dialog = new GroupTransferDialog(GroupStudentCard::nameOf(enrollment), targets, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    QPointer<GroupTransferDialog> guarded(dialog);
    connect(dialog, &GroupTransferDialog::targetChosen, this,
        [self, guarded, studentId = enrollment.studentId](const Group &target) {
            if (!self || !guarded)
                return;
            guarded->setBusy(true);
            Async::start([](QPointer<GroupDetailsScreen> page, QPointer<GroupTransferDialog> asked,
                             QString from, QString student, QString to) -> QCoro::Task<> {
                try {
                    co_await page->m_services.groups.transferStudentToGroup(from, student, to);
                    if (asked)
                        asked->accept();
                    if (!page)
                        co_return;
                    page->reload();
                    SnackBar::show(page, QStringLiteral("تم نقل الطالب بنجاح"), SnackBarKind::success);
                } catch (...) {
                    if (asked)
                        asked->setBusy(false);
                    if (page)
                        SnackBar::show(page,
                            QStringLiteral("فشل النقل: ") + errorText(std::current_exception()),
                            SnackBarKind::failure);
                }
            }(self, guarded, self->group.id, studentId, target.id));
        });
    dialog->open();
}

QCoro::Task<> GroupDetailsScreen::_quickCollectFromStudent(StudentGroupEnrollment enrollment)
{
    QPointer<GroupDetailsScreen> self(this);
    AppRouter *router = AppRouter::of(this);
    if (!router)
        co_return;
    const QVariantMap extra { { QStringLiteral("subjectName"),
                                  m_state._group.courseName.value_or(QString()) },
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
    SmartEnrollmentDialog::showFor(
        this, m_state._group,
        [self] {
            if (self)
                self->reload();
        },
        m_services.groups, m_services.center);
}

QCoro::Task<> GroupDetailsScreen::_startSmartAttendance()
{
    if (m_isStartingSmart)
        co_return;
    QPointer<GroupDetailsScreen> self(this);
    m_isStartingSmart = true;
    render();
    const QDateTime now = Clock::instance().now();
    std::optional<QString> error;
    QJsonObject session;
    try {
        session = co_await m_services.attendance.createSmartSession(
            now.addSecs(sessionSeconds), group.id, now.addSecs(onTimeSeconds), now);
    } catch (...) {
        error = errorText(std::current_exception());
    }
    if (!self)
        co_return;
    m_isStartingSmart = false;
    render();
    // A session the backend never made cannot be joined by the students' phones.
    if (!error && session.value(QStringLiteral("offline")).toBool())
        error = QStringLiteral("لا يمكن بدء جلسة حضور مباشرة بدون اتصال بالإنترنت");
    if (error) {
        SnackBar::show(this, QStringLiteral("فشل بدء الحضور الذكي: ") + *error, SnackBarKind::failure);
        co_return;
    }
    AppRouter *router = AppRouter::of(this);
    if (!router || !m_services.smartAttendancePage)
        co_return;
    const QString sessionId = session.value(QStringLiteral("id")).toVariant().toString();
    co_await router->pushPage(m_services.smartAttendancePage(m_state._group.groupName, sessionId));
}

QCoro::Task<> GroupDetailsScreen::openManualAttendance()
{
    AppRouter *router = AppRouter::of(this);
    if (!router)
        co_return;
    const QString location = QStringLiteral("/attendance/take");
    const QVariantMap extra { { QStringLiteral("groupId"), group.id } };
    co_await router->push(location, extra);
}
