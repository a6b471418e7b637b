/*
 * Feeds scanned codes to the fast check-in holder and follows the states it emits. A handled scan
 * goes through processing to a result or an error, and the tests compare that outcome with the
 * attendance rows, the charges and the requests it left behind. They cover the debt message,
 * repeated scans, group membership online and without the backend, and the group list that arrives
 * beside the scans. The fixture records each emitted state, and its scan helper relies on that
 * record to know when a scan is over.
 */
#include "features/attendance/bloc/fast_barcode_bloc.h"

#include "features/attendance/bloc/attendance_bloc_fixture.h"
#include "features/payments/data/payments_local_source.h"

namespace {

class FastBarcodeBlocTest : public AttendanceHoldersTest
{
protected:
    // Starts online with two groups, one charging 50 a session, and three students. Mona's wallet
    // is below zero, so she owes 75 even where the balance summary says nothing is due.
    FastBarcodeBlocTest()
    {
        Student ali = student("s1", "Ali");
        Student mona = student("s2", "Mona");
        mona.walletBalance = -75;
        Student omar = student("s3", "Omar");
        setRoster({ ali, mona, omar });
        Group perSession = group("g1", "Math A");
        perSession.paymentMethod = "per_session";
        perSession.monthlyFee = 50;
        setGroups({ perSession, group("g2", "Math B") });
        // Answers with one row in an array. A student without an entry in balances gets a balance
        // of 0, so tests not about debt need no set-up.
        fake.registerProcedure("get_student_balance_summary", [this](const FakeCall &call) -> FakeReply {
            return QJsonArray { balances.value(
                call.params.value("p_student_id").toString(), QJsonObject { { "balance", 0 } }) };
        });
        QObject::connect(&bloc, &StateHolderBase::stateChanged, [this] { states.append(bloc.state()); });
        TestEnvironment::setOnline(true);
    }

    // Compares the number of states before and right after adding the event. This works because a
    // handled scan emits its processing state before add returns.
    void scan(const QString &code, std::optional<QString> groupId = std::nullopt)
    {
        const qsizetype before = states.size();
        bloc.add(ScanBarcode { code, groupId, at(15, 16) });
        // A handled scan ends in a result or an error; an ignored one emits nothing at once.
        if (states.size() > before) {
            ASSERT_TRUE(waitUntil([&] { return !states.last().as<FastBarcodeProcessing>(); }));
        }
    }

    // Empty unless the very last state is an error, so an error followed by a later result is not
    // reported.
    QString lastError() const
    {
        const FastBarcodeError *error = states.isEmpty() ? nullptr : states.last().as<FastBarcodeError>();
        return error ? error->message : QString();
    }

    // Points into the recorded list, so use it before the next scan adds a state.
    const FastBarcodeResult *lastResult() const
    {
        return states.isEmpty() ? nullptr : states.last().as<FastBarcodeResult>();
    }

    QMap<QString, QJsonObject> balances;
    FastBarcodeBloc bloc { repository, groups, payments, students };
    QList<FastBarcodeState> states;
};

} // namespace

