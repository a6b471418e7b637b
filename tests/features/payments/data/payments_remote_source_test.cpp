/*
 * Checks the class that reads and writes a centre's payments, invoices, discounts, balances and
 * siblings on the backend, by running it against the fake backend that the base fixture fills and
 * signs in to. Tests seed tables or addBackendPayment rows, await one call on `remote`, then look
 * at the answer, the rows left in the tables, the calls recorded in `invoices`, or the console
 * lines. Failures are injected by route or by request, and failureOf hands back the exception for
 * inspection. Request counts mean something only after clearRequests, because seeding and sign-in
 * share the same backend.
 */
#include "features/payments/data/payments_remote_source.h"

#include "core/error/app_exceptions.h"
#include "core/supabase/transient_failure.h"
#include "features/payments/payments_fixture.h"
#include "platform/key_value_store.h"

namespace {

class PaymentsRemoteSourceTest : public PaymentsDataTest
{
protected:
    // A payment settled in full: amount and paidAmount are equal and the status is paid. It
    // carries neither monthYear nor paidDate, so addPayment books it in the clock's month unless
    // the test sets one of them.
    static Payment payment(const QString &id, double amount)
    {
        Payment p;
        p.id = id;
        p.studentId = "s1";
        p.amount = amount;
        p.paidAmount = amount;
        p.status = PaymentStatus::paid;
        p.method = PaymentMethod::vodafoneCash;
        return p;
    }

    // Constructed after the base fixture, so the owner is already signed in and the tables exist
    // by then.
    PaymentsRemoteSource remote;
};

} // namespace

TEST(PaymentsRemoteDiscount, TakesAShareTheWholeOrAnAmountWithinTheTotal)
{
    // All cases use a total of 250. Shares are rounded to whole pounds: 12.5 % of 250 is 31.25 and
    // gives 31. Results stay between 0 and the total, so 150 % and a fixed 300 both stop at 250,
    // and negative values give 0. "sibling" counts as a share (50 gives 125), "full_exemption"
    // ignores its value, and "loyalty" is taken as an amount, like "fixed", which keeps its
    // fraction (80.5).
    const struct
    {
        const char *type;
        double value;
        double expected;
    } cases[] = {
        { "percentage", 12.5, 31 },
        { "percentage", 150, 250 },
        { "percentage", -10, 0 },
        { "sibling", 50, 125 },
        { "fixed", 300, 250 },
        { "fixed", -20, 0 },
        { "fixed", 80.5, 80.5 },
        { "full_exemption", 7, 250 },
        { "loyalty", 80, 80 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.type).arg(c.value).toStdString());
        EXPECT_EQ(PaymentsRemoteSource::_discountAmount(c.type, 250, c.value), c.expected);
    }
}

TEST_F(PaymentsRemoteSourceTest, WritesAndRemovesADiscountOnTheCentresInvoice)
{
    // Same student, month and year at two centres, which makes two separate invoices; only the
    // first belongs to the centre signed in to.
    const QString invoice = invoices.invoiceFor("s1", 1, 2026, centerId);
    const QString otherCentres = invoices.invoiceFor("s1", 1, 2026, "c2");

    // With no reason given, the discount's type is what ends up in the notes.
    await(remote.applyDiscountToInvoice("percentage", invoice, std::nullopt, 12.5));
    EXPECT_EQ(fake.table("student_invoices").find("id", invoice)->value("discount_amount").toDouble(), 31);
    EXPECT_EQ(fake.table("student_invoices").find("id", invoice)->value("notes").toString(), "percentage");
    EXPECT_TRUE(console.contains("✅ [Discount] Applied 31.0 جنيه on invoice " + invoice));

    // A second discount replaces the first one, and a given reason takes the place of the type in
    // the notes.
    await(remote.applyDiscountToInvoice("fixed", invoice, QString("أخوة"), 40));
    EXPECT_EQ(fake.table("student_invoices").find("id", invoice)->value("notes").toString(), "أخوة");

    // Removal clears the notes to null as well as setting the amount to 0, so no reason outlives
    // its discount.
    await(remote.removeDiscountFromInvoice(invoice));
    EXPECT_EQ(fake.table("student_invoices").find("id", invoice)->value("discount_amount").toDouble(), 0);
    EXPECT_TRUE(fake.table("student_invoices").find("id", invoice)->value("notes").isNull());

    // The call has to fail, not pass quietly with no row changed; the amount is then read back to
    // show that the other invoice kept its 0.
    EXPECT_TRUE(failureOf(remote.applyDiscountToInvoice("fixed", otherCentres, std::nullopt, 40)))
        << "another centre's invoice is out of reach";
    EXPECT_EQ(
        fake.table("student_invoices").find("id", otherCentres)->value("discount_amount").toDouble(), 0);
}

