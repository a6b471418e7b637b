/*
 * Draws the course prices screen and its dialogs, compares the size of labels and buttons with the
 * size their text needs, and grabs each view to a PNG file. The pictures are compared with
 * nothing; a test fails on clipped text, on a misplaced add button or on a file that cannot be
 * written. The language and the theme are set on shared objects, so a look has to be chosen before
 * the screen is built, and each look gets a screen of its own.
 */
#include <QAbstractButton>
#include <QImage>
#include <QLabel>

#include "core/l10n/app_strings.h"
#include "core/theme/theme_manager.h"
#include "course_prices_screen_fixture.h"
#include "support/test_output.h"

namespace {

// Renders the price list and the price dialog into this run's output folder "settings", in both layout
// directions and both themes, and checks that no text is cut.
class CoursePricesRenderTest : public CoursePricesScreenTest
{
protected:
    static void useLook(const QString &language, ThemeMode mode)
    {
        AppStrings::setCurrentLocale(QLocale(language));
        ThemeManager::instance().setLanguage(language);
        ThemeManager::instance().setThemeMode(mode);
    }

    // Every shown label and button of `top` is wide and tall enough for its text.
    static void expectNothingClipped(QWidget *top)
    {
        for (QLabel *label : top->findChildren<QLabel *>()) {
            // Wrapped labels are left out: they can take further lines, so their hint does not
            // give the width of the whole text.
            if (!label->isVisibleTo(top) || label->text().isEmpty() || label->wordWrap())
                continue;
            const QSize needed = label->minimumSizeHint();
            EXPECT_TRUE(label->width() >= needed.width() && label->height() >= needed.height())
                << qPrintable(label->text()) << " needs " << needed.width() << "x" << needed.height()
                << ", has " << label->width() << "x" << label->height();
        }
        for (QAbstractButton *button : top->findChildren<QAbstractButton *>()) {
            if (!button->isVisibleTo(top) || button->text().isEmpty())
                continue;
            EXPECT_GE(button->width(), button->minimumSizeHint().width()) << qPrintable(button->text());
        }
    }

    // Hides the fixture's save() without arguments, which presses the dialog's save button.
    // Pending layout work runs first, so the picture shows the settled state.
    void save(QWidget *what, const QString &name)
    {
        settle();
        const QString file
            = testOutputDir(QStringLiteral("settings")) + QLatin1Char('/') + name + QStringLiteral(".png");
        EXPECT_TRUE(what->grab().save(file)) << qPrintable(file);
    }

    // The rows differ in what a card has to show: p2 carries its own monthly price, 340, while p4
    // has none, so its month comes to 60 x 12 = 720. Neither of these two names a grade.
    void addSamplePrices()
    {
        for (const char *name : { "رياضيات", "فيزياء", "كيمياء" })
            addBackendCourse(QString::fromUtf8(name), QString::fromUtf8(name));
        addPrice("p1", "رياضيات", centerId, true,
            { { "grade_level", "الصف الأول الثانوي" }, { "session_price", 50 } });
        addPrice("p2", "رياضيات", centerId, true, { { "session_price", 45 }, { "monthly_price", 340 } });
        addPrice("p3", "فيزياء", centerId, true,
            { { "grade_level", "الصف الثالث الثانوي" }, { "session_price", 70 } });
        addPrice("p4", "كيمياء", centerId, true, { { "session_price", 60 }, { "sessions_per_month", 12 } });
    }
};

// The suffix ends the picture's file name and has to differ in each row, or a later look would
// overwrite an earlier picture.
const struct
{
    const char *language;
    ThemeMode mode;
    const char *suffix;
} looks[] = {
    { "ar", ThemeMode::light, "ar_light" },
    { "en", ThemeMode::light, "en_light" },
    { "ar", ThemeMode::dark, "ar_dark" },
    { "en", ThemeMode::dark, "en_dark" },
};

} // namespace

TEST_F(CoursePricesRenderTest, ThePriceListAndThePriceDialogInBothDirectionsAndThemes)
{
    addSamplePrices();
    resolveCentre("mixed");
    for (const auto &look : looks) {
        SCOPED_TRACE(look.suffix);
        useLook(QString::fromLatin1(look.language), look.mode);
        open(std::nullopt, false, 1440, 900);
        expandAll();
        // The add button sits at the end of the line: on the left when reading right to left.
        const bool buttonLeft = find("addPriceButton")->x() < window.width() / 2;
        EXPECT_EQ(buttonLeft, QString::fromLatin1(look.language) == "ar");
        expectNothingClipped(&window);
        save(&window, QStringLiteral("course_prices_%1").arg(QString::fromLatin1(look.suffix)));

        buttons("editPriceButton").first()->click();
        settle();
        QDialog *dialog = priceDialog();
        ASSERT_NE(dialog, nullptr);
        expectNothingClipped(dialog);
        save(dialog, QStringLiteral("course_price_dialog_%1").arg(QString::fromLatin1(look.suffix)));
        dialog->close();
        delete screen;
        settle();
    }
}

TEST_F(CoursePricesRenderTest, TheImpactResultAndTheEmptyList)
{
    resolveCentre("monthly");
    // A course but no price: the list is empty, yet the dialog has a subject to choose.
    addBackendCourse("s1", "رياضيات");
    // With 4 invoices hit, the result has the warning, the revenue box with a loss and three
    // student chips to fit in.
    impactAnswer = QJsonObject { { "impacted_invoices", 4 }, { "revenue_difference", -180 },
        { "sample_students", QJsonArray { "أحمد علي", "منى حسن", "يوسف سمير" } } };
    open(std::nullopt, false, 1440, 900);
    expectNothingClipped(&window);
    save(&window, QStringLiteral("course_prices_empty_ar_light"));

    openAddDialog();
    choose("subjectField", "رياضيات");
    type("monthlyPriceField", "350");
    click("impactButton");
    drive([this] { return visible("priceImpactDialog") != nullptr; });
    QWidget *result = find("priceImpactDialog");
    expectNothingClipped(result);
    save(result, QStringLiteral("price_impact_ar_light"));
}
