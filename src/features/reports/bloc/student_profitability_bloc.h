#pragma once

#include <QString>

#include <variant>

#include "features/reports/bloc/student_profitability_state.h"
#include "platform/bloc.h"

class CenterProvider;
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

    // `repository` and `center` must outlive the holder.
    StudentProfitabilityBloc(ReportsRepository &repository, CenterProvider &center, QObject *parent = nullptr);

signals:
    // The message for the user: failurePrefix and the failure's text.
    void loadFailed(const QString &message);

private:
    QCoro::Task<> _loadReport();

    ReportsRepository &m_repository;
    CenterProvider &m_center;
};
