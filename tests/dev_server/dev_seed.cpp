/*
 * Fills an in-memory FakeBackend with a small tutoring centre: tables, relations, sign-in
 * accounts, rows, and the procedures and functions a client calls on it. One pass of Seeder::run
 * does this and returns the accounts that can sign in. Rows refer to each other through fixed ids
 * such as "st-1" or "g-math-a", or through the ids that createUser returns, so accounts come
 * before the rows that name them and groups before their students. The procedures keep a reference
 * to the backend and search its tables when they are called, which is why they answer for rows
 * added later and why the backend must outlive them. Two further functions adjust a backend for
 * particular fee cases.
 */
#include "dev_server/dev_seed.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/constants/app_config.h"
#include "core/utils/form_validators.h"
#include "core/utils/wire_formats.h"
#include "shared/models/month_names.h"
#include "support/fake_attendance.h"
#include "support/fake_backend.h"
#include "support/fake_invoices.h"
#include "support/fake_notifications.h"
#include "support/fake_students_roster.h"
#include "support/fake_support.h"

namespace {

// One password is shared by the accounts that centreOwner and staffMember make, and run() hands it
// back beside each login. Accounts made through create_staff_user take the password sent in the
// request instead.
const QString kPassword = QStringLiteral("kestrova123");

// The approved centre, which holds the seeded teaching, money and library rows. Several procedures
// compare p_center_id with this constant and give any other centre an empty answer or an error, so
// a second centre with data would need those tests changed too. As a namespace constant it can be
// used inside the lambdas without being captured.
const QString kCenter = QStringLiteral("c0000000-0000-4000-8000-000000000001");
// The centre awaiting approval. It gets a centers row and an owner but no courses, students or
// invoices.
const QString kPendingCenter = QStringLiteral("c0000000-0000-4000-8000-000000000002");

// Every table the program reads or writes by name: a request to a table the fake never made is
// refused, as a real gateway refuses an unknown table.
const char *const kTables[] = {
    "users",
    "centers",
    "center_settings",
    "teachers",
    "teacher_enrollments",
    "teacher_courses",
    "students",
    "student_enrollments",
    "student_courses",
    "student_group_enrollments",
    "courses",
    "course_prices",
    "course_prices_view",
    "groups",
    "schedules",
    "classrooms",
    "rooms",
    "attendance",
    "attendance_sessions",
    "student_billing_status",
    "student_invoices",
    "invoice_payments",
    "expenses",
    "audit_logs",
    "notifications",
    "device_tokens",
    "support_tickets",
    "support_messages",
    "library_books",
    "app_versions",
    "subjects",
    "payments",
    "lessons",
};

// The relations the program embeds ("centers:center_id(name)", "courses(name)", ...).
const char *const kForeignKeys[][3] = {
    { "student_enrollments", "center_id", "centers" },
    { "student_enrollments", "student_id", "students" },
    { "student_courses", "student_id", "students" },
    { "student_courses", "course_id", "courses" },
    { "teacher_courses", "course_id", "courses" },
    { "student_group_enrollments", "student_id", "students" },
    { "student_group_enrollments", "group_id", "groups" },
    { "teacher_enrollments", "center_id", "centers" },
    { "teacher_enrollments", "teacher_id", "teachers" },
    { "groups", "course_id", "courses" },
    { "groups", "teacher_id", "teachers" },
    { "teachers", "user_id", "users" },
    { "schedules", "course_id", "courses" },
    { "schedules", "teacher_id", "teachers" },
    { "schedules", "classroom_id", "classrooms" },
    { "schedules", "group_id", "groups" },
    { "invoice_payments", "invoice_id", "student_invoices" },
};

// What get_my_permissions answers for each role the centre's people hold.
QJsonArray permissionsOf(const QString &role)
{
    if (role == u"owner" || role == u"manager")
        return { "all" };
    if (role == u"teacher")
        return { "students.view", "groups.view", "attendance.view", "attendance.take" };
    if (role == u"accountant")
        return { "students.view", "payments.view", "payments.add", "reports.view" };
    if (role == u"coordinator")
        return { "students.view", "groups.view", "attendance.view", "attendance.take", "payments.add" };
    if (role == u"center_staff")
        return { "students.view", "students.add", "students.edit", "payments.view", "payments.add",
            "attendance.view", "attendance.take", "schedule.view" };
    // The fallback for a role that no branch above names. "reception", the role given to the
    // seeded reception account, ends here, and so would a misspelt role: it gets this list, not an
    // empty one. A caller with no role at all is stopped earlier, in get_my_permissions.
    return { "students.view", "students.add", "students.edit", "groups.view", "attendance.view",
        "attendance.take" };
}

// The stamp is worked out at the moment of the call, so the seeded data is dated relative to the
// start of the server and does not move while it runs. Zero gives the present instant, not
// midnight.
QString isoDaysAgo(int days)
{
    return WireFormats::isoDateTime(QDateTime::currentDateTimeUtc().addDays(-days));
}

// A month's invoice as the invoice screen reads it: its total as one line, what was paid on it, and
// what remains.
QJsonObject invoiceAnswer(FakeBackend &backend, const QJsonObject &invoice)
{
    // Everything but the total and the discount is worked out from the payment rows on each call,
    // so a payment booked or undone shows in the next answer. The status stored on the invoice row
    // is not used here.
    const QJsonValue id = invoice.value("id");
    const double total = invoice.value("total_amount").toDouble();
    QJsonArray payments;
    double paid = 0;
    for (const QJsonObject &payment : backend.table("invoice_payments").findAll("invoice_id", id)) {
        payments.append(QJsonObject { { "id", payment.value("id") }, { "amount", payment.value("amount") },
            { "method", payment.value("payment_method") }, { "paid_at", payment.value("paid_at") } });
        paid += payment.value("amount").toDouble();
    }
    // Rows from seedMoney have no discount_amount; a missing value reads as 0, so nothing is taken
    // off. The seeded invoice of 600 with 350.5 paid leaves 249.5.
    const double remaining = total - invoice.value("discount_amount").toDouble() - paid;
    QJsonArray items;
    // An invoice that was only just created has a total of 0 and therefore gets an empty list of
    // lines, not one line of zero.
    if (total > 0)
        items.append(QJsonObject { { "course_name", "رسوم الشهر" }, { "amount", total } });
    // The test for "nothing paid" comes first on purpose of order: a new invoice with total 0 also
    // has 0 remaining, and with the tests swapped it would be reported as "paid" instead of
    // "pending". With 350.5 paid of 600 both first tests fail and the answer is "partial".
    return QJsonObject { { "invoice_id", id }, { "id", id }, { "total_amount", total },
        { "paid_amount", paid }, { "remaining", remaining },
        { "status",
            paid <= 0            ? "pending"
                : remaining <= 0 ? "paid"
                                 : "partial" },
        { "items", items }, { "payments", payments } };
}

// Holds nothing but a reference to the backend being filled. The object lives only as long as the
// call to run(), so the lambdas registered by its methods must never capture "this"; they capture
// a reference to the backend instead, and roleOf is static for the same reason.
class Seeder
{
public:
    explicit Seeder(FakeBackend &backend)
        : m_backend(backend)
    {
    }

