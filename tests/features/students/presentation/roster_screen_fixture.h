/*
 * Shows the student roster over a fake backend and gives tests short ways to fill it, open it and
 * look into its rows. A test adds its students first and then calls openRoster(), which signs in,
 * opens the page and waits until the first read has ended. After that, row(), actionOf() and
 * shownNames() look up widgets in the open page. Rows are found by an object name built from the
 * student's id, so ids have to be unique within a test.
 */
#pragma once

#include <QAbstractButton>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>

#include "features/students/bloc/students_bloc.h"
#include "features/students/presentation/student_row.h"
#include "features/students/presentation/students_screen.h"
#include "features/students/presentation/students_view.h"
#include "support/fake_students_roster.h"
#include "support/qt_printers.h"
#include "support/screen_test.h"

// The roster as the program shows it at "/students", over the fake backend's students of centre
// "c1" and get_students_roster.
class RosterScreenTest : public ScreenTest
{
protected:
    // The added students and the sign-in both use this id. They have to match for the students to
    // belong to the centre that is shown.
    static constexpr const char *centerId = "c1";

    // Members are constructed before this body runs, so rosterCalls is ready here although it is
    // declared at the end of the class.
    RosterScreenTest() { FakeStudentsRoster::registerProcedure(fake, rosterCalls); }

    // Students "s01".. named "طالب 1".. with the given enrolment status.
    void addStudents(int count, const QString &status = QStringLiteral("accepted"))
    {
        // The id is padded to two digits and the name is not: the third student is "s03" with a
        // plain 3 in the name. Padding keeps "s02" before "s10" when ids are sorted as text.
        for (int i = 1; i <= count; ++i)
            addStudent(QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0')),
                QStringLiteral("طالب %1").arg(i), QJsonObject { { "status", status } });
    }

    // enrollment and row carry extra fields for the student's two records, for example a status in
    // the first and a phone in the second.
    void addStudent(const QString &id, const QString &name, QJsonObject enrollment = {}, QJsonObject row = {})
    {
        FakeStudentsRoster::addStudent(
            fake, id, name, QString::fromLatin1(centerId), std::move(enrollment), std::move(row));
    }

    // Signs the centre's owner in and opens the roster; waits for its first page.
    void openRoster(int width = 1280, int height = 860)
    {
        signInToCentre(QString::fromLatin1(centerId));
        open(QStringLiteral("/students"), width, height);
        waitUntilIdle();
    }

    StudentsScreen *screen() const { return find<StudentsScreen>(QStringLiteral("studentsScreen")); }
    StudentsBloc &bloc() const
    {
        return *required(screen()->bloc(), QStringLiteral("the roster's state holder"));
    }
    QScrollArea *page() const { return find<QScrollArea>(QStringLiteral("studentsPage")); }
    QScrollArea *strip() const { return find<QScrollArea>(QStringLiteral("studentsStrip")); }

    // Waits until no read of the roster is running and the page shows the last state.
    void waitUntilIdle()
    {
        drive([this] {
            // The screen is looked up again at each poll, because it may not exist yet when the
            // wait begins.
            const StudentsScreen *shown
                = qobject_cast<StudentsScreen *>(this->shown(QStringLiteral("studentsScreen")));
            if (!shown || !shown->bloc())
                return false;
            const StudentsState &state = shown->bloc()->state();
            // The initial state counts as busy too. No read is running then, but nothing has been
            // loaded either, so the wait would otherwise end too early.
            return state.status != StudentsStatus::loading && state.status != StudentsStatus::initial
                && !state.isLoadingMore;
        });
        // The state can be ahead of the widgets, so a little more time lets the rows catch up.
        settle(100);
    }

    StudentRow *row(const QString &studentId) const
    {
        return find<StudentRow>(QStringLiteral("studentRow_") + studentId);
    }

    // The names of the rows shown, top to bottom.
    QStringList shownNames() const
    {
        QList<StudentRow *> rows = screen()->findChildren<StudentRow *>();
        rows.removeIf([](StudentRow *r) { return !r->isVisible(); });
        // findChildren() follows the object tree, not the screen. Comparing heights within the
        // window gives the visible order even for rows that don't share a parent.
        std::sort(rows.begin(), rows.end(), [](StudentRow *a, StudentRow *b) {
            return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
        });
        QStringList names;
        for (StudentRow *r : rows)
            names.append(r->student().name);
        return names;
    }

    QString labelText(const QString &name) const
    {
        auto *label = find<QLabel>(name);
        return label ? label->text() : QString();
    }

    QAbstractButton *actionOf(const QString &studentId, const char *action) const
    {
        // Each row has buttons with the same object names, so the search starts from the student's
        // own row.
        StudentRow *r = row(studentId);
        return required(r->findChild<QAbstractButton *>(QString::fromLatin1(action)),
            QStringLiteral("the row's \"%1\"").arg(QLatin1String(action)), r);
    }

    QList<QJsonObject> rosterCalls;
};
