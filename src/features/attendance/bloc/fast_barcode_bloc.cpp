/*
 * Turns each scanned code into one outcome: it drops quick repeats, finds the student, checks
 * membership and earlier check-ins, saves a present record and, where the group asks for it, adds
 * a pending charge. Scans can overlap at each co_await, so the accepted codes and the check-ins
 * under way are noted in shared members before the next wait. Attendance is saved before the
 * charge, and a failed charge does not undo it.
 */
#include "features/attendance/bloc/fast_barcode_bloc.h"

#include <QPointer>

#include "core/error/app_exceptions.h"
#include "core/error/user_facing_error.h"
#include "core/supabase/backend_requests.h"
#include "core/utils/form_utils.h"
#include "features/attendance/data/attendance_remote_source.h"
#include "features/attendance/data/attendance_repository.h"
#include "features/groups/data/groups_repository.h"
#include "features/payments/data/payment_repository.h"
#include "features/students/data/students_repository.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/ids.h"

using BackendRequests::currentError;

namespace {

// Compared with whole seconds, so a repeat after 2999 ms counts as 2 and is ignored, while one
// after 3000 ms is accepted.
constexpr qint64 repeatWindowSeconds = 3;

// Removes the check-in key however the scan ends.
struct CheckInClaim
{
    // A reference into the bloc, so it may be touched only while `alive` still points to it; the
    // scan's coroutine can outlast the bloc.
    QSet<QString> &claims;
    QString key;
    QPointer<StateHolderBase> alive;
    ~CheckInClaim()
    {
        if (alive)
            claims.remove(key);
    }
};

} // namespace

FastBarcodeBloc::FastBarcodeBloc(AttendanceRepository &attendance, GroupsRepository &groups,
    PaymentRepository &payments, StudentsRepository &students, QObject *parent)
    : Bloc(FastBarcodeState {}, parent)
    , m_attendance(attendance)
    , m_groups(groups)
    , m_payments(payments)
    , m_students(students)
{
    on<ScanBarcode>([this](ScanBarcode event) { return _onScanBarcode(std::move(event)); });
    on<LoadDeskGroups>(
        [this](LoadDeskGroups event) { return _onLoadDeskGroups(event); }, EventPolicy::Sequential);
}

void FastBarcodeBloc::_emitOutcome(FastBarcodeState::Value outcome)
{
    emitState(state().withOutcome(std::move(outcome)));
}

void FastBarcodeBloc::_emitError(const QString &message)
{
    _emitOutcome(FastBarcodeError { message, Clock::instance().now() });
}

QCoro::Task<> FastBarcodeBloc::_onLoadDeskGroups(LoadDeskGroups)
{
    QPointer<StateHolderBase> alive(this);
    // Loading is false from the start, so the state emitted below ends the loading whether the
    // read succeeds or fails.
    DeskGroups loaded { false, {} };
    try {
        QCoro::Task<QList<Group>> reading = m_groups.getGroups();
        loaded.list = co_await std::move(reading);
    } catch (...) {
        // Without groups the desk stays usable: every code then asks for one.
        loaded.list.clear();
    }
    if (alive)
        emitState(state().withGroups(std::move(loaded)));
}

