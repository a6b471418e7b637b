/*
 * Drives the subjects screen through real widgets: helper methods seed rows in the fake backend,
 * open the route and find cards, labels and menus by their object names. A test seeds its rows and
 * signs in, calls setBilling() if prices matter, and then openSubjects(), because the screen reads
 * its data when it opens. From there the test acts through click(), type() and choose(), and
 * checks the cards, the notice, the bloc's state or the rows left in the backend. Waiting goes
 * through drive(), which turns on a condition, or settle().
 */
#pragma once

#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <functional>

#include "core/providers/center_provider.h"
#include "core/routing/app_router.h"
#include "features/subjects/bloc/subjects_bloc.h"
#include "features/subjects/data/subjects_local_source.h"
#include "features/subjects/presentation/subject_card.h"
#include "features/subjects/presentation/subjects_screen.h"
#include "shared/widgets/max_extent_grid.h"
#include "support/await.h"
#include "support/screen_test.h"

// The program's router signed in to centre "c1" over the fake backend, whose courses are the
// centre's subjects and whose view "course_prices_view" serves the course prices; the subjects
// screen is opened at "/subjects" and driven as a user would.
class SubjectsScreenTest : public ScreenTest
{
protected:
    static inline const QString centre = QStringLiteral("c1");

    SubjectsScreenTest()
    {
        // No rows are added here, so a test that never calls addPrice() has an empty price view.
        for (const char *name : { "course_prices_view", "course_prices", "teacher_courses" })
            fake.table(QString::fromLatin1(name));
        // The student rows inserted by addCourse() point to their course through this column.
        fake.addForeignKey(
            QStringLiteral("student_courses"), QStringLiteral("course_id"), QStringLiteral("courses"));
        fake.addForeignKey(
            QStringLiteral("teacher_courses"), QStringLiteral("course_id"), QStringLiteral("courses"));
    }

    // A subject of the centre with `students` active students.
    void addCourse(const QString &id, const QString &name, QJsonObject row = {}, int students = 0)
    {
        // insert() replaces a value already in `row`, so id, name and centre come from the
        // arguments. The fee differs: a caller's own value stays, as 150.75 does for "Art", and
        // 300 is filled in where there is none.
        row.insert("id", id);
        row.insert("name", name);
        row.insert("center_id", centre);
        if (!row.contains("fee"))
            row.insert("fee", 300);
        fake.table("courses").insert(row);
        // The row ids are built from the course id, so they do not clash between courses: 3
        // students of "math" become "math-s0", "math-s1" and "math-s2".
        for (int i = 0; i < students; ++i) {
            fake.table("student_courses")
                .insert(QJsonObject {
                    { "id", id + "-s" + QString::number(i) }, { "course_id", id }, { "status", "active" } });
        }
    }

    // A price is tied to its subject by name and not by course id, which lets a test write the
    // name in another case. Without a session price in `fields` it costs 50 a session.
    void addPrice(const QString &id, const QString &subjectName, QJsonObject fields = {})
    {
        fields.insert("id", id);
        fields.insert("center_id", centre);
        fields.insert("subject_name", subjectName);
        fields.insert("is_active", true);
        if (!fields.contains("session_price"))
            fields.insert("session_price", 50);
        fake.table("course_prices_view").insert(fields);
    }

    // The centre's billing type ("monthly", "per_session", "mixed"), read into the centre context.
    void setBilling(const QString &billingType)
    {
        // The row is changed first and then read back with await(), so the centre context holds
        // the new billing type before the screen is opened. Call it before openSubjects().
        fake.table("centers").update("id", centre,
            QJsonObject { { "billing_config", QJsonObject { { "billing_type", billingType } } } });
        await(centerProvider().loadCenterData());
    }

    // Opens the screen and waits until its first load has ended.
    void openSubjects(int width = 1280, int height = 860)
    {
        open(QStringLiteral("/subjects"), width, height);
        // The bloc is null until the screen is shown, so the condition tests for it on each pass.
        // Failure ends the wait as well as success, which lets the test of a failed load use this
        // method too.
        drive([this] {
            SubjectsBloc *holder = bloc();
            return holder
                && (holder->state().status == SubjectsStatus::success
                    || holder->state().status == SubjectsStatus::failure);
        });
    }