    // The order matters in three places: tables and relations are declared first, each account is
    // created before the rows that carry its id, and seedTeaching runs before seedMoney so that
    // the invoices name students who already exist. The register methods may stand anywhere after
    // the tables are made, since their lambdas read rows only when called.
    QList<DevAccount> run()
    {
        // The returned table is dropped because the call itself is what matters: asking for a
        // table by name makes it. Tables that get no seed rows, such as device_tokens, would
        // otherwise be unknown to the backend when a client asks for them.
        for (const char *name : kTables)
            m_backend.table(QString::fromLatin1(name));
        // Each entry reads as table, column, referenced table: the first says that
        // student_enrollments.center_id points at centers. A new embedded relation needs a line in
        // that list or its own addForeignKey call, as seedAuditLogs makes.
        for (const auto &key : kForeignKeys)
            m_backend.addForeignKey(
                QString::fromLatin1(key[0]), QString::fromLatin1(key[1]), QString::fromLatin1(key[2]));
        FakeAttendance::declareTable(m_backend);
        // A membership the program makes gets its time stamps from the database, as the backend's
        // columns default to the time of the insert.
        for (const char *column : { "created_at", "updated_at" })
            m_backend.table(QStringLiteral("student_group_enrollments"))
                .setDefault(QString::fromLatin1(column),
                    [] { return QJsonValue(WireFormats::isoDateTime(QDateTime::currentDateTimeUtc())); });
        registerProcedures();
        seedLibrary();
        seedRelease();

        // The account has to exist before the centre's row, because admin_user_id below is the id
        // createUser hands out and roleOf recognises the owner by that column alone.
        const QString owner = centreOwner(QStringLiteral("owner@nour.test"), QStringLiteral("أحمد سامي"),
            QStringLiteral("01000000001"), kCenter);
        m_backend.table("centers").insert(QJsonObject {
            { "id", kCenter },
            { "name", "سنتر النور التعليمي" },
            { "admin_user_id", owner },
            { "approval_status", "approved" },
            { "is_active", true },
            { "center_type", "center" },
            { "phone", "0225550101" },
            { "email", "info@nour.test" },
            { "address", "١٢ شارع التحرير، الدقي، الجيزة" },
            { "billing_config",
                QJsonObject {
                    { "billing_type", "monthly" }, { "grace_sessions", 2 }, { "max_debt_sessions", 4 } } },
            { "created_at", isoDaysAgo(400) },
        });
        // The owner also gets a teacher's record because seedTeaching gives him the mathematics
        // group: the dashboard looks a slot's teacher_id up in the teachers table, and without
        // this row the slot would have no teacher's name.
        teacherRecord(owner, QStringLiteral("أحمد سامي"), QStringLiteral("owner@nour.test"), kCenter);

        const QString receptionPhone = QStringLiteral("01000000002");
        // The login address is derived from the phone by the same function that create_staff_user
        // applies. Writing an address by hand here would break two things: signing in with the
        // phone, and the duplicate check that finds an existing phone through its derived address.
        const QString receptionEmail
            = FormValidators::staffLoginEmail(receptionPhone, AppConfig::staffLoginDomain());
        const QString reception = staffMember(
            receptionEmail, QStringLiteral("منى عادل"), receptionPhone, QStringLiteral("reception"), kCenter);

        // A teacher needs both halves: the users row, from which roleOf takes the role "teacher"
        // for the home centre, and the teachers and teacher_enrollments rows that the next call
        // adds for the timetable and the teacher count.
        const QString teacher = staffMember(QStringLiteral("teacher@nour.test"), QStringLiteral("خالد محمود"),
            QStringLiteral("01000000003"), QStringLiteral("teacher"), kCenter);
        teacherRecord(teacher, QStringLiteral("خالد محمود"), QStringLiteral("teacher@nour.test"), kCenter);

        const QString accountant = staffMember(QStringLiteral("accountant@nour.test"),
            QStringLiteral("هبة يوسف"), QStringLiteral("01000000005"), QStringLiteral("accountant"), kCenter);
        const QString coordinator = staffMember(QStringLiteral("coordinator@nour.test"),
            QStringLiteral("عمر حسن"), QStringLiteral("01000000006"), QStringLiteral("coordinator"), kCenter);
        // An assistant as the staff users page makes one: signed in with the phone.
        const QString assistantPhone = QStringLiteral("01000000007");
        const QString assistantEmail
            = FormValidators::staffLoginEmail(assistantPhone, AppConfig::staffLoginDomain());
        const QString assistant = staffMember(assistantEmail, QStringLiteral("ريم طارق"), assistantPhone,
            QStringLiteral("center_staff"), kCenter);

        // The person is already "owner" to roleOf, which looks at admin_user_id and not at the
        // approval status. What marks the centre as waiting is its own row: "pending" and not
        // active.
        const QString pendingOwner = centreOwner(QStringLiteral("pending@amal.test"),
            QStringLiteral("سارة فؤاد"), QStringLiteral("01000000004"), kPendingCenter);
        m_backend.table("centers").insert(QJsonObject {
            { "id", kPendingCenter },
            { "name", "أكاديمية الأمل" },
            { "admin_user_id", pendingOwner },
            { "approval_status", "pending" },
            { "is_active", false },
            { "center_type", "center" },
            { "created_at", isoDaysAgo(1) },
        });

        seedTeaching(owner, teacher);
        seedNotifications(owner);
        // The owner is left out because seedNotifications has given him a different inbox, and the
        // pending centre's owner because these notices belong to the approved centre.
        for (const QString &member : { reception, teacher, accountant, coordinator, assistant })
            seedTeamNotifications(member);
        seedMoney();
        registerRevenueReport();
        seedFeeDesk();
        registerDashboardSummary();
        seedAuditLogs(owner, teacher);
        registerStudentProfitability();
        seedSupport(owner);
        registerLiveSessions();

        // Each entry gives a label, what is typed to sign in, the account's address and the
        // password. The second and third differ for the two phone accounts, where the phone is
        // typed and the address is the one derived from it.
        return {
            { QStringLiteral("administrator (approved centre)"), QStringLiteral("owner@nour.test"),
                QStringLiteral("owner@nour.test"), kPassword },
            { QStringLiteral("reception staff (phone sign-in)"), receptionPhone, receptionEmail, kPassword },
            { QStringLiteral("teacher"), QStringLiteral("teacher@nour.test"),
                QStringLiteral("teacher@nour.test"), kPassword },
            { QStringLiteral("accountant"), QStringLiteral("accountant@nour.test"),
                QStringLiteral("accountant@nour.test"), kPassword },
            { QStringLiteral("coordinator"), QStringLiteral("coordinator@nour.test"),
                QStringLiteral("coordinator@nour.test"), kPassword },
            { QStringLiteral("centre assistant (phone sign-in)"), assistantPhone, assistantEmail, kPassword },
            { QStringLiteral("owner of a centre awaiting approval"), QStringLiteral("pending@amal.test"),
                QStringLiteral("pending@amal.test"), kPassword },
        };
    }

private:
    // The administrator of a centre: an account, its users row, and the centre names it as admin.
    QString centreOwner(
        const QString &email, const QString &name, const QString &phone, const QString &centerId)
    {
        // The id returned here is reused as the id of the users row, and roleOf depends on the two
        // being equal. The role "center_admin" in the metadata and in the row is not what makes
        // the person owner: if the centre's admin_user_id did not match, roleOf would answer
        // "center_admin", and permissionsOf would give that its fallback list.
        const QString id = m_backend.createUser(email, kPassword,
            QJsonObject { { "full_name", name }, { "role", "center_admin" }, { "phone", phone } });
        m_backend.table("users").insert(QJsonObject { { "id", id }, { "email", email }, { "full_name", name },
            { "phone", phone }, { "user_type", "center_admin" }, { "role", "center_admin" },
            { "default_center_id", centerId }, { "is_active", true }, { "created_at", isoDaysAgo(400) } });
        return id;
    }

    // A member of a centre's staff as the settings' team section creates one: the centre in the
    // account's metadata and in its users row.
    QString staffMember(const QString &email, const QString &name, const QString &phone, const QString &role,
        const QString &centerId)
    {
        // The role goes into the account's metadata and twice into the users row, as user_type and
        // role. The procedures here read only the row's role, and only when default_center_id
        // equals the centre being asked about.
        const QString id = m_backend.createUser(email, kPassword,
            QJsonObject {
                { "full_name", name }, { "role", role }, { "center_id", centerId }, { "phone", phone } });
        m_backend.table("users").insert(QJsonObject { { "id", id }, { "email", email }, { "full_name", name },
            { "phone", phone }, { "user_type", role }, { "role", role }, { "default_center_id", centerId },
            { "is_active", true }, { "created_at", isoDaysAgo(200) } });
        return id;
    }

    // A teachers row and the active employment that makes the user one of the centre's teachers.
    void teacherRecord(
        const QString &userId, const QString &name, const QString &email, const QString &centerId)
    {
        // The teachers row takes the user's id as its own id. Groups and schedules store that same
        // id as teacher_id, so one value finds the account, the teacher's name and the employment.
        m_backend.table("teachers")
            .insert(QJsonObject {
                { "id", userId }, { "user_id", userId }, { "full_name", name }, { "email", email } });
        // The user's id is stored under two columns: teacher_user_id is the one roleOf searches,
        // while teacher_id carries the relation to the teachers table. Likewise roleOf tests
        // employment_status and not status.
        m_backend.table("teacher_enrollments")
            .insert(QJsonObject { { "teacher_user_id", userId }, { "teacher_id", userId },
                { "center_id", centerId }, { "employment_status", "active" }, { "status", "active" } });
    }

