#pragma once

#include <QString>

#include <optional>

#include "platform/bloc.h"

class AttendanceRepository;

// What the centre QR page shows: the spinner before the first answer (and after a retry), then the
// last code fetched or the failure of the last fetch.
struct UniversalQrState
{
    bool loading = true;
    // The last code fetched; kept when a later fetch fails, so that the next success replaces it.
    std::optional<QString> qrText;
    std::optional<QString> error;

    bool operator==(const UniversalQrState &) const = default;
};

// The centre's one QR code for the display at the entrance: each fetch asks the repository for a
// fresh code (online from the backend, offline built from the cached key). Fetches may overlap; an
// answer that arrives after the answer of a later fetch is dropped, so an old code never replaces
// a newer one.
class UniversalQrCubit final : public Cubit<UniversalQrState>
{
public:
    static inline const QString failureMessage = QStringLiteral("فشل تحميل QR — تأكد من الاتصال بالإنترنت");

    // The repository is the root's and outlives the holder.
    explicit UniversalQrCubit(AttendanceRepository &attendance, QObject *parent = nullptr);

    // Fetches a fresh code; the page stays as it is until the answer.
    QCoro::Task<> refresh();
    // After a failure: the spinner again, then a fetch.
    QCoro::Task<> retry();

private:
    AttendanceRepository &m_attendance;
    quint64 m_lastAsked = 0;
    quint64 m_lastApplied = 0;
};
