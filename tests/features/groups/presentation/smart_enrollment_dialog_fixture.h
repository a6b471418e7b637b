/*
 * Seeds one centre in the fake backend, signs in to it and opens the enrolment dialog over the
 * test window. The constructor writes groups, students and memberships before the sign-in; a test
 * may then add rows or change the centre's type, and does so before openDialog, because the
 * dialog's first load starts there. After that the tests act on cards and buttons, wait with
 * waitForList or drive, and read the result through the look-ups. `dialog` is shared by all these
 * helpers and turns null once the dialog is deleted.
 */
#pragma once

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "core/offline/network_monitor.h"
#include "core/providers/center_provider.h"
#include "core/sync/sync_service.h"
#include "features/groups/data/groups_repository.h"
#include "features/groups/presentation/smart_enrollment_dialog.h"
#include "features/groups/presentation/smart_student_card.h"
#include "features/groups/smart_enrollment_scenario.h"
#include "platform/console.h"
#include "shared/widgets/app_button.h"
#include "support/await.h"
#include "support/screen_test.h"

// Centre "c1" over the fake backend with the groups area's tables: the target group meets on
// Saturday (day 0) from 16:00 to 17:30 for the first secondary grade, "member" is in it already,
// and "adam" attends a morning group on the same day. The dialog opens over the test window.
class SmartEnrollmentDialogTest : public ScreenTest
{
protected:
    static inline const QString centre = QStringLiteral("c1");
    static inline const QString firstSecondary = QStringLiteral("الصف الأول الثانوي");

    SmartEnrollmentDialogTest()
    {
        for (const char *name : { "students", "student_group_enrollments", "schedules" })
            fake.table(QString::fromLatin1(name));
        fake.addForeignKey("groups", "course_id", "courses");
        fake.addForeignKey("groups", "teacher_id", "teachers");
        fake.addForeignKey("teachers", "user_id", "users");
        fake.addForeignKey("student_courses", "course_id", "courses");
        fake.addForeignKey("student_group_enrollments", "student_id", "students");
        fake.addForeignKey("student_group_enrollments", "group_id", "groups");
        fake.addForeignKey("student_enrollments", "student_id", "students");
        fake.table("courses").insert(
            QJsonObject { { "id", "math" }, { "name", "رياضيات" }, { "center_id", centre } });

        // No max_students is given, so the default 0 of addBackendGroup stays, which means no
        // limit.
        addBackendGroup("target",
            { { "day_of_week", 0 }, { "start_time", "16:00" }, { "end_time", "17:30" },
                { "grade_level", firstSecondary } });
        // Six hours before the target and without an end time, yet the tests expect "adam" to
        // clash: both groups meet on day 0.
        addBackendGroup("morning", { { "day_of_week", 0 }, { "start_time", "10:00" } });
        SmartEnrollmentScenario::addCandidates(fake, centre);
        addBaseMemberships();
        // The subject's only active student is in the group already.
        addCourseStudent("member");
        // Comes after the seeding, so that any read the sign-in starts finds the rows above.
        signInToCentre(centre);
    }

    // A dialog that closed itself has already cleared the pointer. One still open is deleted here,
    // in the body, while `repository` and `enrolledCalls`, which it was given access to, still
    // exist.
    ~SmartEnrollmentDialogTest() override
    {
        if (dialog)
            delete dialog.data();
    }

    // `fields` wins over the defaults, because inserting an existing key into a QJsonObject
    // replaces its value: { "max_students", 3 } would turn the 0 into 3, while "day_of_week" is
    // simply added.
    void addBackendGroup(const QString &id, QJsonObject fields)
    {
        QJsonObject row { { "id", id }, { "center_id", centre }, { "course_id", "math" },
            { "group_name", id }, { "status", "active" }, { "max_students", 0 }, { "monthly_fee", 0 },
            { "created_at", "2026-01-01T10:00:00Z" } };
        for (auto it = fields.begin(); it != fields.end(); ++it)
            row.insert(it.key(), it.value());
        fake.table("groups").insert(row);
    }

    // Writes straight into the table, so it sends no request, passes none of the group's checks
    // and never shows up in enrolmentRequests.
    void addMembership(const QString &studentId, const QString &groupId)
    {
        fake.table("student_group_enrollments")
            .insert(QJsonObject { { "student_id", studentId }, { "group_id", groupId },
                { "center_id", centre }, { "status", "active" }, { "enrollment_date", "2026-01-02" },
                { "created_at", "2026-01-02T09:00:00Z" }, { "updated_at", "2026-01-02T09:00:00Z" } });
    }

