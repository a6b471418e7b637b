#pragma once

#include <QColor>
#include <QList>
#include <QVariantMap>

#include "shared/widgets/chart_card.h"

class QVBoxLayout;

// The best teachers or subjects by revenue, one row each in list order: the position in its rank
// colour, the name, the students and the revenue; "لا توجد بيانات" for none.
class RevenueRankingCard final : public ChartCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RevenueRankingCard)
public:
    explicit RevenueRankingCard(const QString &title, QWidget *parent = nullptr);

    void setEntries(const QList<QVariantMap> &entries);

    // Gold, silver and bronze, then indigo and green, by position from 1.
    static QColor rankColor(int position);

private:
    QVBoxLayout *m_rows;
};
