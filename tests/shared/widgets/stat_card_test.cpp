/*
 * Checks a card showing one figure, with an optional badge for its change and a slight growth
 * under the pointer. The badge text comes from the size of the change, while its colour comes from
 * a separate flag. The hover tests send enter and leave events directly and set the animation's
 * time by hand, so they need neither a real pointer nor waiting.
 */
#include <QVariantAnimation>

#include "core/theme/app_icons.h"
#include "shared/widgets/stat_card.h"
#include "widget_test_support.h"

namespace {

class StatCardTest : public WidgetTest
{
protected:
    StatCard card { QStringLiteral("الإيرادات"), QStringLiteral("12.5 ألف ج"), QStringLiteral("هذا الشهر"),
        AppIcons::icon(AppIcon::inbox, Qt::black), QColor(0x22C55E) };

    // Gives null while the card has no animation, so a test should enter the card and check the
    // result before using it.
    QVariantAnimation *growth() { return card.findChild<QVariantAnimation *>(); }
    void enter()
    {
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&card, &event);
    }
    void leave()
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(&card, &event);
    }
};

} // namespace

// The sign is dropped and one decimal is always kept: -12.34 becomes "12.3%", 5.06 rounds up to
// "5.1%", and zero still reads "0.0%".
TEST(StatCardBadge, ShowsTheAbsoluteChangeWithOneDecimal)
{
    const struct
    {
        double change;
        const char *text;
    } cases[] = {
        { -12.34, "12.3%" },
        { 0, "0.0%" },
        { -3.0, "3.0%" },
        { 5.06, "5.1%" },
        { 100, "100.0%" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        EXPECT_EQ(StatCard::changeText(c.change), QString::fromUtf8(c.text));
    }
}

TEST_F(StatCardTest, TheBadgeFollowsTheFlagNotTheSignOfTheChange)
{
    EXPECT_FALSE(card.hasBadge());
    card.setChange(-3.0);
    EXPECT_TRUE(card.hasBadge());
    EXPECT_EQ(card.badgeText(), QStringLiteral("3.0%"));
    // A negative change leaves the flag positive, because only setPositive alters it. This lets a
    // caller present a fall as good news.
    EXPECT_TRUE(card.isPositive());
    EXPECT_EQ(StatCard::badgeColor(card.isPositive()), QColor(0x22C55E));

    card.setChange(5.06);
    card.setPositive(false);
    EXPECT_EQ(card.badgeText(), QStringLiteral("5.1%"));
    EXPECT_EQ(StatCard::badgeColor(card.isPositive()), QColor(0xEF4444));

    // An absent change removes the badge, unlike a change of zero, which has a text of its own.
    card.setChange(std::nullopt);
    EXPECT_FALSE(card.hasBadge());
}

TEST_F(StatCardTest, GrowsWhileHoveredAndReversesFromWhereItGot)
{
    showAt(card, { 260, card.sizeHint().height() });
    EXPECT_DOUBLE_EQ(card.currentScale(), 1.0);

    enter();
    ASSERT_NE(growth(), nullptr);
    EXPECT_EQ(growth()->duration(), 200);
    growth()->setCurrentTime(200);
    EXPECT_DOUBLE_EQ(card.currentScale(), 1.03);

    // Leaving half-way back in: the shrink starts from there and takes half the time.
    leave();
    // Halfway through the 200 ms shrink. Entering again must start from the scale reached here,
    // without a jump, and needs only the remaining 100 ms.
    growth()->setCurrentTime(100);
    const qreal halfway = growth()->currentValue().toReal();
    enter();
    EXPECT_DOUBLE_EQ(growth()->startValue().toReal(), halfway);
    EXPECT_EQ(growth()->duration(), 100);
    EXPECT_GT(card.currentScale(), 1.0);
    EXPECT_LT(card.currentScale(), 1.03);
}

TEST_F(StatCardTest, SizesFollowTheScreenScaling)
{
    ScreenUtil::instance().setWindowSize({ 390, 844 });
    const int phone = card.sizeHint().height();
    // Both sides are 1.5 times the former ones (390 to 585, 844 to 1266). The same card is asked
    // again, so its size hint must be worked out from the current scaling and not kept from
    // construction.
    ScreenUtil::instance().setWindowSize({ 585, 1266 });
    EXPECT_GT(card.sizeHint().height(), phone);
}
