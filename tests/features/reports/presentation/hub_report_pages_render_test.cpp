/*
 * Renders the system log and the audit trail to pictures, filled with entries chosen to differ in
 * level, length, age, user and data. Each test prepares its entries first, opens the page once and
 * then lets `renderAll` go through the languages and themes. A callback passed to `renderAll`
 * brings the page into the wanted state, such as an expanded row or an open dialog, and has to
 * cope with being run again. The checks only count the four pictures; how they look is not
 * compared.
 */
#include <QDialog>

#include "features/reports/presentation/audit_log_row.h"
#include "features/reports/presentation/system_log_entry_row.h"
#include "hub_report_pages_fixture.h"

namespace {

using HubReportPagesRender = HubReportPagesTest;

} // namespace

// Written into the test-output folder "reports": the system log with entries of every level, one
// of them opened, in Arabic and English, light and dark.
TEST_F(HubReportPagesRender, TheSystemLogWithMixedEntries)
{
    // The log is shared by the whole process, so entries left by earlier tests would otherwise
    // appear in the pictures.
    AppLogger::reset();
    AppLogger::info("🚀 [Startup] The program started", QVariantMap { { "version", "2.4.0" } });
    // The only entry given a stack trace, and the one `openFailure` expands.
    AppLogger::error("❌ [PaymentRepository] Saving a payment failed",
        QVariantMap { { "table", "payments" }, { "status", 503 } },
        QStringLiteral("#0 PaymentRepository::save\n#1 RecordPaymentScreen::submit"), ErrorSource::backend);
    AppLogger::log(
        "💥 [Database] The local database could not be opened because the disk is full and nothing more "
        "can be written until space is freed",
        LogType::database, LogLevel::critical);
    AppLogger::warning("⚠️ [Sync] Two changes waited longer than expected");
    AppLogger::log("🧭 /students", LogType::navigation, LogLevel::debug);
    AppLogger::success("✅ [StudentsRepository] 120 students loaded");
    openSystemLog();
    const auto openFailure = [this]() -> QWidget * {
        for (auto *row : window.findChildren<SystemLogEntryRow *>()) {
            // A row that already has its stack trace label is open and is passed over, so repeated
            // runs leave it expanded.
            if (row->isVisible() && row->findChild<QLabel *>("logEntryStackTrace") == nullptr
                && required(row->findChild<QLabel *>("logEntryMessage"), "the entry's message", row)
                       ->text()
                       .contains("PaymentRepository"))
                row->setExpanded(true);
        }
        return nullptr;
    };

    EXPECT_EQ(renderAll("reports", "system_log", openFailure).size(), 4);
    // Keeps these entries from reaching later tests.
    AppLogger::reset();
}

TEST_F(HubReportPagesRender, TheAuditTrailAndAnEntrysDetails)
{
    // The audit rows refer to this user by "u1"; it must exist for them to embed a name.
    fake.table("users").insert(QJsonObject { { "id", "u1" }, { "full_name", "أحمد محمود عبد الله" } });
    // Only the price differs between old and new data, so the details have both a changed and an
    // unchanged field.
    addAuditRow("a1", "UPDATE", "course_prices", 4, "u1",
        QJsonObject { { "old_data", QJsonObject { { "price", 250 }, { "subject_name", "فيزياء" } } },
            { "new_data", QJsonObject { { "price", 300 }, { "subject_name", "فيزياء" } } } });
    addAuditRow("a2", "DELETE", "teacher_bonuses", 90, "u1",
        QJsonObject { { "old_data", QJsonObject { { "amount", 500 } } } });
    // No user and no data, 30 hours old; the next row is 40 days old, so the four ages run from
    // minutes to weeks.
    addAuditRow("a3", "INSERT", "expenses", 60 * 30);
    addAuditRow("a4", "TRUNCATE", "teacher_salary_tiers", 60 * 24 * 40);
    signInWithRole("owner");
    openAuditLog();
    EXPECT_EQ(renderAll("reports", "audit_log").size(), 4);

    const auto openDetails = [this]() -> QWidget * {
        // Opened anew in every theme, so that its colours are the theme's.
        if (auto *open = qobject_cast<QDialog *>(shown("auditLogDetailsDialog"))) {
            // The old dialog must be gone before the row is clicked, or the wait below would be
            // satisfied by it at once.
            open->reject();
            drive([this] { return shown("auditLogDetailsDialog") == nullptr; });
        }
        for (auto *row : window.findChildren<AuditLogRow *>()) {
            // "a1" is the one row with both old and new data.
            if (row->isVisible() && row->entry().id == "a1") {
                click(row);
                drive([this] { return shown("auditLogDetailsDialog") != nullptr; });
            }
        }
        return shown("auditLogDetailsDialog");
    };
    // Uses the page opened above, still showing the same rows.
    EXPECT_EQ(renderAll("reports", "audit_log_details", openDetails).size(), 4);
}