TEST_F(FastBarcodeBlocTest, TheMessageSaysWhetherTheStudentOwesMoney)
{
    // 150.4 is shown as 150. A balance below zero is credit, so s3 counts as fully paid; s2 owes
    // through the wallet although this summary is 0.
    balances["s1"] = QJsonObject { { "total_due", 300 }, { "total_paid", 149.6 }, { "balance", 150.4 } };
    balances["s2"] = QJsonObject { { "balance", 0 } };
    balances["s3"] = QJsonObject { { "balance", -10 } };
    const struct
    {
        const char *code;
        const char *message;
        bool isPaid;
    } cases[] = {
        { "STD-s1", "⚠️ تم تسجيل الحضور - الطالب مديون بمبلغ (150 ج.م)",
            false },
        { "s2", "⚠️ تم تسجيل الحضور - الطالب مديون بمبلغ (75 ج.م)",
            false },
        { "STD-s3", "✅ تم تسجيل الحضور - الطالب مسدد بالكامل", true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        scan(c.code);
        ASSERT_NE(lastResult(), nullptr) << lastError().toStdString();
        // The codes mix the student code and the plain id, since both find a student.
        EXPECT_EQ(lastResult()->message, c.message);
        EXPECT_EQ(lastResult()->isPaid, c.isPaid);
        EXPECT_EQ(lastResult()->scannedAt, clock->now());
    }
    EXPECT_EQ(fake.table("attendance").count(), 3);
    EXPECT_EQ(fake.table("attendance").find("student_id", "s1")->value("status"), "present");
}

TEST_F(FastBarcodeBlocTest, BlankOrUnknownCodesCheckNobodyIn)
{
    scan("   ");
    // Blanks are dropped before any state is emitted, so not even processing appears.
    EXPECT_TRUE(states.isEmpty());

    scan(" XYZ ");
    ASSERT_EQ(states.size(), 2);
    // The code is trimmed first: " XYZ " is looked up, and named in the error, as "XYZ".
    EXPECT_EQ(states[0].as<FastBarcodeProcessing>()->barcode, "XYZ");
    EXPECT_EQ(lastError(), "الطالب غير موجود ككود أو غير مسجل في نظام المعلم: XYZ");
    EXPECT_TRUE(localRows().isEmpty());
}

TEST_F(FastBarcodeBlocTest, AStudentIsCheckedInOnceADay)
{
    scan("STD-s1");
    ASSERT_NE(lastResult(), nullptr);
    const qsizetype afterFirst = states.size();

    for (qint64 ms : { 0, 1'000, 2'999 }) {
        // Sets the time from a fixed start rather than adding up the steps, which would reach
        // 3,999 ms and leave the three-second window.
        clock->setNow(QDateTime(QDate(2026, 1, 15), QTime(10, 0)).addMSecs(ms));
        scan("STD-s1");
    }
    EXPECT_EQ(states.size(), afterFirst) << "a repeat within 3 seconds is ignored";

    // Ten minutes on, the repeat is no longer ignored, and the check for a record on the same day
    // answers it with an error.
    clock->advance(10 * 60'000);
    scan("STD-s1");
    EXPECT_EQ(lastError(), "⚠️ تم تسجيل حضور الطالب (Ali) اليوم بالفعل");
    scan("s1");
    EXPECT_EQ(lastError(), "⚠️ تم تسجيل حضور الطالب (Ali) اليوم بالفعل")
        << "another code of the same student";
    EXPECT_EQ(localRows().size(), 1);
    EXPECT_EQ(fake.table("attendance").count(), 1);
}

TEST_F(FastBarcodeBlocTest, TwoCodesOfOneStudentArrivingTogetherCheckInOnce)
{
    addBackendMember("g2", "s1");
    // Added directly instead of through scan(), which would wait for the first to finish. The
    // codes differ, so a check for a repeated code cannot catch the second one.
    bloc.add(ScanBarcode { "STD-s1", QString("g2"), at(15, 16) });
    bloc.add(ScanBarcode { "s1", QString("g2"), at(15, 16) });
    ASSERT_TRUE(waitUntil([&] {
        int outcomes = 0;
        for (const FastBarcodeState &state : states)
            outcomes += state.as<FastBarcodeResult>() || state.as<FastBarcodeError>();
        // Both scans must have ended, in whatever mix of results and errors, before the rows are
        // counted.
        return outcomes == 2;
    }));
    ASSERT_TRUE(FakeBackendClient::waitForAnswers());
    EXPECT_EQ(localRows().size(), 1);
}

TEST_F(FastBarcodeBlocTest, OnlyMembersOfTheChosenGroupAreLetIn)
{
    addBackendMember("g2", "s2", "withdrawn");
    scan("STD-s1", "g2");
    EXPECT_EQ(lastError(), "⚠️ الطالب (Ali) غير مقيد في هذه المجموعة!")
        << "no membership row anywhere";
    scan("STD-s2", "g2");
    EXPECT_EQ(lastError(), "⚠️ الطالب (Mona) غير مقيد في هذه المجموعة!")
        << "a withdrawn membership";

    addBackendMember("g2", "s3");
    scan("STD-s3", "g2");
    EXPECT_NE(lastResult(), nullptr) << lastError().toStdString();
    // A single row, belonging to s3, also shows that the two refused scans stored nothing.
    EXPECT_TRUE(localRows().size() == 1 && localRows().first().studentId == "s3");
}

TEST_F(FastBarcodeBlocTest, WithoutTheBackendTheKnownMembershipsDecide)
{
    addLocalMember("g2", "s1");
    // The machine counts as online but the membership read fails, so the local table decides: s1
    // is known there and s2 is not.
    fake.failRoute("GET", "/rest/v1/student_group_enrollments", 503);

    scan("STD-s1", "g2");
    EXPECT_NE(lastResult(), nullptr) << lastError().toStdString();
    scan("STD-s2", "g2");
    EXPECT_EQ(lastError(), "⚠️ الطالب (Mona) غير مقيد في هذه المجموعة!");
}

TEST_F(FastBarcodeBlocTest, APerSessionGroupLeavesAPendingChargeAndNoInvoice)
{
    addBackendMember("g1", "s1");
    addBackendMember("g2", "s2");
    scan("STD-s1", "g1");
    ASSERT_NE(lastResult(), nullptr) << lastError().toStdString();
    scan("STD-s2", "g2");
    ASSERT_NE(lastResult(), nullptr) << lastError().toStdString();

    // Both students are checked in, so a single charge shows that it depends on the group's
    // payment method and not on the scan.
    const QList<Payment> charges = PaymentsLocalSource().getPayments();
    ASSERT_EQ(charges.size(), 1) << "a monthly group charges nothing";
    EXPECT_EQ(charges[0].studentId, "s1");
    EXPECT_EQ(charges[0].amount, 50);
    EXPECT_EQ(charges[0].paidAmount, 0);
    EXPECT_EQ(charges[0].status, PaymentStatus::pending);
    EXPECT_EQ(charges[0].month, "2026-01");
    EXPECT_EQ(charges[0].notes, QString("حصة (Math A) بتاريخ 2026-01-15"));
    EXPECT_TRUE(fake.requestsTo("POST", "/rest/v1/rpc/get_or_create_student_invoice").isEmpty());
    EXPECT_TRUE(fake.requestsTo("POST", "/rest/v1/rpc/add_payment_to_invoice").isEmpty());
    // A scan has a group but no timetable slot, so the group's id is saved as the session id.
    EXPECT_EQ(fake.table("attendance").find("student_id", "s1")->value("session_id"), "g1");
}

TEST_F(FastBarcodeBlocTest, TheDesksGroupsArriveWithoutStandingForAScanAndStayThroughLaterScans)
{
    EXPECT_TRUE(bloc.state().groups().loading);
    bloc.add(LoadDeskGroups {});
    ASSERT_TRUE(waitUntil([&] { return !bloc.state().groups().loading; }));
    // Loading the groups emits one state, and it must not be taken for the end of a scan: the
    // outcome number stays 0.
    ASSERT_EQ(states.size(), 1);
    QStringList names;
    for (const Group &group : bloc.state().groups().list)
        names << group.groupName;
    EXPECT_EQ(names, (QStringList { "Math A", "Math B" }));
    EXPECT_EQ(states.last().outcomeNumber(), 0u) << "no scan's outcome";
    EXPECT_NE(states.last().as<FastBarcodeInitial>(), nullptr);

    scan("STD-s1");
    ASSERT_NE(lastResult(), nullptr) << lastError().toStdString();
    // The number grows with each state of a scan: processing is 1 and the result is 2.
    EXPECT_EQ(states.last().outcomeNumber(), 2u) << "processing, then the result";
    EXPECT_EQ(states.last().groups().list.size(), 2);
}

TEST_F(FastBarcodeBlocTest, AMembershipIsReadAtThisCentreOnly)
{
    // The same group id at another centre does not let the student in here.
    fake.table("student_group_enrollments")
        .insert(QJsonObject { { "student_id", "s1" }, { "group_id", "g2" }, { "center_id", "c-other" },
            { "status", "active" }, { "enrollment_date", "2026-01-02" },
            { "created_at", "2026-01-02T09:00:00Z" }, { "updated_at", "2026-01-02T09:00:00Z" } });
    scan("STD-s1", "g2");
    EXPECT_EQ(lastError(), "⚠️ الطالب (Ali) غير مقيد في هذه المجموعة!");
    // Checks the requests as well as the outcome, because each membership read has to carry this
    // centre's id.
    for (const FakeRequest &request : fake.requestsTo("GET", "/rest/v1/student_group_enrollments"))
        EXPECT_EQ(request.param("center_id"), "eq.c1") << request.rawQuery.toStdString();

    // A student withdrawn once and enrolled again is a member.
    addBackendMember("g2", "s2", "withdrawn");
    addBackendMember("g2", "s2");
    scan("STD-s2", "g2");
    // Two rows now exist for s2 in g2. The active one lets the student in even though a withdrawn
    // one was added before it.
    EXPECT_NE(lastResult(), nullptr) << lastError().toStdString();
}