    // Builds the centre from the ground up: courses, rooms, groups with one weekly slot each, then
    // students. The student loop reads the group rows back from the backend, so the groups must be
    // inserted before it starts.
    void seedTeaching(const QString &owner, const QString &teacher)
    {
        struct Subject
        {
            const char *id, *name, *code, *grade;
            double fee;
        };
        // Each fee appears again as the monthly_fee of that course's group below. The account
        // statement quotes the course's fee and the revenue report the group's, so a change to one
        // needs the same change to the other to keep them in step.
        const Subject subjects[] = {
            { "s-math", "رياضيات", "MTH-10001", "الصف الثالث الثانوي", 350 },
            { "s-physics", "فيزياء", "PHY-10002", "الصف الثالث الثانوي", 300 },
            { "s-arabic", "لغة عربية", "ARB-10003", "الصف الثاني الثانوي", 250 },
        };
        for (const Subject &s : subjects)
            m_backend.table("courses").insert(QJsonObject { { "id", s.id }, { "center_id", kCenter },
                { "name", s.name }, { "code", s.code }, { "description", QJsonValue::Null }, { "fee", s.fee },
                { "grade_level", s.grade }, { "is_active", true } });

        struct Room
        {
            const char *id, *name, *number;
            int capacity;
        };
        const Room rooms[] = { { "r-1", "القاعة الكبرى", "101", 40 }, { "r-2", "معمل العلوم", "102", 20 } };
        for (const Room &r : rooms) {
            const QJsonObject row { { "id", r.id }, { "name", r.name }, { "room_number", r.number },
                { "capacity", r.capacity }, { "status", "available" },
                { "equipment", QJsonArray { "سبورة" } } };
            m_backend.table("rooms").insert(row);
            // The same room is written to two tables under one id. The copy for classrooms adds
            // the centre; schedules point to classrooms, and the dashboard takes the room's name
            // from there, while the rooms row stays without a centre.
            QJsonObject classroom = row;
            classroom.insert("center_id", kCenter);
            m_backend.table("classrooms").insert(classroom);
        }

        // Days: 0 Saturday ... 6 Friday; timetable rows name them in English.
        struct Group
        {
            const char *id, *name, *code, *course, *room;
            // A QString and not a literal like its neighbours, because account ids are known only
            // once createUser has run.
            QString teacherId;
            int day;
            const char *dayName, *start, *end;
            double fee;
        };
        // The weekday is given twice, as a number for the groups row and as a name for the
        // schedules row, and the two must agree: counting from Saturday as 0, Monday is 2 and
        // Wednesday is 4. The dashboard finds today's slots by the lower-case name alone, so a
        // wrong name hides a slot even if the number is right.
        const Group groups[] = {
            { "g-math-a", "رياضيات - مجموعة السبت", "MTH-A", "s-math", "r-1", owner, 0, "saturday", "16:00",
                "18:00", 350 },
            { "g-physics-a", "فيزياء - مجموعة الاثنين", "PHY-A", "s-physics", "r-2", teacher, 2, "monday",
                "17:00", "19:00", 300 },
            { "g-arabic-a", "لغة عربية - مجموعة الأربعاء", "ARB-A", "s-arabic", "r-1", teacher, 4,
                "wednesday", "15:00", "16:30", 250 },
        };
        for (const Group &g : groups) {
            // The comparison is by text, since one side is a QLatin1String. The grades chosen here
            // have to match those of the courses above: "s-arabic" is the one course of the second
            // secondary year, the other two belong to the third.
            const QString grade = g.course == QLatin1String("s-arabic")
                ? QStringLiteral("الصف الثاني الثانوي")
                : QStringLiteral("الصف الثالث الثانوي");
            // current_students starts at 0 and is raised by the student loop, so it ends as the
            // number of seeded members: 2 in mathematics, 1 in physics, 2 in Arabic. No deleted_at
            // is set; the reports read a missing value as an empty string and take the group as
            // not deleted.
            m_backend.table("groups").insert(QJsonObject { { "id", g.id }, { "center_id", kCenter },
                { "course_id", g.course }, { "teacher_id", g.teacherId }, { "group_name", g.name },
                { "group_code", g.code }, { "grade_level", grade }, { "description", QJsonValue::Null },
                { "location_name", QJsonValue::Null }, { "max_students", 25 }, { "current_students", 0 },
                { "day_of_week", g.day }, { "start_time", g.start }, { "end_time", g.end },
                { "monthly_fee", g.fee }, { "status", "active" }, { "is_active", true },
                { "group_type", "group" }, { "payment_method", "monthly" }, { "created_at", isoDaysAgo(90) },
                { "updated_at", isoDaysAgo(90) } });
            m_backend.table("schedules")
                .insert(QJsonObject { { "course_id", g.course }, { "classroom_id", g.room },
                    { "day_of_week", g.dayName }, { "start_time", g.start }, { "end_time", g.end },
                    { "center_id", kCenter }, { "teacher_id", g.teacherId }, { "grade_level", grade },
                    { "group_id", g.id }, { "status", "scheduled" } });
        }

        struct Student
        {
            const char *id, *name, *phone, *parentPhone, *grade, *group;
        };
        // The last column must name one of the groups above, because the loop uses the group it
        // looks up without testing whether it was found. The grade should also be the one of that
        // group: the third-year students are in mathematics or physics, the second-year ones in
        // Arabic.
        const Student students[] = {
            { "st-1", "يوسف إبراهيم", "01110000001", "01210000001", "الصف الثالث الثانوي", "g-math-a" },
            { "st-2", "مريم حسن", "01110000002", "01210000002", "الصف الثالث الثانوي", "g-physics-a" },
            { "st-3", "عمر خالد", "01110000003", "01210000003", "الصف الثالث الثانوي", "g-math-a" },
            { "st-4", "ليلى مصطفى", "01110000004", "01210000004", "الصف الثاني الثانوي", "g-arabic-a" },
            { "st-5", "آدم طارق", "01110000005", "01210000005", "الصف الثاني الثانوي", "g-arabic-a" },
        };
        int number = 0;
        for (const Student &s : students) {
            ++number;
            // The running number keeps the codes apart and also dates the students. The first gets
            // STU-1001, INV-2001 and PAR-3001 and joined 59 days ago; the fifth gets STU-1005 and
            // joined 55 days ago, so later entries in the list are the newer students.
            const QString code = QStringLiteral("STU-%1").arg(1000 + number);
            m_backend.table("students")
                .insert(QJsonObject { { "id", s.id }, { "center_id", kCenter }, { "student_code", code },
                    { "full_name", s.name }, { "phone", s.phone }, { "parent_phone", s.parentPhone },
                    { "address", "الجيزة" }, { "grade_level", s.grade }, { "discount_type", "none" },
                    { "discount_value", 0 }, { "created_at", isoDaysAgo(60 - number) } });
            m_backend.table("student_enrollments")
                .insert(
                    QJsonObject { { "student_id", s.id }, { "center_id", kCenter }, { "status", "accepted" },
                        { "enrolled_at", isoDaysAgo(60 - number) }, { "grade_level", s.grade },
                        { "invitation_code", QStringLiteral("INV-%1").arg(2000 + number) },
                        { "parent_invitation_code", QStringLiteral("PAR-%1").arg(3000 + number) },
                        { "deleted_at", QJsonValue::Null } });
            // Read inside the loop and not once before it, because the count in the row changes as
            // students are added. For "st-1" the mathematics group still has 0 students; by the
            // time "st-3" comes, the lookup gives 1 and the update below writes 2.
            const QJsonObject group = *m_backend.table("groups").find("id", QString::fromLatin1(s.group));
            // The course comes from the group's row, not from the student list, so a student's
            // course and group cannot disagree.
            m_backend.table("student_courses")
                .insert(QJsonObject { { "student_id", s.id }, { "course_id", group.value("course_id") },
                    { "center_id", kCenter }, { "status", "active" } });
            // The three time stamps are set to the day the student joined; without them the
            // membership would look as if it had been made when the server started, through the
            // column defaults set in run().
            m_backend.table("student_group_enrollments")
                .insert(QJsonObject { { "student_id", s.id }, { "group_id", s.group },
                    { "center_id", kCenter }, { "status", "active" },
                    { "enrollment_date", isoDaysAgo(60 - number) }, { "created_at", isoDaysAgo(60 - number) },
                    { "updated_at", isoDaysAgo(60 - number) } });
            m_backend.table("groups").update("id", group.value("id"),
                QJsonObject { { "current_students", group.value("current_students").toInt() + 1 } });
        }
        // Saturday's mathematics group has a debtor the marking screen refuses and one it warns of.
        m_backend.table("student_billing_status")
            .insert(QJsonObject { { "student_id", "st-3" }, { "group_id", "g-math-a" },
                { "payment_status", "blocked" }, { "sessions_debt", 6 }, { "sessions_remaining", 0 } });
        m_backend.table("student_billing_status")
            .insert(QJsonObject { { "student_id", "st-1" }, { "group_id", "g-math-a" },
                { "payment_status", "warning" }, { "sessions_debt", 3 }, { "sessions_remaining", 0 } });
    }

    // This month's and last month's fees of three students, paid in part or in full, and three
    // expenses, for the payments screen.
    void seedMoney()
    {
        const QDate today = QDate::currentDate();
        // monthsBack 0 is the current month and 1 the month before. No student appears twice for
        // the same month, which keeps the rule that the invoice procedures work by: one invoice
        // per student and month.
        const struct
        {
            const char *student;
            int monthsBack;
            double total, paid;
            const char *method;
        } fees[] = {
            { "st-1", 0, 600, 600, "cash" },
            { "st-2", 0, 600, 350.5, "vodafoneCash" },
            { "st-3", 0, 450, 450, "instaPay" },
            { "st-1", 1, 600, 600, "bankTransfer" },
            { "st-4", 1, 500, 500, "cash" },
        };
        int number = 0;
        for (const auto &fee : fees) {
            ++number;
            // Month and year are both taken from the shifted date, so in January the older fees
            // land in December of the year before. addMonths shortens the day when it has to,
            // turning 31 March into the last day of February, so it cannot slip into the wrong
            // month.
            const QDate month = today.addMonths(-fee.monthsBack);
            const QString invoice = QStringLiteral("inv-%1").arg(number);
            // The stored status has to agree with the payment below, as get_group_payment_status
            // passes it on unchanged. Only the second fee, 350.5 of 600, comes out as "partial".
            m_backend.table("student_invoices")
                .insert(QJsonObject { { "id", invoice }, { "student_id", fee.student },
                    { "center_id", kCenter }, { "month", month.month() }, { "year", month.year() },
                    { "total_amount", fee.total }, { "status", fee.paid < fee.total ? "partial" : "paid" } });
            // The remainder spreads the payments over a few days. Invoices 1 to 3 were paid 1, 2
            // and 0 days ago, so the third, of 450, is what the dashboard counts as today's
            // revenue; invoices 4 and 5 were paid 31 and 32 days ago and always fall outside the
            // current month. On the first two days of a month some of the recent payments belong
            // to the month before.
            m_backend.table("invoice_payments")
                .insert(QJsonObject { { "invoice_id", invoice }, { "amount", fee.paid },
                    { "payment_method", fee.method },
                    { "paid_at", isoDaysAgo(fee.monthsBack * 30 + number % 3) } });
        }
        // The third expense is 40 days old, longer than any month, so it lies in an earlier month
        // whatever the day. The second is only 3 days old and can fall in either.
        m_backend.table("expenses")
            .insert(QJsonArray {
                QJsonObject { { "center_id", kCenter }, { "expense_type", "fixed" }, { "category", "rent" },
                    { "amount", 3000 }, { "description", "إيجار المقر" },
                    { "date", today.toString(Qt::ISODate) } },
                QJsonObject { { "center_id", kCenter }, { "expense_type", "fixed" },
                    { "category", "utilities" }, { "amount", 420.75 }, { "description", "كهرباء ومياه" },
                    { "date", today.addDays(-3).toString(Qt::ISODate) } },
                QJsonObject { { "center_id", kCenter }, { "expense_type", "educational" },
                    { "category", "supplies" }, { "amount", 180 }, { "description", "أقلام وسبورات" },
                    { "date", today.addDays(-40).toString(Qt::ISODate) } },
            });
    }

