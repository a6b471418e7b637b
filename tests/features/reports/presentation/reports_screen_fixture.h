#pragma once

#include <QPointer>
#include <QSignalSpy>

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>

#include "core/offline/network_monitor.h"
#include "core/providers/center_provider.h"
#include "core/routing/app_router.h"
#include "features/attendance/data/attendance_repository.h"
#include "features/groups/data/groups_local_source.h"
#include "features/groups/data/groups_repository.h"
#include "features/payments/data/payment_repository.h"
#include "features/payments/data/payments_local_source.h"
#include "features/reports/presentation/enhanced_report_card.h"
#include "features/reports/presentation/financial_dashboard_view.h"
#include "features/reports/presentation/info_chip.h"
#include "features/reports/presentation/period_chip.h"
#include "features/reports/presentation/reports_screen.h"
#include "features/reports/presentation/reports_view.h"
#include "features/reports/presentation/smart_financial_dashboard_screen.h"
#include "features/rooms/data/rooms_repository.h"
#include "features/students/data/students_local_source.h"
#include "features/students/data/students_repository.h"
#include "features/subjects/data/subjects_local_source.h"
#include "features/subjects/data/subjects_repository.h"
#include "features/teachers/data/teachers_repository.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/stat_card.h"
#include "support/await.h"
#include "support/fake_attendance.h"
#include "support/qt_printers.h"
#include "support/screen_test.h"

// The reports and financial insights screens as the program shows them, signed in to centre "c1"
// over the fake backend. The roster, subjects and payments come from this machine's fresh caches;
// the attendance marks and the month's revenue report (`revenueReply`) from the backend.
class ReportsScreensTest : public ScreenTest
{
protected:
    ReportsScreensTest()
    {
        for (const char *name : { "classrooms", "invoice_payments", "student_invoices", "lessons", "subjects",
                 "groups", "courses" })
            fake.table(name);
        fake.addForeignKey("invoice_payments", "invoice_id", "student_invoices");
        fake.addForeignKey("groups", "course_id", "courses");
        FakeAttendance::declareTable(fake);
        fake.registerProcedure("get_center_revenue_report", [this](const FakeCall &) -> FakeReply {
            ++revenueCalls;
            return revenueReply;
        });
    }

    static Student reportStudent(const QString &id)
    {
        Student s;
        s.id = id;
        s.name = "طالب " + id;
        s.phone = "0100" + id;
        s.createdAt = QDateTime(QDate(2025, 9, 1), QTime(9, 0));
        return s;
    }

    static Payment reportPayment(const QString &id, double paid, const QDateTime &paidAt)
    {
        Payment p;
        p.id = id;
        p.studentId = "s1";
        p.studentName = "طالب s1";
        p.amount = paid;
        p.paidAmount = paid;
        p.status = PaymentStatus::paid;
        p.paidDate = paidAt;
        return p;
    }

    // Two students, one subject and a payment of today on this machine, written once signed in
    // (the caches are the centre's).
    void seedCentre() { m_seedCentre = true; }

    void writeSeed()
    {
        if (!m_seedCentre)
            return;
        StudentsLocalSource().saveStudents({ reportStudent("s1"), reportStudent("s2") });
        Subject math;
        math.id = "math";
        math.name = "Math";
        math.fee = 150;
        SubjectsLocalSource().saveSubjects({ math });
        PaymentsLocalSource().savePayments({ reportPayment("p1", 250, clock->now()) });
    }

    void addMark(const QString &id, const QString &status)
    {
        fake.table("attendance")
            .insert(QJsonObject { { "id", id }, { "student_id", "s-" + id }, { "session_id", "slot1" },
                { "date", "2026-01-15" }, { "status", status }, { "center_id", "c1" } });
    }

    // Repositories of the test's own, for a screen built outside the router.
    ReportsBloc::Repositories repositories()
    {
        return { m_students, m_teachers, m_subjects, m_payments, m_attendance, m_groups, m_rooms };
    }

