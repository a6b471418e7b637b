#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

#include "core/theme/app_icons.h"
#include "features/dashboard/domain/center_pulse.h"
#include "features/dashboard/domain/financial_forecast.h"

class CenterPulseWidget;
class CenterProvider;
class FinancialForecastWidget;
class QVBoxLayout;

// The pages the advanced reports open on top of the dashboard, each made anew for every tap.
struct CommandHubPages
{
    std::function<QWidget *()> studentProfitability;
    std::function<QWidget *()> financialSecurityLogs;
    std::function<QWidget *()> systemDebugLogs;
};

// The dashboard's side column: the centre's pulse, for managers the month-end forecast, and the
// advanced reports (the financial audit log for managers only). It follows the centre context,
// since both the forecast and the audit log come and go with the role.
class SmartCommandHubWidget final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SmartCommandHubWidget)
public:
    // The centre context is the root's and outlives the hub.
    SmartCommandHubWidget(CenterProvider &center, CommandHubPages pages, QWidget *parent = nullptr);

    // A new pulse and forecast update the hub in place: the pulse counts on from the score it had.
    void setData(const CenterPulse &centerPulse, const FinancialForecast &financialForecast, bool isDark);

private:
    void render();
    QWidget *buildReportsCard();
    QWidget *_buildActionRow(const QString &objectName, AppIcon icon, const QColor &accent,
        const std::function<QWidget *()> &openPage, const QString &subtitle, const QString &title);

    CenterProvider &m_center;
    CommandHubPages m_pages;
    CenterPulse m_pulse;
    FinancialForecast m_forecast;
    bool m_isDark = false;
    QVBoxLayout *m_column;
    CenterPulseWidget *m_pulseCard;
    QPointer<FinancialForecastWidget> m_forecastCard;
    QPointer<QWidget> m_reportsCard;
};