    // The administrator's inbox: unread rows of several kinds (one critical, two that open a
    // screen) and a read one.
    void seedNotifications(const QString &owner)
    {
        // Builds a notice with the normal priority and no payload. The rows that differ are kept
        // in variables and altered afterwards, so the exceptions stand apart from the common
        // shape.
        const auto row
            = [&](const char *title, const char *body, const char *type, bool isRead, int daysAgo) {
                  return QJsonObject { { "user_id", owner }, { "center_id", kCenter }, { "title", title },
                      { "body", body }, { "type", type }, { "priority", "normal" }, { "is_read", isRead },
                      { "created_at", isoDaysAgo(daysAgo) } };
              };
        QJsonObject payment
            = row("✅ تم تسجيل دفعة", "تم تسجيل دفعة بقيمة 350 جنيه بنجاح", "payment", false, 0);
        payment.insert("data_payload", QJsonObject { { "route", "/payments" } });
        QJsonObject student
            = row("طالب جديد", "تم تسجيل الطالب آدم طارق في مجموعة اللغة العربية", "info", false, 1);
        student.insert("data_payload", QJsonObject { { "route", "/groups" } });
        QJsonObject debt
            = row("مديونية متأخرة", "ثلاثة طلاب تجاوزوا حد المديونية المسموح", "debt_alert", false, 1);
        // Inserting under an existing key replaces its value, so this turns "normal" into
        // "critical" and does not add a second priority.
        debt.insert("priority", "critical");
        // Four of the five are unread, which is what get_unread_notifications_count answers for
        // the owner until one is marked read.
        m_backend.table("notifications")
            .insert(QJsonArray { payment, student, debt,
                row("تذكير", "موعد تحصيل مصروفات الشهر", "warning", false, 2),
                row("إنجاز جديد", "تجاوزت إيرادات الشهر الهدف المحدد", "revenue_milestone", true, 5) });
    }

    // Two unread notices and one read for a member of the team, so that the bell has a count.
    void seedTeamNotifications(const QString &userId)
    {
        const auto row = [&](const char *title, const char *body, bool isRead, int daysAgo) {
            return QJsonObject { { "user_id", userId }, { "center_id", kCenter }, { "title", title },
                { "body", body }, { "type", "info" }, { "priority", "normal" }, { "is_read", isRead },
                { "created_at", isoDaysAgo(daysAgo) } };
        };
        m_backend.table("notifications")
            .insert(QJsonArray {
                row("جدول الأسبوع", "تم تعديل موعد مجموعة الفيزياء إلى الساعة الخامسة", false, 0),
                row("تذكير", "اجتماع فريق المركز يوم الخميس", false, 1),
                row("مرحباً", "تم إنشاء حسابك في سنتر النور التعليمي", true, 7) });
    }

    // The fee desk: two prices, the roster the picker reads and the invoice procedures a fee is
    // booked through (one invoice per student and month, a payment is one invoice_payments row).
    void seedFeeDesk()
    {
        // The lambdas below capture this name by reference, which binds them to the FakeBackend
        // itself and not to the local name. They stay valid after the method returns and after the
        // Seeder is gone, for as long as the backend lives.
        FakeBackend &backend = m_backend;
        // The two prices differ in shape: the first has no monthly_price, so only 50 a session for
        // 8 sessions can be read from it, while the second states 250 a month, which is not the
        // 320 that 8 sessions at 40 would come to. A reader of this view has to cope with both.
        backend.table("course_prices_view")
            .insert(QJsonArray {
                QJsonObject { { "id", "p-math" }, { "center_id", kCenter }, { "subject_name", "رياضيات" },
                    { "grade_level", "الصف الثالث الثانوي" }, { "session_price", 50 },
                    { "sessions_per_month", 8 }, { "is_active", true } },
                QJsonObject { { "id", "p-arabic" }, { "center_id", kCenter }, { "subject_name", "لغة عربية" },
                    { "grade_level", "الصف الثاني الثانوي" }, { "session_price", 40 },
                    { "monthly_price", 250 }, { "sessions_per_month", 8 }, { "is_active", true } } });
        // Static, so the list still exists after this method has returned and a reference to it
        // kept by the procedure stays valid. It is one list for the whole process, shared by all
        // the backends seeded in it.
        static QList<QJsonObject> rosterCalls;
        FakeStudentsRoster::registerProcedure(backend, rosterCalls);
        backend.registerProcedure(
            "get_or_create_student_invoice", [&backend](const FakeCall &call) -> FakeReply {
                const QJsonObject &p = call.params;
                std::optional<QJsonObject> found;
                // Month and year are compared as JSON values, so the type counts as well: a month
                // sent as the text "5" does not match the stored number 5 and would lead to a new
                // invoice. The loop does not stop at a match; if there were two, the last one
                // would be used.
                for (const QJsonObject &invoice :
                    backend.table("student_invoices").findAll("student_id", p.value("p_student_id"))) {
                    if (invoice.value("month") == p.value("p_month")
                        && invoice.value("year") == p.value("p_year"))
                        found = invoice;
                }
                if (!found) {
                    // The row that insert returns is kept, since it carries the id that was not
                    // given here and that invoiceAnswer needs to find the payments. For "st-4" in
                    // the current month, which has no seeded invoice, the caller gets a total of
                    // 0, no lines and the status "pending"; a second call finds that row and
                    // creates nothing.
                    found = backend.table("student_invoices")
                                .insert(QJsonObject { { "student_id", p.value("p_student_id") },
                                    { "center_id", p.value("p_center_id") }, { "month", p.value("p_month") },
                                    { "year", p.value("p_year") }, { "total_amount", 0 },
                                    { "status", "pending" }, { "discount_amount", 0 } });
                }
                return invoiceAnswer(backend, *found);
            });
        backend.registerProcedure("add_payment_to_invoice", [&backend](const FakeCall &call) -> FakeReply {
            return FakeInvoices::bookPayment(backend, call.params, QDateTime::currentDateTimeUtc());
        });
        // remove returns how many rows went, so 0 means the id is unknown and becomes an error.
        // Nothing is subtracted anywhere: the procedures sum the payment rows on each call, and
        // the missing row simply no longer counts.
        backend.registerProcedure("undo_payment_from_invoice", [&backend](const FakeCall &call) -> FakeReply {
            if (backend.table("invoice_payments").remove("id", call.params.value("p_payment_id")) == 0)
                return FakeReply::error(400, "P0002", "Payment not found");
            return FakeReply::empty();
        });
        // Replies with nothing and changes no table. An invoice's total_amount stays as it was
        // written.
        backend.registerProcedure(
            "recalculate_invoice_total", [](const FakeCall &) { return FakeReply::empty(); });
        // A student's account: what the invoices ask, what their payments gave, the subjects taken.
        backend.registerProcedure(
            "get_student_account_statement", [&backend](const FakeCall &call) -> FakeReply {
                // The statement covers all of the student's invoices, whatever their month or
                // centre. get_student_balance_summary below is narrower: it keeps to one centre.
                const QJsonValue student = call.params.value("p_student_id");
                double due = 0;
                double paid = 0;
                QJsonArray payments;
                for (const QJsonObject &invoice :
                    backend.table("student_invoices").findAll("student_id", student)) {
                    due += invoice.value("total_amount").toDouble();
                    for (const QJsonObject &payment :
                        backend.table("invoice_payments").findAll("invoice_id", invoice.value("id"))) {
                        paid += payment.value("amount").toDouble();
                        // The same sum is given under two names, and the payment's own date is
                        // passed on as created_at.
                        payments.append(QJsonObject { { "amount", payment.value("amount") },
                            { "paid_amount", payment.value("amount") },
                            { "created_at", payment.value("paid_at") } });
                    }
                }
                QJsonArray enrollments;
                for (const QJsonObject &taken :
                    backend.table("student_courses").findAll("student_id", student)) {
                    // A course that no longer exists becomes an empty object. Its name and fee are
                    // then undefined, and QJsonObject leaves out keys with undefined values, so
                    // the entry remains in the list without them.
                    const QJsonObject course = backend.table("courses")
                                                   .find("id", taken.value("course_id"))
                                                   .value_or(QJsonObject());
                    enrollments.append(QJsonObject {
                        { "groups",
                            QJsonObject { { "group_name", "" },
                                { "courses", QJsonObject { { "name", course.value("name") } } } } },
                        { "calculated_fee", course.value("fee") } });
                }
                // total_due is what is still owed, not what was invoiced: for "st-2" it is 600 -
                // 350.5 = 249.5. It is held at 0 when more was paid than asked. The next procedure
                // uses the same key for the whole amount invoiced, so the two answers must not be
                // mixed up.
                return QJsonObject { { "total_paid", paid }, { "total_due", std::max(0.0, due - paid) },
                    { "enrollments", enrollments }, { "payments", payments } };
            });
        // What a student owes over all the centre's invoices, as the invoice screen's summary reads it.
        backend.registerProcedure(
            "get_student_balance_summary", [&backend](const FakeCall &call) -> FakeReply {
                double due = 0;
                double paid = 0;
                for (const QJsonObject &invoice :
                    backend.table("student_invoices")
                        .findAll("student_id", call.params.value("p_student_id"))) {
                    // Invoices of other centres are left out together with their payments;
                    // counting only one of the two would distort the balance.
                    if (invoice.value("center_id") != call.params.value("p_center_id"))
                        continue;
                    due += invoice.value("total_amount").toDouble()
                        - invoice.value("discount_amount").toDouble();
                    for (const QJsonObject &payment :
                        backend.table("invoice_payments").findAll("invoice_id", invoice.value("id")))
                        paid += payment.value("amount").toDouble();
                }
                // Here total_due is the sum of the invoices after discounts, and the remainder has
                // its own key, balance, which does not go below 0. For "st-2" that gives 600,
                // 350.5 and 249.5. The single result is wrapped in an array, so the caller
                // receives a list of one row.
                return QJsonArray { QJsonObject { { "total_due", due }, { "total_paid", paid },
                    { "balance", std::max(0.0, due - paid) } } };
            });
        // The month's invoice of each active member of a group, as the group page marks fees.
        backend.registerProcedure("get_group_payment_status", [&backend](const FakeCall &call) -> FakeReply {
            // Rows come from the invoices, so a member with no invoice for that month is simply
            // absent from the answer. For the mathematics group, the current month gives rows for
            // "st-1" and "st-3", and the month before gives one for "st-1" alone.
            const QJsonObject &p = call.params;
            QJsonArray rows;
            for (const QJsonObject &member :
                backend.table("student_group_enrollments").findAll("group_id", p.value("p_group_id"))) {
                if (member.value("status") != QLatin1String("active"))
                    continue;
                for (const QJsonObject &invoice :
                    backend.table("student_invoices").findAll("student_id", member.value("student_id"))) {
                    if (invoice.value("month") != p.value("p_month")
                        || invoice.value("year") != p.value("p_year"))
                        continue;
                    double paid = 0;
                    for (const QJsonObject &payment :
                        backend.table("invoice_payments").findAll("invoice_id", invoice.value("id")))
                        paid += payment.value("amount").toDouble();
                    const double total = invoice.value("total_amount").toDouble();
                    rows.append(QJsonObject { { "student_id", member.value("student_id") },
                        { "invoice_status", invoice.value("status") }, { "total_amount", total },
                        { "remaining", total - paid } });
                }
            }
            return rows;
        });
    }

