#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

#include "core/widgets/responsive_utils.h"
#include "features/dashboard/presentation/smart_command_hub_widget.h"

class AppStrings;
class CenterProvider;
class DashboardBloc;
class DashboardStatsDeckWidget;
class NetworkMonitor;
class QLabel;
class QScrollArea;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;
class StudentDistributionChart;
class WeeklyAttendanceChart;
struct DashboardState;

// The dashboard of one centre as its state holder's state says: a spinner while it loads, the
// failure with a retry, or the page of figures laid out for the window's device class. F5 and
// the refresh button ask for fresh figures.
class DashboardView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DashboardView)
public:
    // The holder, the centre context and the monitor outlive the view.
    DashboardView(DashboardBloc &bloc, CenterProvider &center, NetworkMonitor &network, CommandHubPages pages,
        QWidget *parent = nullptr);

    // The device class the page of figures is laid out for.
    DeviceType deviceType() const { return m_deviceType; }

    // What the failure view says: the state's message, or "خطأ" / "Error" when it has none.
    static QString failureText(const std::optional<QString> &errorMessage, const AppStrings &strings);

private:
    void render();
    void showFigures(const DashboardState &state);
    void buildFigures();
    void fillFigures(const DashboardState &state);
    QWidget *buildFailure(const QString &message);
    QWidget *_buildMobileBottomSection(bool isDark, const DashboardState &state, const AppStrings &strings);
    QWidget *_buildDesktopBottomSection(bool isDark, const DashboardState &state, const AppStrings &strings);
    void onWindowResized();
    static bool isWide(DeviceType type);

    DashboardBloc &m_bloc;
    CenterProvider &m_center;
    NetworkMonitor &m_network;
    CommandHubPages m_pages;
    QStackedLayout *m_stack;
    QWidget *m_spinner;
    QPointer<QWidget> m_failure;
    // The page of figures while one is shown, and its parts that new figures update in place.
    QPointer<QScrollArea> m_figures;
    QVBoxLayout *m_page = nullptr;
    QToolButton *m_refresh = nullptr;
    DashboardStatsDeckWidget *m_deck = nullptr;
    SmartCommandHubWidget *m_hub = nullptr;
    WeeklyAttendanceChart *m_weeklyChart = nullptr;
    StudentDistributionChart *m_distributionChart = nullptr;
    QPointer<QWidget> m_bottom;
    DeviceType m_deviceType;
};
