#pragma once

#include <QJsonObject>
#include <QLabel>

#include "features/reports/presentation/students_report_screen.h"
#include "features/reports/presentation/students_report_student_card.h"
#include "support/qt_printers.h"
#include "support/screen_test.h"

// The students report as the program shows it at "/reports/students", signed in to centre "c1"
// over the fake backend, whose students have students rows and enrolments only.
class StudentsReportScreenTest : public ScreenTest
{
protected:
    StudentsReportScreenTest() { fake.table(QStringLiteral("students")); }

    // `status` and `grade` are the enrolment's; a null grade is none.
    void enrolStudent(const QString &id, const QString &name, const QString &phone,
        const QString &status = QStringLiteral("accepted"),
        const QJsonValue &grade = QStringLiteral("الصف الأول الثانوي"))
    {
        fake.table("students")
            .insert(QJsonObject {
                { "id", id }, { "center_id", "c1" }, { "full_name", name }, { "phone", phone } });
        fake.table("student_enrollments")
            .insert(QJsonObject { { "center_id", "c1" }, { "student_id", id }, { "status", status },
                { "grade_level", grade }, { "enrolled_at", "2025-09-01T08:00:00Z" },
                { "deleted_at", QJsonValue::Null } });
    }

    void openReport(int width = 1440, int height = 900)
    {
        signInToCentre();
        fake.clearRequests();
        open(QStringLiteral("/reports/students"), width, height);
        waitUntilDrawn();
    }

    StudentsReportScreen *screen() const
    {
        return qobject_cast<StudentsReportScreen *>(shown(QStringLiteral("studentsReportScreen")));
    }

    const StudentsReportState &state() const
    {
        return required(screen(), QStringLiteral("the students report"))->bloc().state();
    }

    // Waits until the report, loaded, shows its list, its empty state or its error card.
    void waitUntilDrawn()
    {
        ASSERT_TRUE(drive([this] {
            return screen() && !state().isLoading
                && (shown("reportStudentsList") || shown("reportEmptyState") || shown("reportErrorCard"));
        }));
    }

    // Waits until the report, loaded, lists `names`.
    void waitForNames(const QStringList &names)
    {
        ASSERT_TRUE(drive([&] { return screen() && !state().isLoading && shownNames() == names; }))
            << qPrintable(shownNames().join(", "));
    }

    // Waits until the report, loaded, lists `count` students.
    void waitForCount(qsizetype count)
    {
        ASSERT_TRUE(drive([&] { return screen() && !state().isLoading && shownNames().size() == count; }))
            << qPrintable(shownNames().join(", "));
    }

    void waitForErrorCard()
    {
        ASSERT_TRUE(drive([this] { return screen() && !state().isLoading && shown("reportErrorCard"); }));
    }

    // The report's reads of the enrolments (the centre context reads the table too, for its counts).
    QList<FakeRequest> enrolmentReads() const
    {
        QList<FakeRequest> reads = fake.requestsTo("GET", "/rest/v1/student_enrollments");
        reads.removeIf(
            [](const FakeRequest &read) { return !read.param("select").startsWith("student_user_id"); });
        return reads;
    }

    // The names on the list's cards, top to bottom.
    QStringList shownNames() const
    {
        QStringList names;
        QWidget *list = shown(QStringLiteral("reportStudentsList"));
        if (!list)
            return names;
        for (auto *card : list->findChildren<StudentsReportStudentCard *>())
            names.append(
                required(card->findChild<QLabel *>(QStringLiteral("studentName")), "the student's name", card)
                    ->text());
        return names;
    }

    QString labelIn(const QString &parent, const QString &label) const
    {
        QWidget *widget = shown(parent);
        QLabel *found = widget ? widget->findChild<QLabel *>(label) : nullptr;
        return found ? found->text() : QString();
    }

    QString tile(const QString &name) const { return labelIn(name, QStringLiteral("statValue")); }
};
