/*
 * Drives one payment item card through its real widgets and compares what the fields show with the
 * item the card hands to its owner. show() builds the card with callbacks that keep each edited
 * item in `stored` and pass it straight back through setItem, so the card is refreshed from its
 * own edits. Tests call show() first, then act by object name and read field() for the display and
 * `stored` for the data. The cases cover amounts, session counts, subject and session choices, a
 * change of type and the month list.
 */
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>

#include "features/payments/presentation/smart_payment_item_card.h"
#include "support/qt_printers.h"
#include "support/screen_test.h"

namespace {

// One card alone in the window; its owner stores every item it hands over and gives it back, as
// the payment form does.
class PaymentItemCardTest : public ScreenWindowTest
{
protected:
    // `stored` starts as the item passed in, so a check made before any edit compares with the
    // input. The fixture remembers only the newest card. A test that calls this again deletes the
    // old card first, otherwise two widgets would answer to names such as itemAmount.
    SmartPaymentItemCard *show(PaymentItem item, QList<PaymentItemType> types = allTypes(),
        QList<QJsonObject> subjects = {}, QList<QJsonObject> sessions = {})
    {
        stored = item;
        card = new SmartPaymentItemCard(
            item, std::move(types),
            [this](const PaymentItem &edited) {
                // setItem runs inside the card's own call to its owner, so the card already holds
                // the new item when that call returns.
                ++changes;
                stored = edited;
                card->setItem(edited);
            },
            [this] { ++removals; }, optionsOf<PaymentSubjectOption>(subjects),
            optionsOf<PaymentSessionOption>(sessions));
        window.layout()->addWidget(card);
        resize(700, 500);
        window.show();
        settle(50);
        return card;
    }

    // The offers as the backend's maps read them.
    template<typename Option> static QList<Option> optionsOf(const QList<QJsonObject> &maps)
    {
        // Going through fromMap lets a test leave a key out or set it to null and see how the
        // option copes, as the second subject offer does.
        QList<Option> options;
        for (const QJsonObject &map : maps)
            options.append(Option::fromMap(map));
        return options;
    }

    static QList<PaymentItemType> allTypes()
    {
        return { PaymentItemType::session, PaymentItemType::monthlySubscription, PaymentItemType::materials,
            PaymentItemType::books, PaymentItemType::registration, PaymentItemType::other };
    }

    // Fields not set here keep the defaults of PaymentItem::empty(), so a test sets only what it
    // is about.
    static PaymentItem itemOf(double amount, PaymentItemType type = PaymentItemType::session)
    {
        PaymentItem item = PaymentItem::empty();
        item.id = "i1";
        item.amount = amount;
        item.itemType = type;
        return item;
    }

    QString field(const QString &name) const { return find<QLineEdit>(name)->text(); }

    SmartPaymentItemCard *card = nullptr;
    // The last item the card handed over, or the one it was opened with while nothing has been
    // edited.
    PaymentItem stored;
    int changes = 0;
    int removals = 0;
};

// The first offer is complete. The second has a teacher name but a null teacher id and no price,
// so it can be labelled like the first while giving the item no teacher and a price of 0.
const QList<QJsonObject> subjectOffers {
    { { "id", "m1" }, { "name", "رياضيات" }, { "teacher_id", "t1" }, { "teacher_name", "أ. سامي" },
        { "price", 75 } },
    { { "id", "p1" }, { "name", "فيزياء" }, { "teacher_id", QJsonValue::Null },
        { "teacher_name", "أ. هدى" } },
};

} // namespace

TEST_F(PaymentItemCardTest, TheAmountFieldOpensWithTheItemsAmountAndReadsWhatIsTyped)
{
    // A whole amount gets one decimal, 150 reading "150.0", while an amount of 0 opens as an empty
    // field.
    const struct
    {
        double amount;
        const char *shown;
    } opening[] = { { 150, "150.0" }, { 12.5, "12.5" }, { 0, "" } };
    for (const auto &c : opening) {
        SCOPED_TRACE(c.shown);
        show(itemOf(c.amount));
        EXPECT_EQ(field("itemAmount"), c.shown);
        // Deleting the card takes it out of the window, so the next show() leaves a single
        // itemAmount field to find.
        delete card;
    }

    // Text that is no number counts as 0 and a minus sign is kept. The order matters: the empty
    // text follows -10, so reading 0 proves that clearing the field was reported and the old
    // amount was not left standing.
    const struct
    {
        const char *typed;
        double amount;
    } typing[] = { { "abc", 0 }, { "42.25", 42.25 }, { "-10", -10 }, { "", 0 } };
    show(itemOf(150));
    for (const auto &c : typing) {
        SCOPED_TRACE(c.typed);
        type("itemAmount", c.typed);
        EXPECT_EQ(stored.amount, c.amount);
    }
    type("itemNotes", "ملاحظة");
    EXPECT_EQ(stored.description, std::optional<QString>("ملاحظة"));
    click("removeItemButton");
    EXPECT_EQ(removals, 1);
}