    // The views shown, or nullptr while there is none.
    ReportsView *shownReportsView() const
    {
        return qobject_cast<ReportsView *>(shown(QStringLiteral("reportsView")));
    }
    FinancialDashboardView *shownFinanceView() const
    {
        return qobject_cast<FinancialDashboardView *>(shown(QStringLiteral("financialDashboardView")));
    }
    ReportsView *reportsView() const
    {
        return required(shownReportsView(), QStringLiteral("the reports view"));
    }
    FinancialDashboardView *financeView() const
    {
        return required(shownFinanceView(), QStringLiteral("the financial insights view"));
    }

    // Signs in to centre "c1" of the type given ("center" has teachers; "independent_teacher" not).
    void signIn(const QString &centerType = QStringLiteral("center"))
    {
        signInToCentre();
        fake.table("centers").update("id", "c1", QJsonObject { { "center_type", centerType } });
        await(centerProvider().loadCenterData());
        writeSeed();
    }

    // Opens "/reports" signed in and waits for the analytics.
    void openReports(int width = 1440, int height = 900)
    {
        signIn();
        open(QStringLiteral("/reports"), width, height);
        drive([this] {
            ReportsView *view = shownReportsView();
            return view && view->bloc().state().status == ReportsStatus::success
                && shown("reportCard_general");
        });
        settle(100);
    }

    void openFinance(int width = 1440, int height = 900)
    {
        signIn();
        open(QStringLiteral("/financial-insights"), width, height);
        drive([this] {
            FinancialDashboardView *view = shownFinanceView();
            return view && view->bloc().state().status != ReportsStatus::loading
                && view->bloc().state().status != ReportsStatus::initial;
        });
        settle(100);
    }

    // Clicks a report card (a card is no button) and waits until the screen has taken the click:
    // the card shows itself chosen (or is drawn anew), or the students' card opens the students
    // report.
    void tapCard(const QString &name)
    {
        const QPointer<EnhancedReportCard> tapped = find<EnhancedReportCard>(name);
        QSignalSpy taps(tapped.data(), &EnhancedReportCard::tapped);
        click(tapped);
        ASSERT_TRUE(drive([&] {
            auto *card = qobject_cast<EnhancedReportCard *>(shown(name));
            return router->location() != u"/reports" || (card && card != tapped)
                || (card && !taps.isEmpty() && card->isSelected());
        })) << qPrintable(name);
        // The screen takes a tap in a queued call: let it run even when the card was chosen before.
        settle(0);
    }

    bool generated(const QString &kind)
    {
        return drive([&] {
            const ReportsState &state = reportsView()->bloc().state();
            return state.status == ReportsStatus::success && state.currentReport
                && state.currentReport->type == kind;
        });
    }

    QString text(const QString &label) const
    {
        auto *found = qobject_cast<QLabel *>(shown(label));
        return found ? found->text() : QString();
    }

    // The summary chips of the preview, "value label" each.
    QStringList previewChips() const
    {
        QStringList chips;
        QWidget *preview = shown(QStringLiteral("reportPreview"));
        if (!preview)
            return chips;
        for (InfoChip *chip : preview->findChildren<InfoChip *>()) {
            if (chip->isVisible())
                chips << chip->value() + " " + chip->label();
        }
        return chips;
    }

    QJsonObject revenueReply { { "expected_revenue", 2000 }, { "actual_revenue", 1234.6 },
        { "collection_rate", 61.7 }, { "overdue_amount", 765.4 }, { "groups", QJsonArray {} } };
    int revenueCalls = 0;

private:
    bool m_seedCentre = false;
    StudentsRepository m_students { NetworkMonitor::instance() };
    TeachersRepository m_teachers;
    SubjectsRepository m_subjects { NetworkMonitor::instance() };
    PaymentRepository m_payments { NetworkMonitor::instance() };
    AttendanceRepository m_attendance { NetworkMonitor::instance() };
    GroupsRepository m_groups { NetworkMonitor::instance() };
    RoomsRepository m_rooms { NetworkMonitor::instance() };
};