TEST_F(PaymentsRemoteSourceTest, GivesTheInvoiceMapWithItsListAndItsDiscount)
{
    const QString invoice = invoices.invoiceFor("s1", 1, 2026, centerId);
    // Written straight into the table, because the procedure's answer carries no discount: the map
    // has to combine that answer with a read of the invoice row.
    fake.table("student_invoices")
        .update("id", invoice, QJsonObject { { "discount_amount", 40 }, { "notes", "أخوة" } });

    QJsonObject map = await(remote.getOrCreateStudentInvoice(1, "s1", 2026));
    EXPECT_EQ(map.value("invoice_id").toString(), invoice);
    // The fixture leaves "items" out of the answer while invoiceItems is empty, so the empty array
    // here is filled in by the remote source.
    EXPECT_EQ(map.value("items"), QJsonArray()) << "no items is an empty list, never a missing key";
    EXPECT_EQ(map.value("discount_amount").toDouble(), 40);
    EXPECT_EQ(map.value("notes").toString(), "أخوة");
    EXPECT_TRUE(console.contains("      ⚠️ لا توجد مواد مسجل بها!"));
    // The arguments go month, student, year, while the centre is not passed at all and comes from
    // the session.
    EXPECT_EQ(invoices.invoiceCalls.last(),
        (QJsonObject {
            { "p_student_id", "s1" }, { "p_center_id", centerId }, { "p_month", 1 }, { "p_year", 2026 } }));

    invoiceItems = QJsonArray { QJsonObject {
        { "group_name", "أ" }, { "course_name", "رياضيات" }, { "amount", 200 } } };
    // Only the read of the invoice row fails from here on; the procedure still answers. The map
    // must keep its items and fall back to a discount of 0 and null notes instead of failing as a
    // whole.
    fake.failRoute("GET", "/rest/v1/student_invoices", 500);
    map = await(remote.getOrCreateStudentInvoice(1, "s1", 2026));
    EXPECT_EQ(map.value("items").toArray().size(), 1);
    EXPECT_EQ(map.value("discount_amount"), QJsonValue(0.0)) << "an unreadable invoice row";
    EXPECT_TRUE(map.value("notes").isNull());
    EXPECT_TRUE(map.contains("notes"));
}

