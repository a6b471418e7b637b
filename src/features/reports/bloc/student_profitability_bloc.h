#pragma once

#include <QString>

#include <variant>

#include "features/reports/bloc/student_profitability_state.h"
#include "platform/bloc.h"

class ReportsRepository;

// Reads the centre's profitability verdicts; the screen sends it once, when it opens.
struct LoadStudentProfitability
{
};

using StudentProfitabilityEvent = std::variant<LoadStudentProfitability>;

// The student profitability screen's state holder. A failed read, a missing centre included,
// ends the loading with no rows and is told through loadFailed.
class StudentProfitabilityBloc final : public Bloc<StudentProfitabilityEvent, StudentProfitabilityState>
{
    Q_OBJECT
public:
    static inline const QString failurePrefix = QStringLiteral("Error: ");

    // `repository` must outlive the holder.
    explicit StudentProfitabilityBloc(ReportsRepository &repository, QObject *parent = nullptr);

signals:
    // The message for the user: failurePrefix and the failure's text.
    void loadFailed(const QString &message);

private:
    QCoro::Task<> _loadReport();

    ReportsRepository &m_repository;
};
