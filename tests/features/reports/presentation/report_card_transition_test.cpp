#include "features/reports/presentation/enhanced_report_card.h"

#include <QEnterEvent>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "reports_screen_fixture.h"

namespace {

using ReportCardTransitionTest = ReportsScreensTest;

const QColor violet(0x8B, 0x5C, 0xF6);

EnhancedReportCard::Look cardLook(bool selected)
{
    return { "تقرير الحضور", "سجل حضور الطلاب", QIcon(), violet, selected, false, std::nullopt };
}

void hover(EnhancedReportCard &card, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&card, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&card, &leave);
    }
}

bool settled(const EnhancedReportCard &card)
{
    return QTest::qWaitFor(
        [&card] { return card.transition().state() == QAbstractAnimation::Stopped; }, 5000);
}

} // namespace

TEST(EnhancedReportCard, EachChangeOfLookFadesOver150msAndEndsInItsLook)
{
    EnhancedReportCard card(cardLook(false));
    card.resize(240, 140);
    card.show();
    const QString plain = card.styleSheet();
    ASSERT_TRUE(plain.contains("1px solid rgba(100, 116, 139, 60)")) << qPrintable(plain);
    EXPECT_EQ(card.graphicsEffect(), nullptr);
    EXPECT_EQ(card.transition().duration(), 150);

    const struct
    {
        const char *name;
        std::function<void()> change;
        QString border;
        QString background;
        bool casts;
    } steps[] = {
        { "hovered", [&] { hover(card, true); }, "2px solid rgba(139, 92, 246, 128)", "background: #ffffff",
            true },
        { "selected", [&] { card.setLook(cardLook(true)); }, "3px solid #8b5cf6",
            "background: rgba(139, 92, 246, 26)", true },
        { "left while selected", [&] { hover(card, false); }, "3px solid #8b5cf6",
            "background: rgba(139, 92, 246, 26)", true },
        { "unselected", [&] { card.setLook(cardLook(false)); }, "1px solid rgba(100, 116, 139, 60)",
            "background: #ffffff", false },
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        const QString before = card.styleSheet();
        step.change();
        if (!before.contains(step.border)) {
            // The new look does not show at once: the card is still on its way there.
            EXPECT_EQ(card.transition().state(), QAbstractAnimation::Running);
            EXPECT_FALSE(card.styleSheet().contains(step.border)) << qPrintable(card.styleSheet());
        }
        ASSERT_TRUE(settled(card));
        EXPECT_TRUE(card.styleSheet().contains(step.border)) << qPrintable(card.styleSheet());
        EXPECT_TRUE(card.styleSheet().contains(step.background)) << qPrintable(card.styleSheet());
        EXPECT_EQ(card.graphicsEffect() != nullptr, step.casts);
    }
}

TEST_F(ReportCardTransitionTest, ChoosingAnotherKindFadesTheSameTwoCardsRatherThanReplacingThem)
{
    seedCentre();
    openReports();
    tapCard("reportCard_attendance");
    settle();
    QPointer<EnhancedReportCard> attendance = find<EnhancedReportCard>("reportCard_attendance");
    QPointer<EnhancedReportCard> payments = find<EnhancedReportCard>("reportCard_payments");
    ASSERT_TRUE(drive([&] { return attendance->transition().state() == QAbstractAnimation::Stopped; }));

    tapCard("reportCard_payments");
    ASSERT_TRUE(drive([&] { return reportsView()->selectedReportType() == "payments"; }));
    ASSERT_TRUE(attendance && payments);
    EXPECT_EQ(find<EnhancedReportCard>("reportCard_payments"), payments.data());
    ASSERT_TRUE(drive([&] {
        return attendance->transition().state() == QAbstractAnimation::Stopped
            && payments->transition().state() == QAbstractAnimation::Stopped;
    }));
    EXPECT_TRUE(payments->isSelected());
    EXPECT_TRUE(payments->styleSheet().contains("3px solid")) << qPrintable(payments->styleSheet());
    EXPECT_FALSE(attendance->isSelected());
    EXPECT_TRUE(attendance->styleSheet().contains("1px solid")) << qPrintable(attendance->styleSheet());
}
