/*
 * Seeds a fake timetable, opens the real screen on it and reads back both what is drawn and what
 * is stored. A test adds its rows first, then signs in and opens the schedule, because the seeding
 * helpers only write to the fake tables and do not refresh a screen. Loading is asynchronous, so
 * the helpers that open or act wait for the state holder to reach an end state and then settle.
 * The slot id ties it together: the id given to a row is the one looked up on a card and in the
 * backend.
 */
#pragma once

#include <QComboBox>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>

#include <functional>

#include "core/database/app_database.h"
#include "core/providers/center_provider.h"
#include "core/sync/sync_service.h"
#include "features/schedule/bloc/schedule_bloc.h"
#include "features/schedule/presentation/add_session_dialog.h"
#include "features/schedule/presentation/schedule_screen.h"
#include "features/schedule/presentation/schedule_view.h"
#include "features/schedule/presentation/session_card.h"
#include "support/await.h"
#include "support/scoped_time_zone.h"
#include "support/screen_test.h"

// The program's router signed in to centre "c1" over the fake backend, whose "schedules" rows are
// the centre's timetable (each embeds its course, classroom and group); the timetable is opened at
// "/schedule" and driven as a user would, in Cairo's time zone.
class ScheduleScreenTest : public ScreenTest
{
protected:
    static inline const QString centre = QStringLiteral("c1");

    ScheduleScreenTest()
    {
        // The returned tables are ignored: the calls are made for their effect on the fake
        // backend, also in tests that add no such rows.
        for (const char *name : { "schedules", "classrooms", "teacher_courses", "course_prices" })
            fake.table(QString::fromLatin1(name));
        // These links let a slot's row reach its course, room and group, and through the group the
        // teacher and the teacher's user: schedules.group_id to groups.teacher_id to
        // teachers.user_id.
        fake.addForeignKey(
            QStringLiteral("schedules"), QStringLiteral("course_id"), QStringLiteral("courses"));
        fake.addForeignKey(
            QStringLiteral("schedules"), QStringLiteral("classroom_id"), QStringLiteral("classrooms"));
        fake.addForeignKey(QStringLiteral("schedules"), QStringLiteral("group_id"), QStringLiteral("groups"));
        fake.addForeignKey(QStringLiteral("groups"), QStringLiteral("course_id"), QStringLiteral("courses"));
        fake.addForeignKey(
            QStringLiteral("groups"), QStringLiteral("teacher_id"), QStringLiteral("teachers"));
        fake.addForeignKey(QStringLiteral("teachers"), QStringLiteral("user_id"), QStringLiteral("users"));
        fake.addForeignKey(
            QStringLiteral("student_courses"), QStringLiteral("course_id"), QStringLiteral("courses"));
        fake.addForeignKey(
            QStringLiteral("teacher_courses"), QStringLiteral("course_id"), QStringLiteral("courses"));
    }

    // Signs in to the centre, of the type given ("center" has teachers and rooms).
    void signIn(const QString &centerType = QStringLiteral("center"))
    {
        // The type is written after the sign-in, so the provider has to read the centre again.
        // That read is awaited, so a screen opened next meets the type given here.
        signInToCentre(centre);
        fake.table("centers").update("id", centre, QJsonObject { { "center_type", centerType } });
        await(centerProvider().loadCenterData());
    }

    void addCourse(const QString &id, const QString &name)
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

    // A slot of course "math" on Saturday 10:00-11:00; `row` adds to or replaces its columns.
    void addSlot(const QString &id, const QJsonObject &row = {})
    {
        QJsonObject slot { { "id", id }, { "center_id", centre }, { "course_id", "math" },
            { "day_of_week", "saturday" }, { "start_time", "10:00:00" }, { "end_time", "11:00:00" },
            { "status", "scheduled" } };
        // Inserting an existing key replaces its value, so { "course_id", null } turns the default
        // slot into one without a course. The course "math" itself is not created here; a test
        // that needs it calls addCourse.
        for (auto it = row.begin(); it != row.end(); ++it)
            slot.insert(it.key(), it.value());
        fake.table("schedules").insert(slot);
    }

    // Opens the timetable and waits until its first load has ended.
    void openSchedule(int width = 1400, int height = 900)
    {
        open(QStringLiteral("/schedule"), width, height);
        waitForLoad();
    }

