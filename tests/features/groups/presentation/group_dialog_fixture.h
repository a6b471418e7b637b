#pragma once

#include <QApplication>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "core/offline/network_monitor.h"
#include "core/providers/center_provider.h"
#include "features/groups/data/groups_local_source.h"
#include "features/groups/data/groups_repository.h"
#include "features/groups/presentation/add_edit_group_dialog.h"
#include "features/groups/presentation/group_schedule_step.h"
#include "features/schedule/data/schedule_repository.h"
#include "features/subjects/data/subjects_repository.h"
#include "support/await.h"
#include "support/qt_printers.h"
#include "support/screen_test.h"

// The program's window signed in to centre "c1" (a centre with rooms, not an independent teacher)
// over the fake backend, with the group dialog opened over it on the root's kind of repositories
// and driven as a user would.
class GroupDialogTest : public ScreenTest
{
protected:
    static inline const QString centre = QStringLiteral("c1");

    GroupDialogTest()
    {
        for (const char *name : { "schedules", "classrooms", "teacher_courses", "course_prices" })
            fake.table(QString::fromLatin1(name));
        fake.addForeignKey(QStringLiteral("groups"), QStringLiteral("course_id"), QStringLiteral("courses"));
        fake.addForeignKey(
            QStringLiteral("student_courses"), QStringLiteral("course_id"), QStringLiteral("courses"));
        fake.addForeignKey(
            QStringLiteral("teacher_courses"), QStringLiteral("course_id"), QStringLiteral("courses"));
        fake.addForeignKey(
            QStringLiteral("schedules"), QStringLiteral("classroom_id"), QStringLiteral("classrooms"));
        fake.addForeignKey(
            QStringLiteral("groups"), QStringLiteral("teacher_id"), QStringLiteral("teachers"));
        fake.addForeignKey(QStringLiteral("teachers"), QStringLiteral("user_id"), QStringLiteral("users"));
    }

    ~GroupDialogTest() override
    {
        if (dialog)
            delete dialog.data();
    }

    // Signs in to the centre and makes it a centre with rooms.
    void signIn(const QString &centerType = QStringLiteral("center"))
    {
        signInToCentre(centre);
        fake.table("centers").update("id", centre, QJsonObject { { "center_type", centerType } });
        await(centerProvider().loadCenterData());
    }

    void addSubject(const QString &id, const QString &name)
    {
        fake.table("courses").insert(
            QJsonObject { { "id", id }, { "name", name }, { "center_id", centre }, { "fee", 300 } });
    }

    void addRoom(const QString &id, const QString &name, int capacity)
    {
        fake.table("classrooms")
            .insert(QJsonObject {
                { "id", id }, { "name", name }, { "capacity", capacity }, { "center_id", centre } });
    }

    // A slot of another group on the centre's timetable.
    void addTimetableSlot(const QString &id, const QString &groupId, const QString &day, const QString &start,
        const QString &end, const QString &room)
    {
        fake.table("schedules")
            .insert(QJsonObject { { "id", id }, { "center_id", centre }, { "group_id", groupId },
                { "course_id", "math" }, { "classroom_id", room }, { "day_of_week", day },
                { "start_time", start + QStringLiteral(":00") }, { "end_time", end + QStringLiteral(":00") },
                { "status", "scheduled" } });
    }

    // Opens the dialog over the window and waits until it has loaded (an edited group's slots too).
    void openDialog(std::optional<Group> group = std::nullopt)
    {
        saved = false;
        dialog = AddEditGroupDialog::ask({ groups, subjects, schedule, centerProvider() }, std::move(group),
            &window, [this] { saved = true; });
        drive([this] { return !dialog->isLoading() && find<QWidget>("nextButton")->isEnabled(); });
    }

    void nextStep()
    {
        click("nextButton");
        settle(AddEditGroupDialog::pageMoveMs + 100);
    }

    // Fills the basics of a new group and moves on to the slots.
    void basicsThenSchedule(const QString &grade = QStringLiteral("الصف الأول الثانوي"))
    {
        choose("gradeField", grade);
        nextStep();
        ASSERT_EQ(dialog->currentStep(), 1);
    }

    void addBatch()
    {
        click("addSlotsButton");
        drive([this] { return find<QWidget>("addSlotsButton")->isEnabled(); });
        settle();
    }

    QString dialogNotice() const
    {
        SnackBar *bar = dialog ? SnackBar::current(dialog) : nullptr;
        return bar ? bar->text() : QString();
    }

    AddEditGroupDialog *openDialogOrStop() const
    {
        return required(dialog.data(), QStringLiteral("the group dialog"));
    }

    QList<ScheduleSession> planned() const { return openDialogOrStop()->schedule()->plannedSessions(); }

    // Each planned row as "day | times | room", in list order.
    QStringList plannedRows() const
    {
        // Rows made while the list is shown appear once queued events ran.
        QApplication::processEvents();
        QStringList rows;
        AddEditGroupDialog *shownDialog = openDialogOrStop();
        for (QWidget *row : shownDialog->findChildren<QWidget *>("plannedSlot")) {
            if (!row->isVisibleTo(shownDialog))
                continue;
            rows.append(requiredChild<QLabel>(row, "slotDay")->text() + " | "
                + requiredChild<QLabel>(row, "slotTimes")->text() + " | "
                + requiredChild<QLabel>(row, "slotRoom")->text());
        }
        return rows;
    }

    QList<QAbstractButton *> rowButtons(const QString &name) const
    {
        QApplication::processEvents();
        QList<QAbstractButton *> buttons;
        AddEditGroupDialog *shownDialog = openDialogOrStop();
        for (QAbstractButton *button : shownDialog->findChildren<QAbstractButton *>(name)) {
            if (button->isVisibleTo(shownDialog))
                buttons.append(button);
        }
        return buttons;
    }

    // The planned row's button of that name at `position` in list order.
    QAbstractButton *rowButton(const QString &name, int position) const
    {
        return required(rowButtons(name).value(position),
            QStringLiteral("the planned slot's \"%1\" at %2").arg(name).arg(position), dialog);
    }

    // The lines of the warnings dialog that is open, closed afterwards.
    QStringList warningLines()
    {
        drive([this] { return shown("slotWarningsDialog") != nullptr; });
        QWidget *warnings = required(shown("slotWarningsDialog"), QStringLiteral("the slot warnings dialog"));
        QStringList lines;
        if (auto *added = warnings->findChild<QLabel *>("slotWarningsAdded"))
            lines.append(added->text());
        for (QLabel *line : warnings->findChildren<QLabel *>("slotWarningLine"))
            lines.append(line->text());
        click("slotWarningsOk");
        settle();
        return lines;
    }

    // Saves and waits until the dialog closed or the save ended.
    void save()
    {
        click("nextButton");
        drive([this] { return !dialog || !dialog->isVisible() || find<QWidget>("nextButton")->isEnabled(); });
        settle();
    }

    QList<QJsonObject> rowsOf(const QString &table)
    {
        QList<QJsonObject> rows;
        for (const QJsonValue &row : fake.table(table).rows())
            rows.append(row.toObject());
        return rows;
    }

    QString fieldText(const QString &name) { return find<QLineEdit>(name)->text(); }

    GroupsRepository groups { NetworkMonitor::instance() };
    SubjectsRepository subjects { NetworkMonitor::instance() };
    ScheduleRepository schedule { NetworkMonitor::instance() };
    QPointer<AddEditGroupDialog> dialog;
    bool saved = false;
};
