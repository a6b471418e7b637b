/*
 * Checks that the messages page shows its loading indicator for about MessagesCubit::loadingMs and
 * then an empty inbox, both when it opens and after a refresh.
 */
#include "features/messages/presentation/messages_screen.h"

#include <QLabel>

#include "support/screen_test.h"

namespace {

class MessagesScreenTest : public ScreenTest
{
protected:
    MessagesScreenTest() { signInToCentre(); }

    // Waits for the empty inbox and gives how long the loading indicator was shown.
    qint64 loadingLastedMs()
    {
        // Measured on the test's clock from this call on, so loading time that passed earlier is
        // not counted.
        const QDateTime start = clock->now();
        EXPECT_TRUE(drive([&] { return shown("messagesEmpty") != nullptr; }));
        EXPECT_EQ(shown("messagesLoading"), nullptr);
        return start.msecsTo(clock->now());
    }
};

} // namespace

TEST_F(MessagesScreenTest, ShowsItsEmptyInboxAfterHalfASecondAlsoAfterItsRefresh)
{
    open("/messages", 1280, 860);
    // The loading may have ended by the time open returns, and part of it may have passed
    // unmeasured, so there is only an upper limit here.
    if (shown("messagesLoading"))
        EXPECT_LE(loadingLastedMs(), MessagesCubit::loadingMs + 100);
    ASSERT_TRUE(drive([&] { return shown("messagesEmpty") != nullptr; }));
    EXPECT_EQ(find<QLabel>("messagesTitle")->text(), "الرسائل");
    EXPECT_EQ(find<QLabel>("emptyStateTitle")->text(), "لا توجد رسائل");
    EXPECT_EQ(find<QLabel>("emptyStateMessage")->text(), "صندوق الوارد الخاص بك فارغ حالياً");

    click("messagesRefresh");
    EXPECT_NE(shown("messagesLoading"), nullptr);
    EXPECT_EQ(shown("messagesEmpty"), nullptr);
    // Timing starts right after the click, so the lower limit can be checked as well; 100 ms are
    // allowed on top.
    const qint64 lasted = loadingLastedMs();
    EXPECT_GE(lasted, MessagesCubit::loadingMs);
    EXPECT_LE(lasted, MessagesCubit::loadingMs + 100);
}

// Written into the test-output folder "messages", in Arabic and English, light and dark.
TEST_F(MessagesScreenTest, RendersTheEmptyInbox)
{
    const QStringList files = renderAll("messages", "messages_empty", [this]() -> QWidget * {
        open("/messages", 1280, 860);
        drive([&] { return shown("messagesEmpty") != nullptr; });
        return nullptr;
    });
    EXPECT_EQ(files.size(), 4);
}