    void waitForLoad()
    {
        // The screen may not be up yet, so a null holder counts as not ready. A failed load ends
        // the wait too, and a status left by an earlier load ends it at once; for a reload use
        // andWaitForTheTimetable.
        drive([this] {
            ScheduleBloc *holder = bloc();
            return holder
                && (holder->state().status == ScheduleStatus::success
                    || holder->state().status == ScheduleStatus::failure);
        });
        settle();
    }

    ScheduleScreen *screen() const
    {
        return qobject_cast<ScheduleScreen *>(shown(QStringLiteral("scheduleScreen")));
    }
    ScheduleBloc *bloc() const { return screen() ? screen()->bloc() : nullptr; }

    // The cell of day 0..6 and hour row "HH:00".
    QWidget *cell(int day, const QString &hour) const
    {
        // Day 0 is Saturday and day 6 Friday, so Sunday's eight o'clock cell is "cell_1_08:00".
        return find<QWidget>(QStringLiteral("cell_%1_%2").arg(day).arg(hour));
    }

    static QList<SessionCard *> cardsIn(QWidget *cell)
    {
        return cell ? cell->findChildren<SessionCard *>() : QList<SessionCard *>();
    }

    // The subject of each slot card shown in the cell, top to bottom.
    QStringList subjectsIn(int day, const QString &hour) const
    {
        QStringList ids;
        // Slot ids are collected, so an expectation is written with the ids passed to addSlot.
        for (SessionCard *card : cardsIn(cell(day, hour)))
            ids.append(card->session().id);
        return ids;
    }

    QList<SessionCard *> allCards() const
    {
        QWidget *grid = shown(QStringLiteral("scheduleGrid"));
        // Without a grid the list is empty, just as for a grid without cards.
        return grid ? grid->findChildren<SessionCard *>() : QList<SessionCard *>();
    }

    // Searches the current grid on each call and throws when the slot has no card, so the result
    // can be used without a null check.
    SessionCard *card(const QString &id) const
    {
        for (SessionCard *card : allCards()) {
            if (card->session().id == id)
                return card;
        }
        throw MissingWidget(
            QStringLiteral("the card of slot \"%1\"").arg(id), shown(QStringLiteral("scheduleGrid")));
    }

    QString label(const QString &name) const
    {
        auto *found = find<QLabel>(name);
        return found ? found->text() : QString();
    }

    // Does `act` and waits until the state holder has ended what it started (its next success or
    // failure after a load).
    void andWaitForTheTimetable(const std::function<void()> &act)
    {
        // After an earlier load the status is already success, so waiting for an end state alone
        // would return before the action had begun. The watch is connected before acting to catch
        // even a short loading phase. The action must lead to a load, or the condition is never
        // met.
        bool sawLoading = false;
        QMetaObject::Connection watch = QObject::connect(bloc(), &StateHolderBase::stateChanged, bloc(),
            [&] { sawLoading = sawLoading || bloc()->state().status == ScheduleStatus::loading; });
        act();
        drive([&] { return sawLoading && bloc()->state().status != ScheduleStatus::loading; });
        // The watch writes to a local flag by reference, so it has to be cut before this function
        // returns.
        QObject::disconnect(watch);
        settle();
    }

    AddSessionDialog *addDialog() const
    {
        return qobject_cast<AddSessionDialog *>(shown(QStringLiteral("addSessionDialog")));
    }

    QList<QJsonObject> rowsOf(const QString &table)
    {
        QList<QJsonObject> rows;
        for (const QJsonValue &row : fake.table(table).rows())
            rows.append(row.toObject());
        return rows;
    }

    // An empty result means that no row has this id, which is how the tests recognise a deleted
    // slot.
    std::optional<QJsonObject> backendSlot(const QString &id)
    {
        for (const QJsonObject &row : rowsOf(QStringLiteral("schedules"))) {
            if (row.value("id").toString() == id)
                return row;
        }
        return std::nullopt;
    }

    QList<SyncOperation> queued() const { return sync->queue().operations(); }

    static QStringList itemsOf(QComboBox *box)
    {
        QStringList items;
        for (int i = 0; box && i < box->count(); ++i)
            items.append(box->itemText(i));
        return items;
    }

    // As a member it lasts as long as the test object. Members are built after the base class, so
    // the zone is in place for this class's constructor body but not while ScreenTest is built.
    ScopedTimeZone cairo { "Africa/Cairo" };
};