    // The month's revenue report of the approved centre, read from the tables at each call: what
    // its invoices ask and what was paid on them, and each active group's current students at its
    // monthly fee under the name of its course. Another centre gets an empty report.
    void registerRevenueReport()
    {
        FakeBackend &backend = m_backend;
        backend.registerProcedure("get_center_revenue_report", [&backend](const FakeCall &call) -> FakeReply {
            const QJsonObject &p = call.params;
            if (p.value("p_center_id").toString() != kCenter)
                return QJsonObject();
            // Both sums follow the invoice's month, not the date of payment: money that arrives
            // late still counts for the month it was asked for. The seeded current month asks 600
            // + 600 + 450 = 1650 and has received 1400.5. The dashboard differs, as it counts
            // payments by the day they were made.
            double expected = 0, actual = 0;
            for (const QJsonObject &invoice :
                backend.table("student_invoices").findAll("center_id", kCenter)) {
                if (invoice.value("month") != p.value("p_month")
                    || invoice.value("year") != p.value("p_year"))
                    continue;
                expected += invoice.value("total_amount").toDouble();
                for (const QJsonObject &payment :
                    backend.table("invoice_payments").findAll("invoice_id", invoice.value("id")))
                    actual += payment.value("amount").toDouble();
            }
            QJsonArray groups;
            for (const QJsonObject &group : backend.table("groups").findAll("center_id", kCenter)) {
                // Both marks are tested because safe_delete_group only sets deleted_at and leaves
                // is_active true.
                if (!group.value("is_active").toBool() || !group.value("deleted_at").toString().isEmpty())
                    continue;
                const int students = group.value("current_students").toInt();
                const QJsonObject course
                    = backend.table("courses").find("id", group.value("course_id")).value_or(QJsonObject());
                // This figure comes from the group's size and fee and need not add up to the
                // invoiced total above. The seed gives 2 x 350 = 700, 1 x 300 = 300 and 2 x 250 =
                // 500, together 1500 against 1650 invoiced.
                groups.append(QJsonObject { { "course_name", course.value("name") },
                    { "expected_revenue", students * group.value("monthly_fee").toDouble() },
                    { "student_count", students } });
            }
            // Multiplying by 1000 before rounding and dividing by 10 after keeps one decimal of
            // the percentage: 1400.5 / 1650 gives 848.79, rounded to 849, so 84.9. A month without
            // invoices has nothing to divide by and reports 0.
            const double rate = expected > 0 ? std::round(actual / expected * 1000) / 10 : 0;
            return QJsonObject { { "expected_revenue", expected }, { "actual_revenue", actual },
                { "collection_rate", rate }, { "overdue_amount", std::max(0.0, expected - actual) },
                { "groups", groups } };
        });
    }

