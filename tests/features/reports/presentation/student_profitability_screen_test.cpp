/*
 * Checks the student profitability page from the procedure's reply to the drawn cards, along with
 * its empty and failed outcomes. Each test registers the answer of "get_student_profitability"
 * first, then signs in as owner, opens the page and waits for the result, because the load runs on
 * its own. Cards are read back through the helpers of the test class, and the log is used to tell
 * a finished load from one still running.
 */
#include <QProgressBar>

#include "core/l10n/app_strings.h"
#include "core/utils/form_utils.h"
#include "features/reports/presentation/student_profitability_card.h"
#include "hub_report_pages_fixture.h"
#include "shared/widgets/elided_label.h"

namespace {

class StudentProfitabilityScreenTest : public HubReportPagesTest
{
protected:
    // "get_student_profitability" answers `rows` for "c1".
    void answerProfitability(const QJsonArray &rows)
    {
        // The rows are captured by value, since the handler runs after the caller's array may be
        // gone. Another centre's id gets an empty list, so a wrong id shows up as missing cards.
        fake.registerProcedure("get_student_profitability", [rows](const FakeCall &call) -> FakeReply {
            return call.params.value("p_center_id").toString() == "c1" ? FakeReply(rows)
                                                                       : FakeReply(QJsonArray {});
        });
    }

    static QList<StudentProfitabilityCard *> cardsOf(QWidget *page)
    {
        QList<StudentProfitabilityCard *> cards;
        for (auto *card : page->findChildren<StudentProfitabilityCard *>()) {
            // Visibility is asked relative to the page, so a card counts even if the page itself
            // is not on screen.
            if (card->isVisibleTo(page))
                cards.append(card);
        }
        return cards;
    }

    static QString labelOf(QWidget *card, const char *name)
    {
        auto *label = card->findChild<QLabel *>(QString::fromLatin1(name));
        // An elided label may display a shortened text, so its full one is compared. The cast of a
        // null pointer gives null, so a missing label ends up as an empty string.
        if (auto *elided = qobject_cast<ElidedLabel *>(label))
            return elided->fullText();
        return label ? label->text() : QString();
    }
};

} // namespace

TEST_F(StudentProfitabilityScreenTest, EachRowIsACardInItsVerdictsColour)
{
    // The rows also cover incomplete replies: a missing name becomes "Unknown", an amount that is
    // not a number counts as 0, and a missing or unknown status gets the orange eye.
    const struct
    {
        QJsonObject row;
        Tone tone;
        AppIcon icon;
        const char *name;
        QString amounts;
        const char *reliability;
        // The bar counts hundredths of a percent, 87.26 giving 8726, and is held between 0 and
        // barSteps: -4 gives 0 and 130 gives the full bar. The label is not held and still reads
        // "-4.0%" and "130.0%".
        int bar;
        const char *courses;
    } cases[] = {
        { { { "student_name", "مريم" }, { "total_paid", 1500 }, { "total_invoiced", 2000 },
              { "active_courses_count", 3 }, { "payment_reliability", 87.26 } },
            Tone::orange, AppIcon::eye, "مريم",
            "دفع: " + FormUtils::formatCurrency(1500) + " / " + FormUtils::formatCurrency(2000), "87.3%",
            8726, "3 كورسات نشطة" },
        { { { "student_name", "علي" }, { "total_paid", 750 }, { "total_invoiced", 750 },
              { "active_courses_count", 1 }, { "payment_reliability", 130 }, { "status", "star" } },
            Tone::green, AppIcon::star, "علي", "دفع: 750 ج / 750 ج", "130.0%",
            StudentProfitabilityCard::barSteps, "1 كورسات نشطة" },
        { { { "total_paid", "lots" }, { "payment_reliability", -4 }, { "status", "good" } }, Tone::blue,
            AppIcon::thumbUp, "Unknown",
            "دفع: " + FormUtils::formatCurrency(0) + " / " + FormUtils::formatCurrency(0), "-4.0%", 0,
            "0 كورسات نشطة" },
        { { { "student_name", "Omar" }, { "status", "drain" } }, Tone::red, AppIcon::warning, "Omar",
            "دفع: " + FormUtils::formatCurrency(0) + " / " + FormUtils::formatCurrency(0), "0.0%", 0,
            "0 كورسات نشطة" },
        { { { "student_name", "Lina" }, { "status", "something new" } }, Tone::orange, AppIcon::eye, "Lina",
            "دفع: " + FormUtils::formatCurrency(0) + " / " + FormUtils::formatCurrency(0), "0.0%", 0,
            "0 كورسات نشطة" },
    };
    QJsonArray rows;
    for (const auto &c : cases)
        rows.append(c.row);
    answerProfitability(rows);
    signInWithRole("owner");
    QWidget *page = openProfitability();
    ASSERT_TRUE(drive([&] { return cardsOf(page).size() == qsizetype(std::size(cases)); }));

    const QList<StudentProfitabilityCard *> cards = cardsOf(page);
    // Fatal, since the loop indexes the cards by row; it also relies on the page keeping the order
    // of the reply.
    ASSERT_EQ(cards.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE(c.name);
        StudentProfitabilityCard *card = cards[qsizetype(i)];
        EXPECT_EQ(card->tone(), c.tone);
        EXPECT_EQ(card->icon(), c.icon);
        EXPECT_EQ(labelOf(card, "profitabilityName"), QString::fromUtf8(c.name));
        EXPECT_EQ(labelOf(card, "profitabilityAmounts"), c.amounts);
        EXPECT_EQ(labelOf(card, "profitabilityReliability"), QString::fromUtf8(c.reliability));
        EXPECT_EQ(required(card->findChild<QProgressBar *>("profitabilityBar"), "the reliability bar", card)
                      ->value(),
            c.bar);
        EXPECT_EQ(labelOf(card, "profitabilityCourses"), QString::fromUtf8(c.courses));
    }
    // Most expected amounts above come from this same formatter, so one result is pinned to a
    // literal here; otherwise a change in the format would pass unseen.
    EXPECT_EQ(FormUtils::formatCurrency(1500), "1.5 ألف ج");
    EXPECT_EQ(shown("profitabilityEmpty"), nullptr);
}

