/*
 * Builds account statements from JSON, reads the finished PDF back and checks its text, colours
 * and fonts. The helpers make payments whose amounts and days are all different, so a test can
 * tell which rows were printed. The fixture fixes the time zone, because a payment is dated by its
 * local day. Bad input is expected to throw: a payment that is shown needs a readable date, and
 * both font files must load.
 */
#include "features/students/data/account_statement_export_service.h"

#include <QJsonArray>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/pdf/pdf_exception.h"
#include "core/utils/json_read.h"
#include "support/pdf_read_back.h"
#include "support/scoped_time_zone.h"

namespace {

// Without a paid amount the key is left out altogether. A null createdAt, however, is stored under
// its key as a JSON null.
QJsonObject payment(double amount, std::optional<double> paid, QJsonValue createdAt)
{
    QJsonObject p { { QStringLiteral("amount"), amount }, { QStringLiteral("created_at"), createdAt } };
    if (paid)
        p.insert(QStringLiteral("paid_amount"), *paid);
    return p;
}

// Amounts 101, 102, ... on consecutive days of March 2025.
QJsonArray payments(int count)
{
    QJsonArray list;
    // The day follows the counter, so counts up to 31 give valid dates. The paid amount is 50 in
    // each row and cannot be mistaken for one of the amounts.
    for (int i = 1; i <= count; ++i)
        list.append(payment(
            100 + i, 50, QStringLiteral("2025-03-%1T10:00:00+02:00").arg(i, 2, 10, QLatin1Char('0'))));
    return list;
}

// Pixels of the render close to `colour`.
int pixelsLike(const QImage &image, QColor colour)
{
    // Sums the differences of the three channels and accepts less than 30, which leaves room for
    // blended edges. The green and the red searched for below are 263 apart, so no pixel can count
    // for both.
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green())
                    + std::abs(pixel.blue() - colour.blue())
                < 30)
                ++count;
        }
    }
    return count;
}

class AccountStatementPdf : public ::testing::Test
{
protected:
    // Times given in UTC or without an offset turn into a known day only when the local zone is
    // fixed.
    ScopedTimeZone m_zone { "Africa/Cairo" };
};

} // namespace

TEST_F(AccountStatementPdf, ShowsTheTotalsAndTheFirstTenPaymentsOnOnePage)
{
    // The paid total is a JSON integer and the due total a fraction; both are printed with one
    // decimal, as 150.0 and 12.5.
    const QJsonObject statement { { QStringLiteral("total_paid"), 150 },
        { QStringLiteral("total_due"), 12.5 }, { QStringLiteral("payments"), payments(15) } };
    const PdfReadBack pdf(
        AccountStatementExportService::generateAccountStatementPdf(statement, QStringLiteral("يوسف أحمد")));

    ASSERT_EQ(pdf.pageCount(), 1);
    for (const char *text : { "Kestrova", "كشف حساب طالب", "يوسف أحمد", "المدفوع", "150.0 ج", "المتبقي",
             "12.5 ج", "آخر المعاملات", "التاريخ", "المبلغ", "50.0" })
        EXPECT_TRUE(pdf.pageShows(0, QString::fromUtf8(text))) << text;
    // Each row is looked up by amount and by date: 1 to 10 (101.0 to 110.0) must be there, 11 to
    // 15 must not.
    for (int i = 1; i <= 15; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pdf.pageShows(0, QStringLiteral("%1.0").arg(100 + i)), i <= 10);
        EXPECT_EQ(pdf.pageShows(0, QStringLiteral("2025-03-%1").arg(i, 2, 10, QLatin1Char('0'))), i <= 10);
    }
    EXPECT_FALSE(pdf.pageShows(0, QStringLiteral("Page")));
    pdf.savePagePng(0, QStringLiteral("account_statement"));
}

