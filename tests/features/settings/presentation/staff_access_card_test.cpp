/*
 * Checks the card that shows a staff member's login details: what it displays, what its copy
 * button puts on the clipboard, and which ways of closing it work. The fixture shows a parent
 * window and clears the clipboard, then showCard opens the card over that window with sample data
 * and waits until it is on screen. The tests find its parts by object name.
 */
#include "features/settings/presentation/staff_access_card.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include "support/screen_test.h"

namespace {

class StaffAccessCardTest : public ScreenWindowTest
{
protected:
    StaffAccessCardTest()
    {
        resize(1000, 800);
        window.show();
        QGuiApplication::clipboard()->clear();
    }

    StaffAccessCard *showCard(const QString &phone = QStringLiteral("+20 100-123 4567"))
    {
        StaffAccessCard *card = StaffAccessCard::show(&window, QStringLiteral("ali Hassan"), phone,
            QStringLiteral("k7Q2xz"), QStringLiteral("استقبال"));
        drive([this] { return shown("staffAccessCard") != nullptr; });
        return card;
    }

    QString text(const QString &name) const { return find<QLabel>(name)->text(); }
};

TEST_F(StaffAccessCardTest, ShowsTheAccessOnceAndCopiesExactlyTheTwoLines)
{
    showCard();
    // The avatar is the name's first letter in upper case: "ali Hassan" gives "A", while the name
    // label keeps the text as it was passed.
    EXPECT_EQ(text("staffAccessAvatar"), "A");
    EXPECT_EQ(text("staffAccessName"), "ali Hassan");
    EXPECT_EQ(text("staffAccessRole"), "استقبال");
    EXPECT_EQ(text("staffAccessPhone"), "+20 100-123 4567");
    EXPECT_EQ(text("staffAccessPassword"), "k7Q2xz");
    EXPECT_EQ(find<QLabel>("staffAccessPhone")->layoutDirection(), Qt::LeftToRight);

    click("staffAccessCopy");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "رقم الدخول: +20 100-123 4567\nكلمة المرور: k7Q2xz");
    // The card is a window of its own over the screen: the notice shows on it.
    drive([this] { return SnackBar::current(find<QWidget>("staffAccessCard")) != nullptr; });
    EXPECT_EQ(
        required(SnackBar::current(find<QWidget>("staffAccessCard")), "a message on the access card")->text(),
        "تم نسخ البيانات");
    EXPECT_TRUE(shown("staffAccessCard"));
}

TEST_F(StaffAccessCardTest, OnlyDoneClosesTheCard)
{
    // A QPointer turns null when the card is deleted, so the test can tell a card that refused to
    // close from one already destroyed. Escape and close() must leave it alive and visible.
    QPointer<StaffAccessCard> card = showCard();
    QTest::keyClick(card, Qt::Key_Escape);
    card->close();
    settle();
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->isVisible());

    click("staffAccessDone");
    drive([&] { return card.isNull(); });
    EXPECT_EQ(card, nullptr);
}

TEST_F(StaffAccessCardTest, RendersWhole)
{
    QPointer<StaffAccessCard> card = showCard();
    renderAll("settings", "staff_access_card", [&]() -> QWidget * { return card; });
    click("staffAccessDone");
}

} // namespace