    // The dashboard's summary of the approved centre: its counts, today's timetable, the open
    // invoices and the money received are read from the tables at each call, so what is added by
    // hand shows; the weeks and months before the seed, the centre's pulse and the forecast are
    // fixed figures. Any other centre gets an empty summary.
    void registerDashboardSummary()
    {
        FakeBackend &backend = m_backend;
        backend.registerProcedure("get_dashboard_summary", [&backend](const FakeCall &call) -> FakeReply {
            if (call.params.value("p_center_id").toString() != kCenter)
                return QJsonObject();
            // The clock is read once, in local time, and the rest of the summary uses this one
            // value. Reading it again further down could put the timetable and the revenue on
            // different days around midnight.
            const QDateTime now = QDateTime::currentDateTime();
            const QDate today = now.date();
            const auto ofCentre = [&backend](const char *table) {
                return backend.table(QString::fromLatin1(table)).findAll("center_id", kCenter);
            };
            // Looks up one column of the row with the given id. A row that is not there gives an
            // undefined value, and the key is then missing from the answer instead of causing a
            // failure.
            const auto nameOf = [&backend](const char *table, const QJsonValue &id, const char *column) {
                return backend.table(QString::fromLatin1(table))
                    .find("id", id)
                    .value_or(QJsonObject())
                    .value(QString::fromLatin1(column));
            };

            int students = 0;
            QHash<QString, int> perStage;
            for (const QJsonObject &enrolment : ofCentre("student_enrollments")) {
                // deleted_at is stored as null for a live enrolment; toString turns both null and
                // a missing value into an empty string, so one test covers them.
                if (!enrolment.value("deleted_at").toString().isEmpty())
                    continue;
                ++students;
                const QString grade = enrolment.value("grade_level").toString();
                // Any grade whose text contains the word for secondary counts as that stage, and
                // everything else, an empty grade included, goes to the other one. The five seeded
                // students are all secondary, so the chart begins with a single stage of 5.
                perStage[grade.contains(QStringLiteral("الثانوي")) ? QStringLiteral("الثانوية")
                                                                   : QStringLiteral("الإعدادية")]
                    += 1;
            }
            int groups = 0, fullGroups = 0;
            for (const QJsonObject &group : ofCentre("groups")) {
                if (!group.value("is_active").toBool() || !group.value("deleted_at").toString().isEmpty())
                    continue;
                ++groups;
                // The comparison adds 1 or 0. With at most 2 students for 25 places, no seeded
                // group counts as full.
                fullGroups += group.value("current_students").toInt() >= group.value("max_students").toInt();
            }

            // Today's slots in time order; a slot whose end has passed is held.
            const QString weekday = QLocale(QLocale::English).dayName(today.dayOfWeek()).toLower();
            QList<QJsonObject> todays;
            for (const QJsonObject &slot : ofCentre("schedules")) {
                // Timetable rows name their day in lower-case English, which is why the weekday
                // above is taken from the English locale and lowered, whatever the language of the
                // machine. On a Saturday this leaves the mathematics slot alone.
                if (slot.value("day_of_week").toString() == weekday)
                    todays.append(slot);
            }
            // Times are compared as text, which matches their order in the day only because they
            // are written with two digits for the hour: "09:00" sorts before "16:00", while "9:00"
            // would sort after it.
            std::sort(todays.begin(), todays.end(), [](const QJsonObject &a, const QJsonObject &b) {
                return a.value("start_time").toString() < b.value("start_time").toString();
            });
            // Written in the same form as the slots' times, so that the text comparisons below
            // hold.
            const QString clock = now.toString("HH:mm");
            QJsonArray sessions;
            int completed = 0;
            QJsonValue nextTime = QJsonValue::Null, nextName = QJsonValue::Null;
            for (const QJsonObject &slot : todays) {
                // A slot is over from the minute it ends: the 16:00 to 18:00 class counts as
                // completed at 18:00. While it is running it is still reported as "scheduled".
                const bool held = slot.value("end_time").toString() <= clock;
                completed += held;
                const QJsonValue subject = nameOf("courses", slot.value("course_id"), "name");
                // The slots are sorted, so the first one that starts later than now is the next
                // session and later ones must not replace it. At exactly 16:00 the 16:00 class has
                // begun and is no longer the next.
                if (nextTime.isNull() && slot.value("start_time").toString() > clock) {
                    nextTime = slot.value("start_time");
                    nextName = subject;
                }
                sessions.append(
                    QJsonObject { { "id", slot.value("id") }, { "subjectId", slot.value("course_id") },
                        { "subjectName", subject }, { "teacherId", slot.value("teacher_id") },
                        { "teacherName", nameOf("teachers", slot.value("teacher_id"), "full_name") },
                        { "roomId", slot.value("classroom_id") },
                        { "roomName", nameOf("classrooms", slot.value("classroom_id"), "name") },
                        { "startTime", slot.value("start_time") }, { "endTime", slot.value("end_time") },
                        { "groupName", nameOf("groups", slot.value("group_id"), "group_name") },
                        { "status", held ? "completed" : "scheduled" } });
            }

            double todayRevenue = 0, monthRevenue = 0, pending = 0;
            QJsonArray overdue;
            for (const QJsonObject &invoice : ofCentre("student_invoices")) {
                double paid = 0;
                for (const QJsonObject &payment :
                    backend.table("invoice_payments").findAll("invoice_id", invoice.value("id"))) {
                    // A date that cannot be read becomes an invalid one, which is neither today
                    // nor in this month. Such a payment still counts as paid on its invoice but
                    // adds to neither revenue figure.
                    const QDate on = WireFormats::parseIsoDateTime(payment.value("paid_at").toString())
                                         .value_or(QDateTime())
                                         .date();
                    paid += payment.value("amount").toDouble();
                    todayRevenue += on == today ? payment.value("amount").toDouble() : 0;
                    // Revenue goes by the day of payment, whatever month the invoice is for, so
                    // settling last month's invoice today raises this month's revenue.
                    monthRevenue += on.year() == today.year() && on.month() == today.month()
                        ? payment.value("amount").toDouble()
                        : 0;
                }
                const double remaining = invoice.value("total_amount").toDouble() - paid;
                if (remaining <= 0)
                    continue;
                pending += remaining;
                // Each invoice with something left to pay is listed, whether or not its due date,
                // set to the 5th of its own month, has passed. The seed gives one entry: 249.5
                // from "st-2".
                overdue.append(
                    QJsonObject { { "id", invoice.value("id") }, { "studentId", invoice.value("student_id") },
                        { "studentName", nameOf("students", invoice.value("student_id"), "full_name") },
                        { "amount", remaining },
                        { "dueDate",
                            QDate(invoice.value("year").toInt(), invoice.value("month").toInt(), 5)
                                .toString(Qt::ISODate) } });
            }

            QJsonArray week;
            // Indexed by days back, so the first figure is today's and the last that of six days
            // ago. The loop counts down and puts the oldest day first: 7, 12, 10, 8, 12, 9, 11.
            // The absences follow from the remainder by 3, giving 0, 2, 1, 0, 2, 1, 0.
            const int present[] = { 11, 9, 12, 8, 10, 12, 7 };
            for (int back = 6; back >= 0; --back)
                week.append(QJsonObject { { "date", today.addDays(-back).toString(Qt::ISODate) },
                    { "present", present[back] }, { "absent", back % 3 } });
            QJsonArray months;
            // Indexed by months back as well. The 0 at the front only keeps the positions right:
            // the current month is taken from monthRevenue, and the chart runs 6100, 5800, 4650,
            // 5100, 4200 and then the live figure. The entry for one month back is used again as
            // last_month_revenue in the forecast.
            const double earlier[] = { 0, 4200, 5100, 4650, 5800, 6100 };
            for (int back = 5; back >= 0; --back)
                months.append(
                    QJsonObject { { "month", MonthNames::arabicName(today.addMonths(-back).month()) },
                        { "revenue", back == 0 ? monthRevenue : earlier[back] } });
            QJsonArray distribution;
            // A QHash has no fixed order, so the stages may come out in a different order from one
            // run to the next. Nothing should depend on their position.
            for (auto it = perStage.cbegin(); it != perStage.cend(); ++it)
                distribution.append(QJsonObject { { "stage", it.key() }, { "count", it.value() } });
            // The caller's own notices of the centre.
            QJsonArray notifications;
            for (const QJsonObject &row : ofCentre("notifications")) {
                if (row.value("user_id").toString() != call.userId)
                    continue;
                notifications.append(QJsonObject { { "id", row.value("id") }, { "title", row.value("title") },
                    { "body", row.value("body") }, { "type", row.value("type") },
                    { "created_at", row.value("created_at") }, { "is_read", row.value("is_read") } });
            }

            // Only part of the forecast moves: the projection is the month's revenue times 1.6, so
            // 1400.5 gives 2240.8, while growth_percent and the messages stay as written whatever
            // the revenue is. active_students repeats student_count, as no separate count is made.
            return QJsonObject {
                { "student_count", students },
                { "active_students", students },
                { "teacher_count", int(ofCentre("teacher_enrollments").size()) },
                { "course_count", int(ofCentre("courses").size()) },
                { "today_revenue", todayRevenue },
                { "monthly_revenue_total", monthRevenue },
                { "today_sessions_count", int(sessions.size()) },
                { "completed_sessions", completed },
                { "attendance_rate", 86.5 },
                { "group_count", groups },
                { "full_groups", fullGroups },
                { "next_session_time", nextTime },
                { "next_session_name", nextName },
                { "today_sessions_list", sessions },
                { "overdue_invoices_list", overdue },
                { "weekly_attendance_chart", week },
                { "monthly_revenue_chart", months },
                { "student_distribution", distribution },
                { "recent_notifications", notifications },
                { "center_pulse",
                    QJsonObject { { "score", 78 }, { "is_new_center", false }, { "status", "healthy" },
                        { "message", "التحصيل منتظم هذا الشهر؛ تابع الفواتير المفتوحة" },
                        { "checklist",
                            QJsonObject { { "has_courses", true }, { "has_groups", true },
                                { "has_students", true }, { "has_invoices", true } } } } },
                { "financial_forecast",
                    QJsonObject { { "has_data", true }, { "status", "growing" },
                        { "message", "الإيراد المتوقع أعلى من الشهر الماضي" },
                        { "tips", QJsonArray { "ذكّر أولياء الأمور بالفواتير المفتوحة" } },
                        { "current_revenue", monthRevenue }, { "projected_revenue", monthRevenue * 1.6 },
                        { "last_month_revenue", earlier[1] }, { "pending_invoices", pending },
                        { "growth_percent", 12.5 }, { "days_passed", today.day() },
                        { "days_total", today.daysInMonth() } } },
            };
        });
    }

    // The centre's audit trail as the backend's triggers write it: changes to prices, expenses and
    // the teachers' pay, the newest an hour old, the oldest written by no signed-in user.
    void seedAuditLogs(const QString &owner, const QString &teacher)
    {
        // This relation is declared here and not in kForeignKeys, so it exists only if this method
        // runs. It lets a request for the trail embed the users row of whoever made the change.
        m_backend.addForeignKey("audit_logs", "user_id", "users");
        const auto hoursAgo = [](int hours) {
            return WireFormats::isoDateTime(QDateTime::currentDateTimeUtc().addSecs(-3600LL * hours));
        };
        const QJsonValue nobody = QJsonValue::Null;
        // The table names are plain text in the log and need no such table: teacher_salary_tiers
        // and teacher_bonuses are not among those run() makes. The images follow the action: an
        // INSERT has no before, a DELETE has no after, an UPDATE has both, showing the value that
        // changed.
        const struct
        {
            QJsonValue user;
            const char *action, *table;
            int hours;
            QJsonValue before, after;
        } entries[] = {
            { owner, "UPDATE", "course_prices", 1,
                QJsonObject { { "subject_name", "رياضيات" }, { "session_price", 45 } },
                QJsonObject { { "subject_name", "رياضيات" }, { "session_price", 50 } } },
            { owner, "INSERT", "expenses", 26, nobody,
                QJsonObject { { "description", "إيجار المقر" }, { "amount", 3000 } } },
            { teacher, "UPDATE", "teacher_salary_tiers", 75, QJsonObject { { "percentage", 40 } },
                QJsonObject { { "percentage", 45 } } },
            { owner, "DELETE", "teacher_bonuses", 150,
                QJsonObject { { "teacher_name", "خالد محمود" }, { "amount", 500 } }, nobody },
            { nobody, "INSERT", "invoice_payments", 240, nobody,
                QJsonObject { { "amount", 600 }, { "payment_method", "cash" } } },
        };
        for (const auto &entry : entries)
            m_backend.table("audit_logs")
                .insert(QJsonObject { { "center_id", kCenter }, { "user_id", entry.user },
                    { "action_type", entry.action }, { "table_name", entry.table },
                    { "created_at", hoursAgo(entry.hours) }, { "old_data", entry.before },
                    { "new_data", entry.after } });
    }