    // Kept apart from the constructor because a test that clears the memberships between its cases
    // has to put these two back.
    void addBaseMemberships()
    {
        addMembership("adam", "morning");
        addMembership("member", "target");
    }

    // Being on the subject is not enough to be offered under it: the grade has to fit and the
    // student must not be in the group yet.
    void addCourseStudent(const QString &studentId)
    {
        fake.table("student_courses")
            .insert(QJsonObject { { "student_id", studentId }, { "course_id", "math" },
                { "status", "active" }, { "center_id", centre } });
    }

    // A centre with staff rather than one teacher: the dialog starts on the subject's students.
    void becomeCentre()
    {
        // The provider does not notice a changed row by itself, hence the second load. A failed
        // assertion leaves this helper only; the calling test goes on.
        fake.table("centers").update("id", centre, QJsonObject { { "center_type", "center" } });
        await(centerProvider().loadCenterData());
        ASSERT_FALSE(centerProvider().isIndependentTeacher());
    }

    // The target group as the details screen hands it over.
    static Group targetGroup(qint64 maxStudents = 0, qint64 currentStudents = 1)
    {
        // Filled by hand, not read from the backend, so a capacity set on the backend's row does
        // not reach the dialog's header. The one current student stands for "member".
        Group group;
        group.id = "target";
        group.centerId = centre;
        group.courseId = "math";
        group.courseName = QStringLiteral("رياضيات");
        group.groupName = QStringLiteral("مجموعة السبت");
        group.gradeLevel = firstSecondary;
        group.maxStudents = maxStudents;
        group.currentStudents = currentStudents;
        group.dayOfWeek = 0;
        group.startTime = QStringLiteral("16:00");
        group.endTime = QStringLiteral("17:30");
        return group;
    }

    // Opens the dialog and, unless told otherwise, waits for its first load to end.
    SmartEnrollmentDialog *openDialog(Group group = targetGroup(), bool waitForLoad = true)
    {
        // The callback captures the fixture, so the dialog must not outlive it. Opening again
        // overwrites the pointer, so a test deletes the former dialog first.
        dialog = SmartEnrollmentDialog::showFor(
            &window, std::move(group), [this] { ++enrolledCalls; }, repository, centerProvider());
        if (waitForLoad)
            waitForList();
        return dialog;
    }

    // A dialog that is gone never meets the condition, so a caller whose dialog may have closed
    // checks `dialog` before calling this.
    void waitForList()
    {
        drive([this] { return dialog && !dialog->state()._isLoading; });
        settle();
    }

    // Keeps the order of the dialog's cards, so comparing the list checks the sorting too; without
    // a dialog it is empty.
    QStringList cardNames() const
    {
        QStringList names;
        if (dialog) {
            for (SmartStudentCard *card : dialog->cards())
                names.append(requiredChild<QLabel>(card, "smartStudentName")->text());
        }
        return names;
    }

    // Matches the whole name and throws when no card has it, so callers use the result without a
    // null check.
    SmartStudentCard *card(const QString &name) const
    {
        for (SmartStudentCard *card :
            required(dialog.data(), QStringLiteral("the enrolment dialog"))->cards()) {
            if (card->student().fullName == name)
                return card;
        }
        throw MissingWidget(QStringLiteral("a card of \"%1\"").arg(name), dialog);
    }

    QString text(const QString &label) { return find<QLabel>(label)->text(); }
    bool isShown(const QString &name) const { return shown(name) != nullptr; }

    // The student ids the backend was asked to enrol, in order.
    QStringList enrolmentRequests() const
    {
        // A body may be one row or an array of rows; of an array only the first row counts, so the
        // list has one id per request.
        QStringList ids;
        for (const FakeRequest &request : fake.requestsTo("POST", "/rest/v1/student_group_enrollments")) {
            const QJsonValue body = request.json();
            const QJsonObject row = body.isArray() ? body.toArray().first().toObject() : body.toObject();
            ids.append(row.value("student_id").toString());
        }
        return ids;
    }

    // Shared with the dialog, so a test can put local rows in beforehand and read back what the
    // dialog saved.
    GroupsRepository repository { NetworkMonitor::instance() };
    QPointer<SmartEnrollmentDialog> dialog;
    // Goes up once per enrolment that added somebody, not once per student.
    int enrolledCalls = 0;
    ConsoleCapture console;
};
