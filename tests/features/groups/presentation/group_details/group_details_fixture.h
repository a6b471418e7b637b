/*
 * Runs the real group page over a fake backend held in memory, so a test checks both what is shown
 * and what was stored or sent. A test first puts rows in with addGroup, addSlot, addMember and
 * setPayment, then calls openPage, because the page reads them while it loads. The other helpers
 * act on the open page by object name, as a user would. They share `page`, which turns null once
 * the page is deleted, the payment rows the backend answers with, and the console lines caught so
 * far.
 */
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "core/database/app_database.h"
#include "core/routing/app_router.h"
#include "features/groups/presentation/group_details/group_details_screen.h"
#include "features/groups/presentation/group_details/group_student_card.h"
#include "platform/async.h"
#include "platform/console.h"
#include "support/screen_test.h"

// The program signed in to centre "c1" over the fake backend, with the groups area's tables and
// relations, two subjects, two rooms, and the month's payment rows the test sets. The group page
// is pushed over the home page through the router, as the groups list pushes it.
class GroupDetailsTest : public ScreenTest
{
protected:
    static inline const QString centre = QStringLiteral("c1");

    GroupDetailsTest()
    {
        for (const char *name : { "students", "student_group_enrollments", "schedules", "classrooms",
                 "teachers", "attendance_sessions", "student_courses", "student_enrollments",
                 "teacher_courses", "course_prices" })
            fake.table(QString::fromLatin1(name));
        // Each relation reads as table, column, target table: a group's course_id points at a row
        // of courses.
        fake.addForeignKey("groups", "course_id", "courses");
        fake.addForeignKey("groups", "teacher_id", "teachers");
        fake.addForeignKey("teachers", "user_id", "users");
        fake.addForeignKey("schedules", "classroom_id", "classrooms");
        fake.addForeignKey("student_group_enrollments", "student_id", "students");
        fake.addForeignKey("student_group_enrollments", "group_id", "groups");
        fake.addForeignKey("student_courses", "course_id", "courses");
        fake.addForeignKey("student_enrollments", "student_id", "students");
        fake.addForeignKey("teacher_courses", "course_id", "courses");
        // The id "math" is the one mathGroup and addSlot refer to, and its fee of 150 is
        // mathGroup's default.
        fake.table("courses").insert(
            QJsonObject { { "id", "math" }, { "name", "رياضيات" }, { "center_id", centre }, { "fee", 150 } });
        fake.table("courses").insert(QJsonObject {
            { "id", "physics" }, { "name", "فيزياء" }, { "center_id", centre }, { "fee", 200 } });
        // addSlot takes a room by its id, while the dialog and the slot boxes show its name.
        fake.table("classrooms")
            .insert(QJsonObject {
                { "id", "r1" }, { "name", "قاعة 1" }, { "capacity", 30 }, { "center_id", centre } });
        fake.table("classrooms")
            .insert(QJsonObject {
                { "id", "r2" }, { "name", "قاعة 2" }, { "capacity", 20 }, { "center_id", centre } });
        // `paymentRows` is read at each call, so setPayment works after construction too. The
        // call's parameters are ignored: the same rows answer for whichever group is asked about.
        fake.registerProcedure(
            "get_group_payment_status", [this](const FakeCall &) -> FakeReply { return paymentRows; });
        Console::setSink([this](const QString &line) { console.append(line); });
    }

    // The sink captured this object; left in place, a later console line would be appended to a
    // destroyed list.
    ~GroupDetailsTest() override { Console::setSink(nullptr); }

    // A subclass that overrides this calls it first, so that its own rows and pages come after the
    // sign-in.
    void SetUp() override
    {
        signInToCentre(centre);
        fake.table("centers").update("id", centre, QJsonObject { { "center_type", "center" } });
    }