    // Each student of the approved centre, most paid first: paid against invoiced from the invoice
    // tables, the active courses, and a verdict by how much of what was invoiced was paid (a
    // student never invoiced is watched). Another centre has no rows.
    void registerStudentProfitability()
    {
        FakeBackend &backend = m_backend;
        backend.registerProcedure("get_student_profitability", [&backend](const FakeCall &call) -> FakeReply {
            if (call.params.value("p_center_id").toString() != kCenter)
                return QJsonArray();
            // Rows are gathered in a list first because they have to be sorted by a sum that is
            // known only after each student's invoices have been read.
            QList<QJsonObject> rows;
            for (const QJsonObject &student : backend.table("students").findAll("center_id", kCenter)) {
                double invoiced = 0, paid = 0;
                for (const QJsonObject &invoice :
                    backend.table("student_invoices").findAll("student_id", student.value("id"))) {
                    invoiced += invoice.value("total_amount").toDouble();
                    for (const QJsonObject &payment :
                        backend.table("invoice_payments").findAll("invoice_id", invoice.value("id")))
                        paid += payment.value("amount").toDouble();
                }
                int courses = 0;
                for (const QJsonObject &taken :
                    backend.table("student_courses").findAll("student_id", student.value("id")))
                    courses += taken.value("status").toString() == u"active";
                // Rounded to one decimal before the verdict is chosen, so the limits apply to the
                // rounded figure: 94.96 percent becomes 95.0 and counts as "star". For "st-2",
                // 350.5 of 600 gives 58.4.
                const double reliability = invoiced > 0 ? std::round(paid / invoiced * 1000) / 10 : 0;
                // A student without invoices is dealt with first; otherwise the reliability of 0
                // would fall through to "drain". In the seed "st-5" is such a case and gets
                // "monitor", as does "st-2" with 58.4, while the other three have paid in full and
                // get "star".
                const char *status = invoiced <= 0 ? "monitor"
                    : reliability >= 95            ? "star"
                    : reliability >= 80            ? "good"
                    : reliability >= 50            ? "monitor"
                                                   : "drain";
                rows.append(QJsonObject { { "student_id", student.value("id") },
                    { "student_name", student.value("full_name") }, { "total_paid", paid },
                    { "total_invoiced", invoiced }, { "active_courses_count", courses },
                    { "payment_reliability", reliability }, { "status", status } });
            }
            // Stable, so students who paid the same amount keep the order of the table and the
            // list does not shift between calls. The seed sorts as 1200 for "st-1", 500 for
            // "st-4", 450 for "st-3", 350.5 for "st-2" and 0 for "st-5".
            std::stable_sort(rows.begin(), rows.end(), [](const QJsonObject &a, const QJsonObject &b) {
                return a.value("total_paid").toDouble() > b.value("total_paid").toDouble();
            });
            QJsonArray answer;
            for (const QJsonObject &row : rows)
                answer.append(row);
            return answer;
        });
    }

    // The centre's library: one processed book, and a "process-book" that marks a book processed.
    void seedLibrary()
    {
        FakeBackend &backend = m_backend;
        FakeTable &books = backend.table("library_books");
        // The defaults are for books added later: a new one starts unprocessed until
        // "process-book" is called for it. The seeded book states its own values.
        books.setDefault("is_processed", QJsonValue(false));
        // A function and not a value, so the time is read at each insert. A plain value would
        // stamp later books with the moment the server was seeded.
        books.setDefault("created_at",
            [] { return QJsonValue(WireFormats::isoDateTime(QDateTime::currentDateTimeUtc())); });
        books.insert(QJsonObject { { "title", "مذكرة الكيمياء العضوية" }, { "subject", "كيمياء" },
            { "academic_year", "الصف الثالث الثانوي" }, { "center_id", kCenter }, { "is_processed", true },
            { "created_at", isoDaysAgo(12) } });
        backend.registerFunction("process-book", [&backend](const FakeCall &call) -> FakeReply {
            // The parameter is book_id without the p_ that the procedures' parameters carry.
            // update returns the number of rows it changed, so 0 means there is no such book;
            // processing a book twice is not an error.
            const QJsonValue id = call.params.value("book_id");
            if (backend.table("library_books").update("id", id, QJsonObject { { "is_processed", true } })
                == 0)
                return FakeReply::error(404, "P0002", "Book not found");
            return QJsonObject { { "success", true } };
        });
    }

    // A release newer than the build, so the top bar offers it. Its address is this server's own
    // over HTTPS, which the server does not speak: the download fails the way an unreachable
    // download site does.
    void seedRelease()
    {
        // The server's address is copied into the row at this point, so it must already be the
        // final one when the backend is seeded; a later change would not reach the stored link.
        QString address = m_backend.url() + QStringLiteral("/downloads/kestrova-setup-1.0.13.exe");
        address.replace(QStringLiteral("http://"), QStringLiteral("https://"));
        // The platform key is that of the running build, so the release matches whichever system
        // the program is on. The checksum is the SHA-256 of a short text and not of an installer:
        // it has the right form, 64 hexadecimal digits, but no file stands behind it.
        m_backend.table("app_versions")
            .insert(QJsonObject { { "id", "release-1.0.13" }, { "version", "1.0.13+2" },
                { "platform", AppConfig::updatePlatformKey() }, { "is_mandatory", false },
                { "download_url", address },
                { "checksum",
                    QString(
                        QCryptographicHash::hash("kestrova 1.0.13+2", QCryptographicHash::Sha256).toHex()) },
                { "file_size", 5242880 },
                { "changelog_ar",
                    "• حجز الحصص من شاشة الجدول مباشرة\n• تقارير الحضور الشهرية أسرع\n• إصلاحات في طباعة الإيصالات" },
                { "changelog_en",
                    "• Book sessions straight from the timetable\n• Faster monthly attendance reports\n• Receipt printing fixes" },
                { "is_patch", false }, { "created_at", isoDaysAgo(1) } });
    }

    // The procedures answer from the tables, so rows added later count too.
    // Live QR sessions: a start opens one for 90 minutes with 15 on time, its status counts the
    // group's active members (nobody scans on the development server, so nobody arrives), and an
    // end closes it once.
    void registerLiveSessions()
    {
        FakeBackend &backend = m_backend;
        backend.registerProcedure("start_attendance_session", [&backend](const FakeCall &call) -> FakeReply {
            // The three times are counted from one reading of the clock, which keeps them exactly
            // 15 and 90 minutes from the opening: a session opened at 10:00 takes arrivals as on
            // time until 10:15 and closes at 11:30.
            const QDateTime now = QDateTime::currentDateTimeUtc();
            const QJsonObject session
                = backend.table("attendance_sessions")
                      .insert(QJsonObject { { "group_id", call.params.value("p_group_id") },
                          { "center_id", call.params.value("p_center_id") }, { "status", "active" },
                          { "opens_at", WireFormats::isoDateTime(now) },
                          { "on_time_until", WireFormats::isoDateTime(now.addSecs(15 * 60)) },
                          { "closes_at", WireFormats::isoDateTime(now.addSecs(90 * 60)) } });
            // The id comes from the row that insert returned, as none was supplied. The token is
            // that id behind a fixed prefix; the status and end procedures below look the session
            // up by the id, not by the token.
            return QJsonObject { { "session_id", session.value("id") },
                { "session_token", "SESSION-TOKEN:" + session.value("id").toString() },
                { "on_time_until", session.value("on_time_until") },
                { "closes_at", session.value("closes_at") } };
        });
        backend.registerProcedure(
            "get_attendance_session_status", [&backend](const FakeCall &call) -> FakeReply {
                const std::optional<QJsonObject> session
                    = backend.table("attendance_sessions").find("id", call.params.value("p_session_id"));
                if (!session)
                    return FakeReply::error(400, "P0002", "Session not found");
                // Counted anew on each call, so a student who joins or leaves the group during the
                // session changes the figure. Since no one arrives, the same number serves as
                // total and as absent: 2 of 2 for the seeded mathematics group.
                qint64 members = 0;
                for (const QJsonObject &member : backend.table("student_group_enrollments")
                                                     .findAll("group_id", session->value("group_id")))
                    members += member.value("status") == QLatin1String("active") ? 1 : 0;
                const std::optional<QDateTime> closes
                    = WireFormats::parseIsoDateTime(session->value("closes_at").toString());
                // Held at 0 once the closing time has passed, and 0 as well if that time cannot be
                // read. Half an hour after the start it is 3600. It depends on closes_at alone;
                // the stored status changes only through end_attendance_session, not by time
                // running out.
                const qint64 left
                    = closes ? std::max<qint64>(0, QDateTime::currentDateTimeUtc().secsTo(*closes)) : 0;
                return QJsonObject { { "status", session->value("status") }, { "total_students", members },
                    { "present_count", 0 }, { "late_count", 0 }, { "absent_count", members },
                    { "attendance_rate", 0 }, { "time_remaining_seconds", left },
                    { "present_students", QJsonArray {} } };
            });
        backend.registerProcedure("end_attendance_session", [&backend](const FakeCall &call) -> FakeReply {
            const QJsonValue id = call.params.value("p_session_id");
            const std::optional<QJsonObject> session = backend.table("attendance_sessions").find("id", id);
            if (!session)
                return FakeReply::error(400, "P0002", "Session not found");
            // A missing session and one already ended are told apart by their codes, P0002 and
            // P0001. A second call to end the same session therefore fails and does not write the
            // status again.
            if (session->value("status") != QLatin1String("active"))
                return FakeReply::error(400, "P0001", "Session already closed");
            backend.table("attendance_sessions").update("id", id, QJsonObject { { "status", "ended" } });
            return FakeReply::empty();
        });
    }