QCoro::Task<> FastBarcodeBloc::_onScanBarcode(ScanBarcode event)
{
    const QString code = event.barcode.trimmed();
    if (code.isEmpty())
        co_return;
    // Before anything is awaited: of two equal codes arriving together only the first counts.
    const QDateTime now = Clock::instance().now();
    // Only accepted scans renew the time, so the window runs from the last accepted one and not
    // from an ignored repeat. A clock set back by a second or more gives a negative difference,
    // and the code is accepted.
    if (const auto last = m_lastAccepted.constFind(code); last != m_lastAccepted.cend()) {
        const qint64 seconds = last->msecsTo(now) / 1000;
        if (seconds >= 0 && seconds < repeatWindowSeconds)
            co_return;
    }
    // Noted before the student is looked up, so a code that ends in an error is also ignored until
    // the window has passed.
    m_lastAccepted.insert(code, now);
    _emitOutcome(FastBarcodeProcessing { code });

    QPointer<StateHolderBase> alive(this);
    // A missing group and an empty one become the same empty text, which skips both the membership
    // check and the charge.
    const QString groupId = event.groupId.value_or(QString());
    try {
        const std::optional<Student> found = co_await m_students.getStudentByBarcode(code);
        if (!alive)
            co_return;
        if (!found) {
            _emitError(QStringLiteral("الطالب غير موجود ككود أو غير مسجل في نظام المعلم: ") + code);
            co_return;
        }
        const Student student = *found;
        if (!groupId.isEmpty()) {
            const bool enrolled = co_await _checkGroupEnrollment(student.id, groupId);
            if (!alive)
                co_return;
            if (!enrolled) {
                _emitError(QStringLiteral("⚠️ الطالب (") + student.name
                    + QStringLiteral(") غير مقيد في هذه المجموعة!"));
                co_return;
            }
        }

        // One check-in (and one charge) per student, group and day.
        const QDate day = event.date.toLocalTime().date();
        // Built from the student and not from the code, because two different codes can lead to
        // the same student. The repeat window above compares codes only and would let the second
        // through.
        const QString claimKey
            = student.id + QLatin1Char('|') + groupId + QLatin1Char('|') + day.toString(Qt::ISODate);
        // The set covers check-ins still being saved, the local records those already saved.
        // Nothing is awaited between this test and the insert, so no other scan can slip in
        // between them.
        if (m_checkingIn.contains(claimKey)
            || !m_attendance.localRecordsOn(student.id, groupId, day).isEmpty()) {
            _emitError(QStringLiteral("⚠️ تم تسجيل حضور الطالب (") + student.name
                + QStringLiteral(") اليوم بالفعل"));
            co_return;
        }
        m_checkingIn.insert(claimKey);
        // Lives until the end of the try block, so the key goes on a co_return as well as on an
        // exception, and the student can be tried again after a failure.
        const CheckInClaim claim { m_checkingIn, claimKey, alive };

        // Read before the record is saved: if it throws, nobody is checked in. It also comes
        // before the session charge, so the debt told to the desk leaves out today's fee.
        const StudentBalance balance = co_await m_payments.getStudentBalance(student.id);
        if (!alive)
            co_return;
        const double debt = balance.balance;
        const bool isDebtor = debt > 0 || student.walletBalance < 0;

        AttendanceRecord record;
        record.id = Ids::newUuid();
        record.studentId = student.id;
        record.studentName = student.name;
        // The group's id serves as the session id of a desk check-in; without a group the record
        // has none.
        record.sessionId = event.groupId;
        record.date = event.date;
        record.status = AttendanceStatus::present;
        co_await m_attendance.addBulkAttendance(QList<AttendanceRecord>(1, record));
        if (!alive)
            co_return;

        if (!groupId.isEmpty()) {
            // The attendance is already saved here, so a failed charge is only logged and the desk
            // still gets its result.
            try {
                co_await _chargeSession(student, groupId, event.date);
            } catch (...) {
                Console::print(QStringLiteral("⚠️ [FastBarcodeBloc] Per-session debt creation skipped: ")
                    + currentError());
            }
            if (!alive)
                co_return;
        }

        QString message = QStringLiteral("✅ تم تسجيل الحضور - الطالب مسدد بالكامل");
        if (isDebtor) {
            // The balance goes first and the wallet only fills in: a balance of 120 shows 120,
            // while a balance of 0 with a wallet of -50 shows 50.
            const double amount = debt > 0 ? debt : std::abs(student.walletBalance);
            message
                = QStringLiteral("⚠️ تم تسجيل الحضور - الطالب مديون بمبلغ (")
                + FormUtils::fixedHalfUp(amount, 0) + QStringLiteral(" ج.م)");
        }
        // Carries the time the code was accepted, not the time the check-in finished.
        _emitOutcome(FastBarcodeResult { student, !isDebtor, message, now });
    } catch (...) {
        const QString error = currentError();
        Console::print(QStringLiteral("❌ [FastBarcodeBloc] Barcode scan error: ") + error);
        if (alive)
            _emitError(QStringLiteral("حدث خطأ أثناء فحص الكارت: ") + UserFacingError::current());
    }
}

QCoro::Task<bool> FastBarcodeBloc::_checkGroupEnrollment(QString studentId, QString groupId)
{
    co_return co_await m_groups.isEnrolled(groupId, studentId);
}

// For a per-session group, monthlyFee is the price of one session; a missing or zero fee creates
// no charge. Exceptions are left to the caller.
QCoro::Task<> FastBarcodeBloc::_chargeSession(Student student, QString groupId, QDateTime date)
{
    const Group group = co_await m_groups.getGroup(groupId);
    const double fee = group.monthlyFee.value_or(0);
    if (group.paymentMethod != QLatin1String("per_session") || fee <= 0)
        co_return;
    Payment charge;
    charge.id = Ids::newUuid();
    charge.studentId = student.id;
    charge.studentName = student.name;
    charge.amount = fee;
    charge.paidAmount = 0;
    charge.method = PaymentMethod::cash;
    charge.status = PaymentStatus::pending;
    // A session on 5 March 2024 is booked under "2024-03".
    charge.month = date.toString(QStringLiteral("yyyy-MM"));
    charge.paidDate = date;
    charge.notes = QStringLiteral("حصة (") + group.groupName + QStringLiteral(") بتاريخ ")
        + AttendanceRemoteSource::dayText(date);
    co_await m_payments.addPayment(charge);
}