    // A group of "math" as the groups list hands it over.
    static Group mathGroup(const QString &id = QStringLiteral("g1"), qint64 maxStudents = 20,
        qint64 currentStudents = 2, std::optional<double> fee = 150)
    {
        Group group;
        group.id = id;
        group.centerId = centre;
        group.courseId = QStringLiteral("math");
        group.courseName = QStringLiteral("رياضيات");
        // The id is part of the name, "g1" giving "مجموعة g1", so two groups in one test can be
        // told apart.
        group.groupName = QStringLiteral("مجموعة ") + id;
        group.teacherName = QStringLiteral("أ. سامي");
        group.maxStudents = maxStudents;
        // A given figure, not a count of the rows addMember adds: the default stays 2 even when a
        // test adds one member.
        group.currentStudents = currentStudents;
        group.monthlyFee = fee;
        // Day 0 reads as "السبت" and the hours as "4:00 م - 6:00 م". The schedule tab shows these
        // when the group's slots could not be loaded.
        group.dayOfWeek = 0;
        group.startTime = QStringLiteral("16:00");
        group.endTime = QStringLiteral("18:00");
        return group;
    }

    // The group's row on the backend, with the same values.
    void addGroup(const Group &group)
    {
        QJsonObject row { { "id", group.id }, { "center_id", centre }, { "course_id", group.courseId },
            { "group_name", group.groupName },
            { "teacher_name", group.teacherName ? QJsonValue(*group.teacherName) : QJsonValue() },
            { "status", "active" }, { "max_students", group.maxStudents },
            { "current_students", group.currentStudents }, { "created_at", "2026-01-01T10:00:00Z" } };
        // What is tested is presence, not value: a fee of 0 is written to the row, while no fee
        // leaves the column out. The teacher differs, being written as null when absent.
        if (group.monthlyFee)
            row.insert("monthly_fee", *group.monthlyFee);
        if (group.dayOfWeek)
            row.insert("day_of_week", *group.dayOfWeek);
        if (group.startTime)
            row.insert("start_time", *group.startTime);
        if (group.endTime)
            row.insert("end_time", *group.endTime);
        fake.table("groups").insert(row);
    }

    // A weekly slot on the backend's timetable; `day` as the backend writes it ("saturday").
    void addSlot(const QString &id, const QString &groupId, const QString &day, const QString &start,
        const QString &end, const QString &room = {}, const QString &status = QStringLiteral("scheduled"))
    {
        QJsonObject row { { "id", id }, { "center_id", centre }, { "group_id", groupId },
            { "course_id", "math" }, { "day_of_week", day }, { "start_time", start }, { "end_time", end },
            { "status", status } };
        // A slot without a room has no classroom_id at all, rather than an empty one.
        if (!room.isEmpty())
            row.insert("classroom_id", room);
        fake.table("schedules").insert(row);
    }

    // A student of the centre who is an active member of the group.
    void addMember(
        const QString &studentId, const QString &name, const QString &groupId = QStringLiteral("g1"))
    {
        // Membership takes two rows, the student and the enrollment that links it to the group.
        // The enrollment's id comes from the student's, "s1" giving "m-s1", so this suits one
        // group per student.
        fake.table("students")
            .insert(QJsonObject { { "id", studentId }, { "full_name", name }, { "center_id", centre },
                { "status", "active" }, { "phone", "0100000000" } });
        fake.table("student_group_enrollments")
            .insert(QJsonObject { { "id", "m-" + studentId }, { "student_id", studentId },
                { "group_id", groupId }, { "center_id", centre }, { "status", "active" },
                { "enrollment_date", "2026-01-02" }, { "created_at", "2026-01-02T09:00:00Z" },
                { "updated_at", "2026-01-02T09:00:00Z" } });
    }

    // Rows are appended, so a second call for the same student adds a row and does not replace the
    // first. Call it before the load that should see it.
    void setPayment(const QString &studentId, const QString &status, double total, double remaining)
    {
        paymentRows.append(QJsonObject { { "student_id", studentId }, { "invoice_status", status },
            { "total_amount", total }, { "remaining", remaining } });
    }

    // Pushes the page for `group` and, unless told otherwise, waits for its first load.
    GroupDetailsScreen *openPage(const Group &group, bool wait = true)
    {
        // `page` only watches the page and follows the latest one opened; closing goes through the
        // router.
        page = new GroupDetailsScreen(group);
        // Started and not awaited, as the test has to go on while the page is open.
        Async::start(router->pushPage(page));
        // Pass false when a route is held back, since that load cannot end until the test releases
        // it.
        if (wait)
            waitUntilLoaded();
        return page;
    }