TEST_F(PaymentItemCardTest, TheSessionButtonsCountSessionsAndWriteTheirNotes)
{
    show(itemOf(0));
    auto *minus = find<QAbstractButton>("sessionMinus");
    EXPECT_FALSE(minus->isEnabled());
    EXPECT_EQ(find<QLabel>("sessionCount")->text(), "1");
    // No subject yet: the session price is 0.
    click("sessionPlus");
    // The count writes 2 x 0 into the field as "0.0". A card opened with an amount of 0 shows an
    // empty field instead.
    EXPECT_EQ(field("itemAmount"), "0.0");
    EXPECT_EQ(field("itemNotes"), "دفع 2 حصص مقدماً");
    EXPECT_EQ(stored.amount, 0);
    EXPECT_EQ(stored.description, std::optional<QString>("دفع 2 حصص مقدماً"));
    EXPECT_TRUE(minus->isEnabled());
    click("sessionPlus");
    EXPECT_EQ(field("itemNotes"), "دفع 3 حصص مقدماً");
    // Two clicks go from 3 to 2 to 1, where the button switches off. The further click below must
    // not take the count to 0.
    click(minus);
    click(minus);
    EXPECT_EQ(find<QLabel>("sessionCount")->text(), "1");
    EXPECT_FALSE(minus->isEnabled());
    click(minus);
    EXPECT_EQ(find<QLabel>("sessionCount")->text(), "1");

    // Notes the user wrote are left alone.
    type("itemNotes", "خصم أخوة");
    // The count goes from 1 to 2, the same step that wrote a generated note above, so only the
    // user's own text in the field can have stopped it.
    click("sessionPlus");
    EXPECT_EQ(field("itemNotes"), "خصم أخوة");
    EXPECT_EQ(stored.description, std::optional<QString>("خصم أخوة"));
}

TEST_F(PaymentItemCardTest, AChosenSubjectPricesTheSessionsAndOffersItsSessions)
{
    // The offers differ in what the list must handle: x1 has a status, x2 has none and reads as
    // "مجدولة", and x3 belongs to the other subject, so it must not appear once m1 is chosen.
    const QList<QJsonObject> sessions {
        { { "id", "x1" }, { "date", "2026-01-20T16:00:00" }, { "status", "مدفوعة" }, { "subject_id", "m1" } },
        { { "id", "x2" }, { "date", "2026-01-27T16:00:00" }, { "subject_id", "m1" } },
        { { "id", "x3" }, { "date", "2026-01-21T16:00:00" }, { "subject_id", "p1" } },
    };
    show(itemOf(0), allTypes(), subjectOffers, sessions);
    EXPECT_EQ(shown("itemSession"), nullptr);
    choose("itemSubject", "رياضيات - أ. سامي");
    EXPECT_EQ(field("itemAmount"), "75.0");
    EXPECT_EQ(stored.subjectId, std::optional<QString>("m1"));
    EXPECT_EQ(stored.subjectName, std::optional<QString>("رياضيات"));
    EXPECT_EQ(stored.teacherId, std::optional<QString>("t1"));
    // Two sessions at 75 make 150.
    click("sessionPlus");
    EXPECT_EQ(field("itemAmount"), "150.0");
    EXPECT_EQ(stored.amount, 150);

    auto *session = find<QComboBox>("itemSession");
    ASSERT_TRUE(session->isVisible());
    QStringList entries;
    for (int i = 0; i < session->count(); ++i)
        entries.append(session->itemText(i));
    EXPECT_EQ(entries, (QStringList { "بدون تحديد حصة", "حصة 20/01 (مدفوعة)", "حصة 27/01 (مجدولة)" }));
    choose("itemSession", "حصة 27/01 (مجدولة)");
    EXPECT_EQ(stored.relatedEntityId, std::optional<QString>("x2"));
    EXPECT_EQ(stored.relatedEntityType, std::optional<QString>("session"));
    // The first entry stands for no session, and choosing it takes the id back out of the item.
    choose("itemSession", "بدون تحديد حصة");
    EXPECT_EQ(stored.relatedEntityId, std::nullopt);

    // A subject without a teacher or a price.
    choose("itemSubject", "فيزياء - أ. هدى");
    // The null teacher id must replace the "t1" left by the subject before. A missing price counts
    // as 0, which gives "0.0" whatever the session count is.
    EXPECT_EQ(stored.teacherId, std::nullopt);
    EXPECT_EQ(field("itemAmount"), "0.0");
}

