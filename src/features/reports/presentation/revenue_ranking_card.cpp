/*
 * Turns a list of entries into ranked rows inside a chart card. The constructor hands the card an
 * empty body whose layout is kept in m_rows, and each setEntries call replaces what that layout
 * holds. The rank is the place in the list, with no sorting here, so the caller must pass the
 * entries already ordered.
 */
#include "features/reports/presentation/revenue_ranking_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "features/reports/presentation/financial_dashboard_view.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/layout_clearing.h"

RevenueRankingCard::RevenueRankingCard(const QString &title, QWidget *parent)
    : ChartCard(title, 12, parent)
    , m_rows(nullptr)
{
    auto *body = new QWidget;
    m_rows = new QVBoxLayout(body);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(10);
    setBody(body);
}

// Positions outside 1 to 5 take the nearest end of the table: 7 is clamped to 5 and reads index 4,
// the green, so rows after the fifth share that colour.
QColor RevenueRankingCard::rankColor(int position)
{
    static const QColor colors[] = { QColor(0xFF, 0xD7, 0x00), QColor(0xC0, 0xC0, 0xC0),
        QColor(0xCD, 0x7F, 0x32), QColor(0x63, 0x66, 0xF1), QColor(0x10, 0xB9, 0x81) };
    return colors[std::clamp(position, 1, 5) - 1];
}

void RevenueRankingCard::setEntries(const QList<QVariantMap> &entries)
{
    // The old rows, or the notice for an empty list, have to go first, since the code below only
    // appends.
    LayoutClearing::clearNow(m_rows);
    if (entries.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("لا توجد بيانات"));
        none->setObjectName(QStringLiteral("rankingEmpty"));
        none->setAlignment(Qt::AlignCenter);
        m_rows->addWidget(none);
        return;
    }
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QVariantMap &entry = entries[i];
        // Ranks count from 1 while the index counts from 0, so the first entry gets position 1 and
        // the gold.
        const QColor color = rankColor(int(i) + 1);
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("rankingRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        auto *badge = new QLabel(QString::number(i + 1));
        badge->setObjectName(QStringLiteral("rankBadge"));
        badge->setAlignment(Qt::AlignCenter);
        badge->setFixedSize(28, 28);
        // A radius of 14 is half the fixed size of 28, which makes the badge a circle; change the
        // two together.
        badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: 14px;"
                                            " font-weight: bold; }")
                                 .arg(color.name()));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name = new ElidedLabel(QStringLiteral("rankName"));
        // The fallback name serves only an entry without the key; a name that is present but empty
        // stays empty. The students and the revenue fall back to 0 in the same way.
        name->setFullText(entry.value(QStringLiteral("name"), QStringLiteral("غير معروف")).toString());
        auto *students
            = new QLabel(QString::number(entry.value(QStringLiteral("studentsCount"), 0).toLongLong())
                + QStringLiteral(" طالب"));
        students->setObjectName(QStringLiteral("rankStudents"));
        texts->addWidget(name);
        texts->addWidget(students);
        auto *revenue = new QLabel(
            FinancialDashboardView::_formatNumber(entry.value(QStringLiteral("revenue"), 0).toDouble())
            + QStringLiteral(" جنيه"));
        revenue->setObjectName(QStringLiteral("rankRevenue"));
        revenue->setStyleSheet(QStringLiteral("QLabel { color: %1; font-weight: bold; }").arg(color.name()));
        line->addWidget(badge);
        // The stretch gives the texts all the spare width and so keeps the revenue at the far end
        // of the row.
        line->addLayout(texts, 1);
        line->addWidget(revenue);
        m_rows->addWidget(row);
    }
}