TEST_F(PaymentsRemoteSourceTest, BooksAPaymentOnTheInvoiceOfItsOwnMonthUnderItsOwnId)
{
    // April differs from the months named by the first two cases, so a fallback to the clock
    // cannot pass for either of them.
    clock->setNow(at(2026, 4, 10));
    // The notice finds its receiver through the student's parent_id and then the parent's user_id,
    // so both rows are needed.
    fake.table("parents").insert(QJsonObject { { "id", "p1" }, { "user_id", "parent-user" } });
    fake.table("students")
        .insert(QJsonObject { { "id", "s1" }, { "full_name", "منى" }, { "parent_id", "p1" } });

    // The month key wins over the paid date: the first case was paid on 9 April but is booked in
    // month 3. Without a key the paid date decides, and without either the clock does. "2026-13"
    // is treated as no key, which gives 4.
    const struct
    {
        const char *name;
        std::optional<QString> monthYear;
        std::optional<QDateTime> paidDate;
        int month;
    } cases[] = {
        { "its month key", "2026-03", at(2026, 4, 9), 3 },
        { "its paid date", std::nullopt, at(2026, 2, 27), 2 },
        { "neither: this month", std::nullopt, std::nullopt, 4 },
        { "a key that is no month", "2026-13", std::nullopt, 4 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Payment sent = payment("local-1", 300);
        sent.monthYear = c.monthYear;
        sent.paidDate = c.paidDate;
        const Payment booked = await(remote.addPayment(sent));
        EXPECT_EQ(booked.id, "local-1") << "never the invoice's id";
        EXPECT_EQ(booked.status, PaymentStatus::paid);
        // Each round adds its calls at the end of the recorded lists, so last() is the call of
        // this round.
        EXPECT_EQ(invoices.invoiceCalls.last().value("p_month").toInt(), c.month);
        EXPECT_EQ(invoices.addCalls.last().value("p_invoice_id").toString(),
            invoices.invoiceFor("s1", c.month, 2026, centerId));
        EXPECT_EQ(invoices.addCalls.last().value("p_method").toString(), "vodafoneCash");
    }
    // Read after the loop, so this is the notice of the last round; its amount is written with one
    // decimal, 300 as "300.0".
    const QJsonObject notice = fake.table("notifications").rowList().last();
    EXPECT_EQ(notice.value("user_id").toString(), "parent-user");
    EXPECT_EQ(notice.value("body").toString(), "تم تسجيل دفعة بقيمة 300.0 جنيه بنجاح");
    EXPECT_EQ(notice.value("sender_id").toString(), ownerId);
}

TEST_F(PaymentsRemoteSourceTest, BooksTheMoneyReceivedNotTheAmountDue)
{
    // The two amounts differ on purpose: 500 is due and 300 was received, and 300 is what must
    // reach the invoice.
    Payment partial = payment("local-1", 500);
    partial.paidAmount = 300;
    partial.status = PaymentStatus::partial;
    await(remote.addPayment(partial));
    EXPECT_EQ(invoices.addCalls.last().value("p_amount").toDouble(), 300);

    fake.failRoute("POST", "/rest/v1/notifications", 500);
    await(remote.addPayment(payment("local-2", 100)));
    EXPECT_EQ(invoices.addCalls.size(), 2) << "a failed notice does not fail the payment";
}

TEST_F(PaymentsRemoteSourceTest, ListsTheCentresPaymentsNewestFirstWithTheStudentsNames)
{
    fake.table("students").insert(QJsonObject { { "id", "s1" }, { "full_name", "منى" } });
    fake.table("students").insert(QJsonObject { { "id", "s2" }, { "full_name", "عمر" } });
    const QString older = addBackendPayment("s1", 100, at(2026, 1, 10));
    const QString newer = addBackendPayment("s2", 200, at(2026, 1, 12));
    // The newest payment of all, but of centre "c2": if the centre filter were lost it would head
    // the list.
    addBackendPayment("s3", 999, at(2026, 1, 13), 1, "c2");
    // An invoice without a student_id. Its payment must still be listed, with an empty student id,
    // and it sorts between the other two because it was paid on 11 January.
    const QString orphanInvoice = "inv-none";
    fake.table("student_invoices")
        .insert(QJsonObject {
            { "id", orphanInvoice }, { "center_id", centerId }, { "month", 1 }, { "year", 2026 } });
    const QString orphan = fake.table("invoice_payments")
                               .insert(QJsonObject { { "invoice_id", orphanInvoice }, { "amount", 50 },
                                   { "paid_at", "2026-01-11T10:00:00Z" } })
                               .value("id")
                               .toString();

    QList<Payment> payments = await(remote.getPayments());
    EXPECT_EQ(idsOf(payments), (QStringList { newer, orphan, older }));
    EXPECT_EQ(payments[0].studentName, "عمر");
    EXPECT_EQ(payments[0].month, "يناير");
    EXPECT_EQ(payments[0].monthYear, "2026-01");
    EXPECT_EQ(payments[1].studentId, "");
    EXPECT_EQ(payments[2].studentName, "منى");

    // Payments without their names would blank the names this machine has: the read fails.
    fake.failRoute("GET", "/rest/v1/students", 500);
    EXPECT_TRUE(failureOf(remote.getPayments()));
    EXPECT_EQ(console.linesStartingWith("❌ [PaymentsRemote] Error: ").size(), 1);
}

// A real gateway refuses an address of thousands of ids (414): the names go in pieces, and one
// piece that fails fails the read.
TEST_F(PaymentsRemoteSourceTest, ReadsTheNamesOfManyPayersInPiecesAndFailsWithAFailedPiece)
{
    // Each id below has 36 characters, so 250 of them make at least 9000, above the 8192 allowed
    // here. Asking for all names in one request would therefore be refused.
    fake.failWhere([](const FakeRequest &request) { return request.rawQuery.size() > 8 * 1024; }, 414);
    QHash<QString, QString> names;
    for (int i = 0; i < 250; ++i) {
        const QString id = QStringLiteral("5f0c1d2e-3a4b-4c5d-8e9f-%1").arg(i, 12, 10, QLatin1Char('0'));
        names.insert(id, QStringLiteral("طالب %1").arg(i));
        fake.table("students").insert(QJsonObject { { "id", id }, { "full_name", names[id] } });
        // The remainder keeps the day between 1 and 28; i = 249, for example, gives 26 January.
        addBackendPayment(id, 100, at(2026, 1, 1 + i % 28));
    }
    // Leaves only the requests of getPayments to be counted: 250 ids in pieces of 100, 100 and 50
    // make 3.
    fake.clearRequests();

    const QList<Payment> payments = await(remote.getPayments());
    ASSERT_EQ(payments.size(), 250);
    for (const Payment &payment : payments)
        EXPECT_EQ(payment.studentName, names.value(payment.studentId)) << payment.studentId.toStdString();
    EXPECT_EQ(fake.requestsTo("GET", "/rest/v1/students").size(), 3) << "pieces of at most 100 ids";

    // Any id will do: only the piece that asks for it fails, and the others are still answered.
    const QString inOnePiece = names.keys().first();
    fake.failWhere(
        [&](const FakeRequest &request) {
            return request.path == "/rest/v1/students" && request.param("id").contains(inOnePiece);
        },
        500);
    EXPECT_TRUE(failureOf(remote.getPayments()));
}

TEST_F(PaymentsRemoteSourceTest, WithoutACentreReadsNothing)
{
    // The centre could come from the signed-in user or from the stored selection, so both are
    // emptied.
    await(SupabaseClientManager::auth().signOut());
    KeyValueStore::instance().setString("selected_center_id", "");
    fake.clearRequests();

    // Listing payments throws without a centre, whereas the balance is nullopt and the sibling
    // info says there are none. The centre is checked before anything is sent, hence no data
    // requests.
    const std::exception_ptr failure = failureOf(remote.getPayments());
    ASSERT_TRUE(failure);
    EXPECT_EQ(errorText(failure), "Center ID not found");
    EXPECT_EQ(await(remote.getStudentBalance("s1")), std::nullopt);
    EXPECT_EQ(await(remote.getSiblingInfo("s1")),
        (QJsonObject { { "has_siblings", false }, { "sibling_count", 0 } }));
    EXPECT_EQ(dataRequests(), 0);
}

TEST_F(PaymentsRemoteSourceTest, FindsSiblingsAmongTheCentresAcceptedStudentsWithTheSamePhone)
{
    // Only s2 is a sibling of s1: s3 shares the phone but is pending, and s4 has another phone. s1
    // itself must not be counted.
    const struct
    {
        const char *id;
        const char *phone;
        const char *status;
    } students[] = { { "s1", "0100", "accepted" }, { "s2", "0100", "accepted" }, { "s3", "0100", "pending" },
        { "s4", "0199", "accepted" }, { "s5", "  ", "accepted" } };
    for (const auto &s : students) {
        fake.table("students")
            .insert(QJsonObject {
                { "id", s.id }, { "full_name", QString("طالب ") + s.id }, { "phone", s.phone } });
        fake.table("student_enrollments")
            .insert(
                QJsonObject { { "student_id", s.id }, { "center_id", centerId }, { "status", s.status } });
    }
    const QJsonObject info = await(remote.getSiblingInfo("s1"));
    EXPECT_EQ(info.value("has_siblings"), true);
    EXPECT_EQ(info.value("sibling_count").toInt(), 1);
    EXPECT_EQ(info.value("siblings").toArray(),
        (QJsonArray { QJsonObject { { "id", "s2" }, { "name", "طالب s2" } } }));
    EXPECT_EQ(info.value("student_name").toString(), "طالب s1");

    EXPECT_EQ(await(remote.getSiblingInfo("s5")),
        (QJsonObject { { "has_siblings", false }, { "sibling_count", 0 } }))
        << "a phone of blanks has no siblings";
}

TEST_F(PaymentsRemoteSourceTest, ReadsTheBalanceAsRealsAndSaysWhetherAnUpdateFoundItsPayment)
{
    // The answer mixes a number sent as text with a plain one and leaves out "balance". Text is
    // converted to a real, and the absent balance becomes 0 instead of being worked out as 450 -
    // 200.
    fake.registerProcedure("get_student_balance_summary", [](const FakeCall &call) -> FakeReply {
        EXPECT_EQ(call.params.value("p_center_id").toString(), centerId);
        return QJsonObject { { "total_due", "450" }, { "total_paid", 200 } };
    });
    EXPECT_EQ(await(remote.getStudentBalance("s1")),
        (QJsonObject { { "total_due", 450.0 }, { "total_paid", 200.0 }, { "balance", 0.0 } }));

    const QString id = addBackendPayment("s1", 100, at(2026, 1, 10));
    Payment changed = payment(id, 150);
    changed.notes = "دفعة معدلة";
    EXPECT_TRUE(await(remote.updatePayment(changed)));
    EXPECT_EQ(fake.table("invoice_payments").find("id", id)->value("amount").toDouble(), 150);
    EXPECT_EQ(
        fake.table("invoice_payments").find("id", id)->value("payment_method").toString(), "vodafoneCash");
    // An id without a row gives false, not an exception, so callers must look at the result to
    // know whether anything was updated.
    EXPECT_FALSE(await(remote.updatePayment(payment("never-sent", 150))));

    // Deleting goes through this procedure. A 503 must come out still recognisable as transient,
    // after being logged once.
    fake.failRoute("POST", "/rest/v1/rpc/undo_payment_from_invoice", 503);
    const std::exception_ptr failure = failureOf(remote.deletePayment(id));
    EXPECT_TRUE(isTransientFailure(failure)) << "a failure keeps its kind";
    EXPECT_EQ(console.linesStartingWith("❌ [PaymentsRemote] Delete Error: ").size(), 1);
}