    // Null while another screen is shown, so callers can poll it during navigation.
    SubjectsScreen *screen() const
    {
        return qobject_cast<SubjectsScreen *>(shown(QStringLiteral("subjectsScreen")));
    }
    // Null without a screen, and also for a screen that made no bloc.
    SubjectsBloc *bloc() const { return screen() ? screen()->bloc() : nullptr; }

    // The cards in the grid's order.
    QList<SubjectCard *> cards() const
    {
        // With no grid shown, as during the placeholder or the empty state, the list stays empty.
        QList<SubjectCard *> all;
        if (auto *grid = qobject_cast<MaxExtentGrid *>(shown(QStringLiteral("subjectsGrid")))) {
            for (QWidget *card : grid->cards())
                all.append(qobject_cast<SubjectCard *>(card));
        }
        return all;
    }

    QStringList cardNames() const
    {
        QStringList names;
        for (SubjectCard *card : cards())
            names.append(required(
                card->findChild<QLabel *>("subjectCardName"), QStringLiteral("the card's name"), card)
                             ->text());
        return names;
    }

    // Compares the exact name, case included, and throws when no card has it, so a test stops with
    // the missing name in the message and not on a null pointer.
    SubjectCard *card(const QString &name) const
    {
        for (SubjectCard *card : cards()) {
            if (card->subject().name == name)
                return card;
        }
        throw MissingWidget(QStringLiteral("the card of subject \"%1\"").arg(name), nullptr);
    }

    // Includes hidden labels, unlike labelText(), and keeps the order in which findChildren()
    // meets them.
    static QStringList labelTexts(QWidget *in, const QString &name)
    {
        QStringList texts;
        for (QLabel *label : in->findChildren<QLabel *>(name))
            texts.append(label->text());
        return texts;
    }

    // A missing label and a hidden one both give an empty string. isVisibleTo() asks whether the
    // label would show if `in` were shown, so the state of the windows around it does not matter.
    static QString labelText(QWidget *in, const QString &name)
    {
        auto *label = in->findChild<QLabel *>(name);
        return label && label->isVisibleTo(in) ? label->text() : QString();
    }

    // Opens the card's menu and clicks the item ("pricesAction", "editAction", "deleteAction").
    void choose(SubjectCard *card, const QString &item)
    {
        // A failed ASSERT leaves this method but not the test that called it.
        ASSERT_NE(card, nullptr);
        click(required(
            card->findChild<QWidget *>("subjectMenuButton"), QStringLiteral("the card's menu button"), card));
        QMenu *menu = card->menu();
        ASSERT_NE(menu, nullptr);
        // The menu is a window of its own; its geometry and the mouse click below need it to be on
        // the screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QAction *action = menu->findChild<QAction *>(item);
        ASSERT_NE(action, nullptr) << qPrintable(item);
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
        settle();
    }

    // Does `act` and waits for the notice it leads to (a new one, not one shown before); gives
    // its text.
    QString noticeAfter(const std::function<void()> &act)
    {
        // QPointer turns null when the old bar is deleted. A plain pointer could match a new bar
        // that was given the same address, and the wait would then miss it.
        QPointer<SnackBar> before = SnackBar::current(&window);
        act();
        drive([&] {
            SnackBar *now = SnackBar::current(&window);
            return now && (before.isNull() || now != before.data());
        });
        settle();
        return snackBarText();
    }

    // Sends the events straight to the widget, so the result does not depend on where the real
    // cursor is.
    void hover(QWidget *widget, bool on)
    {
        if (on) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)));
            QApplication::sendEvent(widget, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(widget, &leave);
        }
    }

    // Reads the stored list through a new local source, so a test sees what was saved and not what
    // the bloc holds in memory.
    static QList<Subject> cachedSubjects() { return SubjectsLocalSource().getSubjects(); }
};
