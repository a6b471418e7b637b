#pragma once

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "core/database/app_database.h"
#include "core/routing/app_router.h"
#include "core/sync/sync_service.h"
#include "features/attendance/bloc/fast_barcode_bloc.h"
#include "features/attendance/presentation/fast_barcode_attendance_screen.h"
#include "features/groups/data/groups_local_source.h"
#include "features/students/data/students_local_source.h"
#include "support/fake_attendance.h"
#include "support/qt_printers.h"
#include "support/screen_test.h"

// The barcode desk at "/attendance/fast-barcode" in the program's router, signed in to centre "c1"
// and then offline (no connection and the backend gone): the roster, the groups and the memberships are what
// this machine cached. Ali owes nothing; Mona's wallet is 150 short. Both belong to "Math A", only Ali to
// "Physics".
class DeskTest : public ScreenTest
{
protected:
    static inline const QString route = QStringLiteral("/attendance/fast-barcode");
    static inline const QString paidMessage = QStringLiteral("✅ تم تسجيل الحضور - الطالب مسدد بالكامل");
    static inline const QString debtorMessage = QStringLiteral(
        "⚠️ تم تسجيل الحضور - الطالب مديون بمبلغ (150 ج.م)");

    DeskTest()
    {
        for (const char *name :
            { "attendance", "students", "groups", "student_group_enrollments", "center_settings" })
            fake.table(QString::fromLatin1(name));
        FakeAttendance::declareTable(fake);
        signInToCentre();
        Student ali = student("s1", "Ali Hassan");
        Student mona = student("s2", "منى علي");
        mona.walletBalance = -150;
        roster = { ali, mona };
        StudentsLocalSource().saveStudents(roster);
        Group math;
        math.id = "g1";
        math.groupName = "Math A";
        Group physics;
        physics.id = "g2";
        physics.groupName = "Physics";
        GroupsLocalSource().saveGroups({ math, physics });
        addMember("g1", "s1");
        addMember("g1", "s2");
        addMember("g2", "s1");
        // Offline for good: nothing answers, so no reply makes the monitor see the backend again.
        setOnline(false);
        fake.goAway();
    }

    static Student student(const QString &id, const QString &name)
    {
        Student s;
        s.id = id;
        s.name = name;
        s.studentCode = "STD-" + id;
        s.createdAt = QDateTime(QDate(2025, 9, 1), QTime(9, 0));
        return s;
    }

    void addMember(const QString &groupId, const QString &studentId)
    {
        database->groupEnrollments().insertOrUpdate(GroupEnrollment { "m-" + groupId + "-" + studentId,
            groupId, studentId, "2026-01-02", "active", true, clock->now() });
    }

    void openDesk()
    {
        open(route);
        // The desk is the active window, as at the reception desk.
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_TRUE(drive([&] { return shown("groupSelector") != nullptr; }));
        settle();
    }

    FastBarcodeAttendanceScreen *desk() const
    {
        return find<FastBarcodeAttendanceScreen>("fastBarcodeScreen");
    }
    QLineEdit *input() const { return find<QLineEdit>("barcodeInput"); }

    // Types into whatever holds the focus, as the reader does, ends with Enter and waits for the
    // outcome.
    void scan(const QString &code)
    {
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClicks(focused, code);
        QTest::keyClick(focused, Qt::Key_Return);
        ASSERT_TRUE(drive([&] { return !desk()->bloc().state().as<FastBarcodeProcessing>(); }));
        settle();
    }

    QString shownText(const QString &name) const
    {
        const QWidget *label = shown(name);
        return label ? static_cast<const QLabel *>(label)->text() : QString();
    }

    QStringList recentNames() const
    {
        QStringList names;
        for (QLabel *label : desk()->findChildren<QLabel *>("recentName"))
            names << label->text();
        return names;
    }

    QList<Student> roster;
};