    // The procedures about the caller and the centre. They can be registered before a single row
    // exists, because each one looks its rows up when it is called.
    void registerProcedures()
    {
        FakeBackend &backend = m_backend;
        backend.registerProcedure("get_my_role", [&backend](const FakeCall &call) -> FakeReply {
            return roleOf(backend, call.userId, call.params.value("p_center_id").toString());
        });
        // The approved centre's billing policy, stored on its row as the settings send it.
        backend.registerProcedure(
            "update_center_billing_config", [&backend](const FakeCall &call) -> FakeReply {
                const QJsonObject &p = call.params;
                if (p.value("p_center_id").toString() != kCenter)
                    return FakeReply::error(404, "PGRST116", "centre not found");
                // Built from the request alone, with nothing carried over from the old
                // configuration. A parameter that is not sent is undefined and its key is left
                // out, so a caller who wants to keep a setting has to send it again.
                const QJsonObject stored { { "billing_type", p.value("p_billing_type") },
                    { "monthly_payment_mode", p.value("p_monthly_payment_mode") },
                    { "sessions_per_cycle", p.value("p_sessions_per_cycle") },
                    { "grace_sessions", p.value("p_grace_sessions") },
                    { "max_debt_sessions", p.value("p_max_debt_sessions") } };
                backend.table("centers").update("id", kCenter, QJsonObject { { "billing_config", stored } });
                return FakeReply::empty();
            });
        backend.registerProcedure("get_my_permissions", [&backend](const FakeCall &call) -> FakeReply {
            const QJsonValue role = roleOf(backend, call.userId, call.params.value("p_center_id").toString());
            // A caller without a role gets an empty list here. Passing him to permissionsOf would
            // give him its fallback list, which includes viewing and adding students.
            return role.isString() ? FakeReply(permissionsOf(role.toString())) : FakeReply(QJsonArray());
        });
        backend.registerProcedure(
            "get_unread_notifications_count", [&backend](const FakeCall &call) -> FakeReply {
                int unread = 0;
                // Counts by user alone, without regard to the centre. A row with no is_read reads
                // as false and counts as unread. The seed gives 4 for the owner and 2 for each
                // member of the team.
                for (const QJsonObject &row : backend.table("notifications").findAll("user_id", call.userId))
                    unread += row.value("is_read").toBool() ? 0 : 1;
                return QJsonValue(unread);
            });
        FakeNotifications::registerProcedures(backend);
        // A deleted group stays as a row marked deleted, as the backend keeps it.
        backend.registerProcedure("safe_delete_group", [&backend](const FakeCall &call) -> FakeReply {
            const QJsonValue id = call.params.value("p_group_id");
            const std::optional<QJsonObject> group = backend.table("groups").find("id", id);
            // A group of another centre gets the same answer as one that does not exist, so the
            // caller must name both the group and its own centre correctly.
            if (!group || group->value("center_id") != call.params.value("p_center_id"))
                return FakeReply::error(400, "P0002", "Group not found");
            // Only deleted_at is written; members, slots and is_active stay as they were. Whatever
            // lists groups therefore has to look at this mark itself, as the revenue report and
            // the dashboard do.
            backend.table("groups").update("id", id,
                QJsonObject { { "deleted_at", WireFormats::isoDateTime(QDateTime::currentDateTimeUtc()) } });
            return QJsonValue(true);
        });
        registerStaffAccountCreation();
    }

    // The staff users page's new accounts: a managers-only procedure that makes an account the
    // new member signs in with (the phone's login address and the password the program drew) and
    // the users row that binds it to the centre.
    void registerStaffAccountCreation()
    {
        FakeBackend &backend = m_backend;
        backend.registerProcedure("create_staff_user", [&backend](const FakeCall &call) -> FakeReply {
            const QJsonObject &p = call.params;
            const QString centerId = p.value("p_center_id").toString();
            // The permission is settled before the phone is looked at, so a caller who may not add
            // staff gets 403 whether or not the phone is taken. A stranger's role is null, which
            // equals neither name and is refused in the same way.
            const QJsonValue callerRole = roleOf(backend, call.userId, centerId);
            if (callerRole != QJsonValue(QStringLiteral("owner"))
                && callerRole != QJsonValue(QStringLiteral("manager")))
                return FakeReply::error(403, "42501", "only the centre's managers add staff accounts");
            const QString phone = p.value("p_phone").toString();
            const QString email = FormValidators::staffLoginEmail(phone, AppConfig::staffLoginDomain());
            // Two accounts with one phone would share one login address, so looking up the derived
            // address is enough to find a duplicate. An empty id means the address is free. The
            // check must come before createUser, or the second account would already have been
            // attempted.
            if (!backend.userIdByEmail(email).isEmpty())
                return FakeReply::error(409, "23505", "a user with this phone already exists");
            const QString name = p.value("p_full_name").toString();
            const QString role = p.value("p_role").toString();
            // The new id goes into the users row together with the centre; that pair is what lets
            // roleOf recognise the new member at the first sign-in. An account without the row
            // would count as a stranger to the centre.
            const QString id = backend.createUser(email, p.value("p_password").toString(),
                QJsonObject {
                    { "full_name", name }, { "role", role }, { "center_id", centerId }, { "phone", phone } });
            backend.table("users").insert(QJsonObject { { "id", id }, { "email", email },
                { "full_name", name }, { "phone", phone }, { "user_type", role }, { "role", role },
                { "default_center_id", centerId }, { "is_active", true },
                { "created_at", WireFormats::isoDateTime(QDateTime::currentDateTimeUtc()) } });
            return QJsonObject { { "user_id", id } };
        });
    }

    // The caller's role in the centre: "owner" for its administrator, else the role of the users
    // row that belongs to the centre, else "teacher" for an active employment; null for a stranger.
    static QJsonValue roleOf(FakeBackend &backend, const QString &userId, const QString &centerId)
    {
        // An empty id is a caller who is not signed in. Stopping here keeps it from matching a
        // centre without an administrator, whose missing admin_user_id also reads as an empty
        // string.
        if (userId.isEmpty())
            return QJsonValue::Null;
        // The centre is asked first because its administrator also has a users row with the role
        // "center_admin" and, in the approved centre, a teacher's employment. In any other order
        // he would be taken for one of those and lose the "owner" role that create_staff_user
        // requires.
        const std::optional<QJsonObject> center = backend.table("centers").find("id", centerId);
        if (center && center->value("admin_user_id").toString() == userId)
            return QStringLiteral("owner");
        const std::optional<QJsonObject> user = backend.table("users").find("id", userId);
        if (user && user->value("default_center_id").toString() == centerId)
            return user->value("role");
        // Reached when the user's home centre is a different one, or there is no users row:
        // someone who also teaches here is a "teacher" in this centre, whatever role he has at
        // home. An employment that is not active gives no role.
        for (const QJsonObject &row :
            backend.table("teacher_enrollments").findAll("teacher_user_id", userId)) {
            if (row.value("center_id").toString() == centerId
                && row.value("employment_status").toString() == u"active")
                return QStringLiteral("teacher");
        }
        return QJsonValue::Null;
    }

    // The support procedures and one ticket the support team has answered.
    void seedSupport(const QString &owner)
    {
        FakeSupport::install(m_backend);
        // The inserted row is kept because the ticket's id is assigned on insertion and both
        // messages below have to carry it.
        const QJsonObject ticket = m_backend.table("support_tickets")
                                       .insert(QJsonObject { { "center_id", kCenter },
                                           { "subject", "لا تظهر الفاتورة عند الطباعة" },
                                           { "description", "عند طباعة فاتورة الطالب تظهر صفحة فارغة" },
                                           { "category", "technical" }, { "priority", "high" },
                                           { "status", "in_progress" }, { "created_at", isoDaysAgo(2) } });
        const QString id = ticket.value("id").toString();
        // The conversation opens with the ticket's own description, dated the same day, and the
        // reply follows a day later. The flag is false for the owner's message and true for the
        // team's; "support-team" is a plain sender name and not one of the accounts created here.
        FakeSupport::addMessage(m_backend, id, owner,
            QStringLiteral("عند طباعة فاتورة الطالب تظهر صفحة فارغة"), false, isoDaysAgo(2));
        FakeSupport::addMessage(m_backend, id, QStringLiteral("support-team"),
            QStringLiteral("شكراً لتواصلكم، نعمل على حل المشكلة وسنوافيكم قريباً."), true, isoDaysAgo(1));
    }

    // Not owned. The registered lambdas go on using the same object after this Seeder is gone, so
    // whoever created the backend must keep it for as long as it answers requests.
    FakeBackend &m_backend;
};

} // namespace

// The one way in to the seeding. The accounts come back in the order run() lists them, ready to be
// shown to whoever starts the server.
QList<DevAccount> seedDevBackend(FakeBackend &backend)
{
    return Seeder(backend).run();
}

// Adds a fee for a moment chosen by the caller instead of the machine's clock, for a backend that
// already has "st-2". The invoice has a fixed id, so it is meant to be added once per backend: 600
// asked, 100 paid, 500 still open, which agrees with the stored "partial".
void seedFeeOfMonth(FakeBackend &backend, const QDateTime &now)
{
    // The month is that of the date as the caller's time zone sees it, while the payment's stamp
    // below is converted to UTC. Near the turn of a month the two can therefore show different
    // months.
    const QDate month = now.date();
    backend.table("student_invoices")
        .insert(QJsonObject { { "id", "inv-now" }, { "student_id", "st-2" }, { "center_id", kCenter },
            { "month", month.month() }, { "year", month.year() }, { "total_amount", 600 },
            { "status", "partial" } });
    backend.table("invoice_payments")
        .insert(QJsonObject { { "invoice_id", "inv-now" }, { "amount", 100 }, { "payment_method", "cash" },
            { "paid_at", now.toUTC().toString(Qt::ISODate) } });
}

// Registers add_payment_to_invoice under the name seedFeeDesk uses, this time as a backend whose
// procedure has no p_payment_id parameter. A client that sends the id must then cope with the
// refusal and book the payment without it.
void takeNoPaymentIds(FakeBackend &backend)
{
    backend.registerProcedure("add_payment_to_invoice", [&backend](const FakeCall &call) -> FakeReply {
        // The presence of the key decides, not its value: even a null p_payment_id is refused. A
        // call without the key is booked exactly as the seeded procedure books it, at the current
        // time.
        if (call.params.contains("p_payment_id"))
            return FakeInvoices::noProcedureTakingAPaymentId();
        return FakeInvoices::bookPayment(backend, call.params, QDateTime::currentDateTimeUtc());
    });
}
