/*
 * Fetches the QR text from the repository and emits it as page state. Requests are numbered, so
 * overlapping answers never step back to an older one, and retry() only adds the spinner before
 * going through refresh().
 */
#include "features/attendance/bloc/universal_qr_cubit.h"

#include <QPointer>

#include "features/attendance/data/attendance_repository.h"

UniversalQrCubit::UniversalQrCubit(AttendanceRepository &attendance, QObject *parent)
    : Cubit(UniversalQrState {}, parent)
    , m_attendance(attendance)
{
}

QCoro::Task<> UniversalQrCubit::refresh()
{
    const quint64 asked = ++m_lastAsked;
    const QPointer<UniversalQrCubit> alive(this);
    std::optional<QString> text;
    try {
        text = co_await m_attendance.getUniversalQr();
    } catch (...) {
        // The repository's own reason means nothing to the staff; the page says what to check.
    }
    // With requests 1 and 2 out and 2 answered first, even by a failure, m_lastApplied is 2 and
    // answer 1 is dropped.
    if (!alive || asked < m_lastApplied)
        co_return;
    m_lastApplied = asked;
    if (text)
        emitState(UniversalQrState { false, text, std::nullopt });
    else
        emitState(UniversalQrState { false, state().qrText, failureMessage });
}

QCoro::Task<> UniversalQrCubit::retry()
{
    emitState(UniversalQrState { true, state().qrText, std::nullopt });
    QCoro::Task<> fetching = refresh();
    co_await std::move(fetching);
}
