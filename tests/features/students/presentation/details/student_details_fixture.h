#pragma once

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

#include <memory>

#include "core/providers/center_provider.h"
#include "core/routing/app_router.h"
#include "features/students/presentation/details/student_details_screen.h"
#include "platform/async.h"
#include "support/await.h"
#include "support/fake_students_roster.h"
#include "support/recording_share_service.h"
#include "support/scoped_time_zone.h"
#include "support/screen_test.h"

// The details screen of student "s1" (منى) of centre "c1" as the program shows it, over the fake
// backend: the student's active student_courses rows with their courses, attendance marks and
// invoice payments, and the centre's courses for the manage dialog. Shares go to a recording
// service.
class StudentDetailsTest : public ScreenTest
{
protected:
    static constexpr const char *centerId = "c1";

    StudentDetailsTest()
    {
        for (const char *name : { "courses", "student_courses", "attendance", "student_invoices",
                 "invoice_payments", "groups", "student_group_enrollments" })
            fake.table(QString::fromLatin1(name));
        fake.table("teacher_courses");
        fake.addForeignKey("student_courses", "course_id", "courses");
        fake.addForeignKey("teacher_courses", "course_id", "courses");
        fake.addForeignKey("attendance", "student_id", "students");
        fake.addForeignKey("invoice_payments", "invoice_id", "student_invoices");
        FakeStudentsRoster::addStudent(fake, "s1", QStringLiteral("منى"), centerId,
            { { "grade_level", "الصف الأول الثانوي" } },
            { { "phone", "01011112222" }, { "address", "شارع النيل" } });
        ShareService::setInstance(share);
    }

    ~StudentDetailsTest() override { ShareService::setInstance(nullptr); }

    // A subject of the centre; with `enrolled`, "s1" takes it.
    void addCourse(const QString &id, const QString &name, const QJsonValue &fee, bool enrolled)
    {
        QJsonObject course { { "id", id }, { "name", name }, { "center_id", centerId } };
        if (!fee.isUndefined())
            course.insert("fee", fee);
        fake.table("courses").insert(course);
        if (enrolled) {
            fake.table("student_courses")
                .insert(QJsonObject { { "student_id", "s1" }, { "course_id", id }, { "center_id", centerId },
                    { "status", "active" } });
        }
    }

    void addMark(const QString &date, const QString &status, const QJsonValue &notes = QJsonValue::Null)
    {
        fake.table("attendance")
            .insert(QJsonObject { { "student_id", "s1" }, { "center_id", centerId }, { "date", date },
                { "status", status }, { "notes", notes } });
    }

    void addPayment(double amount, const QString &paidAt, int month = 1, int year = 2026)
    {
        const QString invoiceId = QStringLiteral("inv-%1-%2").arg(year).arg(month);
        if (!fake.table("student_invoices").find("id", invoiceId)) {
            fake.table("student_invoices")
                .insert(QJsonObject { { "id", invoiceId }, { "student_id", "s1" }, { "center_id", centerId },
                    { "month", month }, { "year", year } });
        }
        fake.table("invoice_payments")
            .insert(QJsonObject { { "invoice_id", invoiceId }, { "amount", amount },
                { "payment_method", "cash" }, { "paid_at", paidAt } });
    }

    void changeStudent(const QJsonObject &fields)
    {
        QJsonObject row = *fake.table("students").find("id", "s1");
        for (auto it = fields.begin(); it != fields.end(); ++it)
            row.insert(it.key(), it.value());
        fake.table("students").remove("id", "s1");
        fake.table("students").insert(row);
    }

    // The centre's billing ("monthly", "per_session", "mixed", "disabled") with more settings.
    void setBilling(const QString &billingType, QJsonObject more = {})
    {
        more.insert("billing_type", billingType);
        fake.table("centers").update("id", centerId, QJsonObject { { "billing_config", more } });
        await(centerProvider().loadCenterData());
    }

    // Signs in and opens the details as the roster pushes them.
    void openDetails(int width = 1280, int height = 900)
    {
        signInToCentre(QString::fromLatin1(centerId));
        pushDetails(width, height);
    }

    void pushDetails(int width = 1280, int height = 900)
    {
        open(QStringLiteral("/students"), width, height);
        Async::start(router->pushNamed("studentDetails", { { "id", "s1" } }));
        waitUntilLoaded();
    }

    StudentDetailsScreen *screen() const
    {
        return qobject_cast<StudentDetailsScreen *>(shown(QStringLiteral("studentDetailsScreen")));
    }

    void waitUntilLoaded()
    {
        drive([this] { return screen() && !screen()->state().isLoading; });
        settle(50);
    }

    // Loads the page again as the F5 key does.
    void pressRefresh()
    {
        // A shortcut answers in the active window only.
        QApplication::setActiveWindow(&window);
        StudentDetailsScreen *details = required(screen(), QStringLiteral("the student's details page"));
        details->setFocus();
        QTest::keyClick(details, Qt::Key_F5);
    }

    void showTab(int index)
    {
        find<QTabWidget>("studentTabs")->setCurrentIndex(index);
        settle(20);
    }

    QString text(const QString &label) const
    {
        auto *found = find<QLabel>(label);
        return found ? found->text() : QString();
    }

    // The texts shown by the labels inside the widget of that name, in order (icons left out).
    QStringList textsIn(const QString &name) const
    {
        QStringList texts;
        if (QWidget *holder = find<QWidget>(name)) {
            for (const QLabel *label : holder->findChildren<QLabel *>()) {
                // Direction marks are not read: they only order what is shown.
                const QString read = QString(label->text()).remove(QChar(0x200E));
                if (!read.isEmpty())
                    texts.append(read);
            }
        }
        return texts;
    }

    QList<FakeRequest> subjectWrites() const
    {
        QList<FakeRequest> writes = fake.requestsTo("POST", "/rest/v1/student_courses");
        writes += fake.requestsTo("PATCH", "/rest/v1/student_courses");
        return writes;
    }

    ScopedTimeZone zone { "Africa/Cairo" };
    std::shared_ptr<RecordingShareService> share = std::make_shared<RecordingShareService>();
};
