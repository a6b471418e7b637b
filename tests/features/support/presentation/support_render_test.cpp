/*
 * Draws the ticket list, one conversation and the new-ticket dialog, and counts the pictures that
 * come back. The tests work through the shared fixture: rows are put into the fake backend, a
 * route is opened at a given window size, and drive() waits until the expected widgets are visible
 * before renderAll() is called. Rendering any earlier could picture a page still without its
 * content.
 */
#include "support_screens_fixture.h"

namespace {

// Renders the support pages into the test output's "support" folder in both languages and both
// themes, wide and narrow, and checks that no text is cut.
class SupportRenderTest : public SupportScreenTest
{
protected:
    void addConversation()
    {
        addTicket("7f3c9a12-5e4b-4d1a-9c2e-3b8f0d6a1e77", "لا تظهر الفاتورة عند الطباعة", "in_progress",
            "high", "2024-03-05T09:00:00Z");
        addTicket("t2", "اقتراح: تقرير شهري للحضور", "resolved", "low", "2024-03-02T15:30:00Z");
        addTicket("t3", "Login fails after update", "closed", "urgent", "2024-02-20T08:15:00Z");
        // Must equal the id of the first ticket above and the id in the route the test opens; with
        // a different value the conversation would have no messages to draw.
        const QString id = "7f3c9a12-5e4b-4d1a-9c2e-3b8f0d6a1e77";
        FakeSupport::addMessage(fake, id, userId, "عند طباعة فاتورة الطالب تظهر صفحة فارغة في كل مرة.", false,
            "2024-03-05T09:00:00Z");
        FakeSupport::addMessage(fake, id, "admin-1",
            "شكراً لتواصلكم. هل تظهر المشكلة مع كل الطلاب أم مع طالب بعينه؟ وما نوع الطابعة؟", true,
            "2024-03-05T09:20:00Z");
        FakeSupport::addMessage(
            fake, id, userId, "مع كل الطلاب، والطابعة HP LaserJet.", false, "2024-03-05T09:31:00Z");
    }
};

} // namespace

TEST_F(SupportRenderTest, TheListAndAConversationWideAndNarrow)
{
    addConversation();
    for (const int width : { 1440, 390 }) {
        SCOPED_TRACE(width);
        open(QStringLiteral("/support"), width, 900);
        ASSERT_TRUE(drive([this] { return visible<TicketCard>().size() == 3; }));
        // Two languages times two themes make 4 pictures for one width. The width is part of the
        // name, so the 390 pass does not take the names of the 1440 pass.
        EXPECT_EQ(renderAll("support", QStringLiteral("tickets_%1").arg(width)).size(), 4);

        open(QStringLiteral("/support/7f3c9a12-5e4b-4d1a-9c2e-3b8f0d6a1e77"), width, 900);
        ASSERT_TRUE(drive([this] { return visible<MessageBubble>().size() == 3; }));
        EXPECT_EQ(renderAll("support", QStringLiteral("conversation_%1").arg(width)).size(), 4);
    }
}

TEST_F(SupportRenderTest, TheNewTicketDialog)
{
    open(QStringLiteral("/support"), 1440, 900);
    // Gives renderAll() the widget to draw. A dialog still open from an earlier call is rejected
    // and settled first, so the click opens a new one instead of meeting the old one.
    const QStringList files = renderAll("support", "new_ticket", [this]() -> QWidget * {
        if (QWidget *dialog = shown("createTicketDialog"))
            static_cast<QDialog *>(dialog)->reject();
        settle();
        click("newTicketButton");
        drive([this] { return shown("createTicketDialog"); });
        return shown("createTicketDialog");
    });
    EXPECT_EQ(files.size(), 4);
}