TEST_F(StudentProfitabilityScreenTest, NoRowsIsTooLittleToAnalyse)
{
    answerProfitability({});
    signInWithRole("owner");
    // Cleared after the sign-in, so the count of entries below covers only the opening of the
    // page.
    AppLogger::reset();
    openProfitability();
    // The empty body alone does not prove that the load has ended, so the second log entry is
    // waited for too.
    ASSERT_TRUE(drive([this] {
        return shown("profitabilityEmpty") && loggedWith("[StudentProfitabilityScreen]").size() >= 2;
    }));

    ASSERT_NE(shown("profitabilityEmpty"), nullptr);
    EXPECT_EQ(find<QLabel>("profitabilityEmpty")->text(), "لا توجد بيانات كافية للتحليل");
    // Having no rows is a normal result, so no message is shown.
    EXPECT_TRUE(snackBarsShown().isEmpty());
    const QList<LogEntry> logged = loggedWith("[StudentProfitabilityScreen]");
    ASSERT_EQ(logged.size(), 2);
    EXPECT_EQ(logged[1].message, "✅ [StudentProfitabilityScreen] Report loaded");
    EXPECT_EQ(logged[1].data, (QVariantMap { { "count", qint64(0) } }));
}

// A failed call is told as a failure over the empty body, not passed off as "too little data".
TEST_F(StudentProfitabilityScreenTest, AFailedProcedureShowsTheErrorSnackOverTheEmptyBody)
{
    // The error carries a text of its own, so the test can tell whether the server's wording leaks
    // into the message.
    fake.registerProcedure("get_student_profitability", [](const FakeCall &) {
        return FakeReply::error(500, QStringLiteral("XX000"), QStringLiteral("profitability failed"));
    });
    signInWithRole("owner");
    openProfitability();
    // The result is not checked here: if no message comes, the text checks below fail on an empty
    // string.
    drive([this] { return !snackBarText().isEmpty(); });

    EXPECT_TRUE(snackBarText().startsWith("Error: "));
    EXPECT_TRUE(snackBarText().contains(AppStrings::of().serverError()));
    EXPECT_FALSE(snackBarText().contains("profitability failed")) << "the server's own words";
    EXPECT_EQ(snackBarKind(), SnackBarKind::failure);
    EXPECT_NE(shown("profitabilityEmpty"), nullptr);
    EXPECT_EQ(loggedWith("❌ [StudentProfitabilityScreen] Load failed").size(), 1);
}