TEST_F(AccountStatementPdf, WithoutPaymentsOrTotalsShowsZerosAndNoTable)
{
    const struct
    {
        const char *name;
        QJsonObject statement;
    } cases[] = {
        { "an empty statement", {} },
        { "an empty payments list",
            { { QStringLiteral("total_paid"), 0 }, { QStringLiteral("payments"), QJsonArray() } } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const PdfReadBack pdf(AccountStatementExportService::generateAccountStatementPdf(
            c.statement, QStringLiteral("الطالب")));
        ASSERT_EQ(pdf.pageCount(), 1);
        // One zero for the paid total and one for the due total. A missing total and a given 0
        // print the same.
        EXPECT_EQ(pdf.timesShown(QStringLiteral("0.0 ج")), 2);
        EXPECT_FALSE(pdf.pageShows(0, QStringLiteral("آخر المعاملات")));
        EXPECT_FALSE(pdf.pageShows(0, QStringLiteral("التاريخ")));
    }
}

TEST_F(AccountStatementPdf, ShowsTheDueTotalInRedOnlyWhileSomethingIsDue)
{
    // The grey of a settled total cannot be told from the edges of black letters; the red can.
    const QColor paidGreen(0x38, 0x8E, 0x3C), dueRed(0xD3, 0x2F, 0x2F);
    const struct
    {
        const char *name;
        QJsonValue due;
        bool red;
    } cases[] = {
        { "due 12.5", 12.5, true },
        { "due 0", 0, false },
        { "nothing due given", QJsonValue(), false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject statement { { QStringLiteral("total_paid"), 150 } };
        // For the null case the key is left out, so that case covers a statement that has no due
        // total.
        if (!c.due.isNull())
            statement.insert(QStringLiteral("total_due"), c.due);
        const QImage page = PdfReadBack(
            AccountStatementExportService::generateAccountStatementPdf(statement, QStringLiteral("ليلى")))
                                .renderPage(0, 50);
        // The paid total is green in all three cases. Finding it proves that coloured text was
        // rendered, so a count of zero for the red means something.
        EXPECT_GT(pixelsLike(page, paidGreen), 0);
        EXPECT_EQ(pixelsLike(page, dueRed) > 0, c.red);
    }
}

TEST_F(AccountStatementPdf, DatesAPaymentByTheLocalDayItWasMade)
{
    // In March Cairo is two hours ahead of UTC. A time without an offset is taken as local, and a
    // moment before midnight must not round up to the next day.
    const struct
    {
        const char *createdAt;
        const char *date;
    } cases[] = {
        { "2025-03-06T01:30:00+02:00", "2025-03-06" },
        { "2025-03-05T23:30:00Z", "2025-03-06" }, // 01:30 in Cairo
        { "2025-03-06T00:15:00", "2025-03-06" },
        { "2025-03-06T23:59:59.999+02:00", "2025-03-06" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.createdAt);
        const QJsonObject statement { { QStringLiteral("payments"),
            QJsonArray { payment(100, std::nullopt, QString::fromUtf8(c.createdAt)) } } };
        const PdfReadBack pdf(
            AccountStatementExportService::generateAccountStatementPdf(statement, QStringLiteral("ليلى")));
        EXPECT_TRUE(pdf.pageShows(0, QString::fromUtf8(c.date)));
        // The neighbouring days are ruled out as well, which catches a shift by the zone in either
        // direction.
        EXPECT_FALSE(pdf.pageShows(0, QStringLiteral("2025-03-05")));
        EXPECT_FALSE(pdf.pageShows(0, QStringLiteral("2025-03-07")));
        // No paid amount reads 0.0, beside the paid total's 0.0 ج.
        EXPECT_TRUE(pdf.pageShows(0, QStringLiteral("100.0")));
    }
}

TEST_F(AccountStatementPdf, APaymentWithoutAReadableDateFailsTheDocument)
{
    // A number is refused too, although it could be taken for a time: only text that parses as a
    // date will do.
    const struct
    {
        const char *name;
        QJsonValue createdAt;
    } cases[] = {
        { "missing", QJsonValue() },
        { "not a date", QStringLiteral("yesterday") },
        { "a number", 1741219800 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonArray list = payments(3);
        // Two good payments surround the bad one. A single unreadable row among those shown stops
        // the whole document; it is not skipped.
        list.replace(1, payment(5, 5, c.createdAt));
        EXPECT_THROW(AccountStatementExportService::generateAccountStatementPdf(
                         { { QStringLiteral("payments"), list } }, QStringLiteral("ليلى")),
            JsonReadError);
    }
    // A payment beyond the ten shown is not read.
    QJsonArray list = payments(11);
    // Index 10 is the eleventh payment, the first one past the limit of ten.
    list.replace(10, payment(5, 5, QStringLiteral("yesterday")));
    EXPECT_NO_THROW(AccountStatementExportService::generateAccountStatementPdf(
        { { QStringLiteral("payments"), list } }, QStringLiteral("ليلى")));
}

TEST_F(AccountStatementPdf, IsSetInTheEmbeddedCairoFacesOrNotWrittenAtAll)
{
    // Even an empty statement uses both the regular and the bold face, so each must be embedded,
    // and no other font may be.
    const PdfReadBack pdf(
        AccountStatementExportService::generateAccountStatementPdf({}, QStringLiteral("ليلى")));
    EXPECT_THAT(pdf.embeddedFonts(),
        testing::UnorderedElementsAre(QStringLiteral("Cairo-Regular"), QStringLiteral("Cairo-Bold")));

    // A missing font ends in an exception, not in a document set in some substitute face.
    const PdfFontFiles broken { QStringLiteral(":/fonts/missing.ttf"),
        QStringLiteral(":/fonts/missing.ttf") };
    EXPECT_THROW(
        AccountStatementExportService::generateAccountStatementPdf({}, QStringLiteral("ليلى"), broken),
        PdfException);
}