    // The first settle gives a load just asked for time to begin; read too early, isLoading would
    // still be false and end the wait at once. The last one lets the widgets follow the new state.
    // A page that is gone counts as loaded.
    void waitUntilLoaded()
    {
        settle();
        drive([this] { return !page || !page->state().isLoading(); });
        settle();
    }

    // Clicks the middle of the tab as a user would. Index 0 is the students, 1 the schedule, 2 the
    // statistics.
    void showTab(int index)
    {
        auto *tabs = find<QTabWidget>("groupTabs");
        QTest::mouseClick(
            tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(index).center());
        settle();
    }

    // The text of the shown label of that name, empty when none is shown.
    QString label(const QString &name) const
    {
        // A shown widget that is not a QLabel gives an empty text as well, as the cast then yields
        // null.
        auto *shownLabel = qobject_cast<QLabel *>(shown(name));
        return shownLabel ? shownLabel->text() : QString();
    }

    // Pending events run first, so that cards just added or hidden are counted rightly. With the
    // page closed the list is empty.
    QList<GroupStudentCard *> cards() const
    {
        QApplication::processEvents();
        QList<GroupStudentCard *> visible;
        if (!page)
            return visible;
        for (GroupStudentCard *card : page->findChildren<GroupStudentCard *>()) {
            if (card->isVisible())
                visible.append(card);
        }
        return visible;
    }

    QStringList cardNames() const
    {
        QStringList names;
        for (GroupStudentCard *card : cards())
            names.append(requiredChild<QLabel>(card, "studentName")->text());
        return names;
    }

    // Throws instead of returning null, so callers can use the card at once. Of two cards with the
    // same name the first is given.
    GroupStudentCard *card(const QString &name) const
    {
        for (GroupStudentCard *shownCard : cards()) {
            if (requiredChild<QLabel>(shownCard, "studentName")->text() == name)
                return shownCard;
        }
        throw MissingWidget(QStringLiteral("the card of \"%1\"").arg(name), page);
    }

    // isVisibleTo asks whether the label would show if `in` did, so a label hidden on its own
    // reads as empty. A null `in` reads as empty too, which lets callers pass the result of
    // shown() directly.
    static QString textIn(QWidget *in, const QString &name)
    {
        auto *found = in ? in->findChild<QLabel *>(name) : nullptr;
        return found && found->isVisibleTo(in) ? found->text() : QString();
    }

    // Opens the card's menu and picks "transferAction" or "withdrawAction".
    void chooseInMenu(GroupStudentCard *shownCard, const QString &action)
    {
        // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
        ASSERT_NE(shownCard, nullptr);
        click(requiredChild<QWidget>(shownCard, "studentMenuButton"));
        QMenu *menu = shownCard->menu();
        ASSERT_NE(menu, nullptr);
        // The menu is a window of its own and must be on screen before a click can be sent to it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QAction *item = menu->findChild<QAction *>(action);
        ASSERT_NE(item, nullptr) << qPrintable(action);
        // Menu entries are actions, not widgets, so the click goes to the rectangle the menu gives
        // the action.
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
        settle();
    }

    // Does `act` and waits for the message it leads to; gives its text.
    QString noticeAfter(const std::function<void()> &act)
    {
        // Counted before `act` runs, so an older message is not taken for the answer and one that
        // arrives during `act` still counts.
        const qsizetype before = snackBarsShown().size();
        act();
        drive([&] { return snackBarsShown().size() > before; });
        settle();
        return snackBarsShown().last();
    }

    // Waits until the shown widget of that name appears; stops the test when it does not.
    QWidget *waitFor(const QString &name)
    {
        drive([&] { return shown(name) != nullptr; });
        return required(shown(name), name);
    }

    // The label of that name, once shown.
    QLabel *waitForLabel(const QString &name)
    {
        return required(qobject_cast<QLabel *>(waitFor(name)), QStringLiteral("QLabel \"%1\"").arg(name));
    }

    // Counts what was sent so far; 0 for a PATCH shows that a dialog refused before saving.
    qsizetype requests(const QString &method, const QString &path) const
    {
        return fake.requestsTo(method, path).size();
    }

    QPointer<GroupDetailsScreen> page;
    QJsonArray paymentRows;
    QStringList console;
};
