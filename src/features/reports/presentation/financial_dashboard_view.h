#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

#include "features/reports/bloc/reports_bloc.h"

class AppButton;
class QGridLayout;
class QLabel;
class QStackedLayout;
class RevenueArc;
class RevenueRankingCard;
class RevenueTrendCard;
class StatCard;

// The financial insights page: the month's collection against what was expected, the overdue
// amount, the centre's totals and attendance, six months of revenue and the best teachers and
// subjects. It owns its state holder, which loads at once; F5 and the retry button load again.
class FinancialDashboardView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FinancialDashboardView)
public:
    // From this width the stat cards stand in one row and the rankings side by side.
    static constexpr int wideFrom = 600;

    // The repositories are the root's and outlive the view.
    explicit FinancialDashboardView(ReportsBloc::Repositories repositories, QWidget *parent = nullptr);
    ~FinancialDashboardView() override;

    ReportsBloc &bloc() { return m_bloc; }

    // An amount in short: "1.0M", "2.5K", "999".
    static QString _formatNumber(double amount);
    // Green from 80, amber from 50, red below.
    static QColor collectionRateColor(double collectionRate);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildDashboard();
    QWidget *buildLoading();
    QWidget *buildFailure();
    void render();
    // Four stat cards in a row and the rankings side by side in a wide window; two by two and
    // one above the other in a narrow one.
    void placeCards(bool wide);

    ReportsBloc m_bloc;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_failure = nullptr;
    QWidget *m_dashboard = nullptr;
    QLabel *m_errorText = nullptr;
    QLabel *m_period = nullptr;
    RevenueArc *m_arc = nullptr;
    QLabel *m_rate = nullptr;
    QLabel *m_expected = nullptr;
    QLabel *m_actual = nullptr;
    QLabel *m_overdue = nullptr;
    StatCard *m_students = nullptr;
    StatCard *m_teachers = nullptr;
    StatCard *m_subjects = nullptr;
    StatCard *m_attendance = nullptr;
    RevenueTrendCard *m_trend = nullptr;
    RevenueRankingCard *m_topTeachers = nullptr;
    RevenueRankingCard *m_topCourses = nullptr;
    QGridLayout *m_statsGrid = nullptr;
    QGridLayout *m_rankingsGrid = nullptr;
    std::optional<bool> m_placedWide;
};
