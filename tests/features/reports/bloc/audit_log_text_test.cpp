/*
 * Checks that the table names listed here turn into their Arabic labels and that an unknown one,
 * such as a_table_added_later, comes back unchanged, so entries of a new table still say where
 * they belong.
 */
#include <gtest/gtest.h>

#include "features/reports/bloc/audit_log_text.h"

TEST(AuditLogText, TablesReadAsTheCentreCallsThem)
{
    const struct
    {
        const char *table;
        const char *label;
    } cases[] = {
        { "course_prices", "أسعار المواد" },
        { "teacher_salary_tiers", "شرائح المعلمين" },
        { "teacher_bonuses", "مكافآت المعلمين" },
        { "invoice_payments", "مدفوعات الفواتير" },
        { "student_invoices", "فواتير الطلاب" },
        { "expenses", "المصروفات" },
        { "students", "الطلاب" },
        { "a_table_added_later", "a_table_added_later" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(AuditLogText::tableLabel(QString::fromUtf8(c.table)), QString::fromUtf8(c.label));
    }
}
