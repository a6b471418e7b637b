#pragma once

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include "features/attendance/bloc/fast_barcode_state.h"
#include "platform/bloc.h"

class AttendanceRepository;
class GroupsRepository;
class PaymentRepository;
class StudentsRepository;

// The barcode desk: each scanned card code checks one student in for the chosen group and date,
// after the student is found, shown to belong to the group and has not been checked in there that
// day; a per-session group also charges the session (kept as a pending charge). The outcome says
// whether the student owes money. Scans overlap; a code repeated within 3 seconds is ignored. The
// holder also reads the groups the desk offers.
class FastBarcodeBloc final : public Bloc<FastBarcodeEvent, FastBarcodeState>
{
public:
    FastBarcodeBloc(AttendanceRepository &attendance, GroupsRepository &groups, PaymentRepository &payments,
        StudentsRepository &students, QObject *parent = nullptr);

private:
    QCoro::Task<> _onScanBarcode(ScanBarcode event);
    QCoro::Task<> _onLoadDeskGroups(LoadDeskGroups event);
    // Whether the student is an active member of the group at this centre (the groups repository
    // decides, from the backend or what this machine knows).
    QCoro::Task<bool> _checkGroupEnrollment(QString studentId, QString groupId);
    QCoro::Task<> _chargeSession(Student student, QString groupId, QDateTime date);
    void _emitError(const QString &message);
    void _emitOutcome(FastBarcodeState::Value outcome);

    AttendanceRepository &m_attendance;
    GroupsRepository &m_groups;
    PaymentRepository &m_payments;
    StudentsRepository &m_students;
    // When each code was last accepted.
    QHash<QString, QDateTime> m_lastAccepted;
    // Check-ins under way ("student|group|day"), so that two codes of one student arriving
    // together still check the student in once.
    QSet<QString> m_checkingIn;
};