TEST_F(PaymentItemCardTest, ATypeChangeClearsWhatBelongedToTheOldType)
{
    // The fields a type change clears are all filled here, so each null found afterwards is a real
    // clearing and not a default.
    PaymentItem item = itemOf(150);
    item.subjectId = "m1";
    item.subjectName = "رياضيات";
    item.teacherId = "t1";
    item.relatedEntityId = "x1";
    item.relatedEntityType = "session";
    item.coverageDate = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
    item.description = "دفعة";
    show(item, allTypes(), subjectOffers);
    choose("itemType", "📖 كتب");

    EXPECT_EQ(stored.itemType, PaymentItemType::books);
    EXPECT_EQ(field("itemAmount"), "");
    EXPECT_EQ(field("itemNotes"), "");
    EXPECT_EQ(stored.amount, 0);
    // The description becomes an empty text, not nullopt, unlike the ids and the month.
    EXPECT_EQ(stored.description, std::optional<QString>(""));
    EXPECT_EQ(stored.subjectId, std::nullopt);
    EXPECT_EQ(stored.teacherId, std::nullopt);
    EXPECT_EQ(stored.relatedEntityId, std::nullopt);
    EXPECT_EQ(stored.coverageDate, std::nullopt);
    // The subject's name and the entity type outlive the change. Only the ids tell whether a
    // subject or an entity is still set.
    EXPECT_EQ(stored.subjectName, std::optional<QString>("رياضيات"));
    EXPECT_EQ(stored.relatedEntityType, std::optional<QString>("session"));

    // The book context starts empty and names the book.
    EXPECT_EQ(field("itemBookName"), "");
    type("itemBookName", "كتاب الامتحان");
    // The typed book name itself is stored as the related id, and "book" replaces the "session"
    // left over from the old type.
    EXPECT_EQ(stored.relatedEntityId, std::optional<QString>("كتاب الامتحان"));
    EXPECT_EQ(stored.relatedEntityType, std::optional<QString>("book"));

    // The session count starts again at one.
    choose("itemType", "📝 حصة");
    EXPECT_EQ(find<QLabel>("sessionCount")->text(), "1");
    choose("itemType", "📄 ملزمات");
    EXPECT_EQ(shown("sessionContext"), nullptr);
    EXPECT_EQ(shown("itemBookName"), nullptr);
}

TEST_F(PaymentItemCardTest, TheMonthChoiceRunsFromLastMonthToThreeMonthsAhead)
{
    // The clock is set before the card is built because the month list is worked out from it.
    // January makes last month fall in the previous year: December 2025 to April 2026 gives five
    // entries.
    clock->setNow(QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
    show(itemOf(0, PaymentItemType::monthlySubscription), allTypes(), subjectOffers);
    auto *month = find<QComboBox>("itemMonth");
    QStringList entries;
    for (int i = 0; i < month->count(); ++i)
        entries.append(month->itemText(i));
    EXPECT_EQ(
        entries, (QStringList { "ديسمبر 2025", "يناير 2026", "فبراير 2026", "مارس 2026", "أبريل 2026" }));
    // Each month is stored as midnight on its first day, whatever the day of the clock.
    EXPECT_EQ(month->itemData(0).toDateTime(), QDateTime(QDate(2025, 12, 1), QTime(0, 0)));
    EXPECT_EQ(month->itemData(4).toDateTime(), QDateTime(QDate(2026, 4, 1), QTime(0, 0)));

    choose("itemMonth", "فبراير 2026");
    EXPECT_EQ(stored.coverageDate, std::optional(QDateTime(QDate(2026, 2, 1), QTime(0, 0))));
    EXPECT_EQ(stored.relatedEntityType, std::optional<QString>("month_subscription"));
    type("itemAmount", "400");
    // The subject costs 75, yet the typed 400 must stay: in a monthly subscription a chosen
    // subject sets no price, and it leaves the month alone too.
    choose("itemMonthSubject", "رياضيات");
    EXPECT_EQ(stored.subjectId, std::optional<QString>("m1"));
    EXPECT_EQ(stored.teacherId, std::optional<QString>("t1"));
    EXPECT_EQ(stored.amount, 400);
    EXPECT_EQ(stored.coverageDate, std::optional(QDateTime(QDate(2026, 2, 1), QTime(0, 0))));
}
