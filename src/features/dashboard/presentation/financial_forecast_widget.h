#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

#include "features/dashboard/domain/financial_forecast.h"

class QVBoxLayout;

// The manager's month-end forecast card: the status of the month, the backend's message and
// either the projected revenue with its growth, the month's progress and the figures so far, or,
// before there is enough data, the backend's tips.
class FinancialForecastWidget final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FinancialForecastWidget)
public:
    // `forecast`: the dashboard summary's.
    FinancialForecastWidget(const FinancialForecast &forecast, bool isDark, QWidget *parent = nullptr);

    void setData(const FinancialForecast &forecast, bool isDark);

    // A small grey caption above its value in bold; the value orange when `isWarning`. The value's
    // label is named `objectName` + "Value".
    static QWidget *_buildStatChip(const QString &objectName, const QString &caption, const QString &value,
        bool isDark, bool isWarning = false);
    // "🚀 نمو استثنائي" for "surging" ... "🆕 جديد" for any status it does not know.
    static QString _getStatusLabel(const QString &status);
    static QColor _getStatusColor(const QString &status);

private:
    void build();
    void addProjection();
    void addTips();

    FinancialForecast m_forecast;
    bool m_isDark;
    QVBoxLayout *m_column;
};
