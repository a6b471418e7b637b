/*
 * Drives the add, edit, impact and removal dialogs of the course prices screen through the widgets
 * a user would touch, then checks the snack bar, the dialogs and the rows left in the fake
 * backend. A test usually seeds courses or prices, resolves the centre with a billing type, opens
 * the screen and then a dialog on it. Widgets are found by object name, and waits run on the
 * virtual clock. Where a test needs a second screen, it deletes the first before showing another,
 * since the window's layout would otherwise hold both.
 */
#include "course_prices_screen_fixture.h"
#include "support/real_time_limit.h"

namespace {

using CoursePriceDialogTest = CoursePricesScreenTest;

// The session price field, also while monthly billing hides it.
QLineEdit *sessionPriceField(CoursePricesScreenTest &test)
{
    // Searches the window's whole widget tree whatever the visibility, where find() would stop the
    // test on a hidden field. The dialog has to be a descendant of the window for this to reach
    // it.
    return required(
        test.window.findChild<QLineEdit *>("sessionPriceField"), "the session price field", &test.window);
}

// A field's label is named after it, as "sessionPriceFieldLabel" for "sessionPriceField". A hidden
// label gives a null string, which compares equal to the "" that marks it hidden in the case
// table.
QString labelOf(CoursePricesScreenTest &test, const QString &field)
{
    QLabel *label = test.visible<QLabel>(field + "Label");
    return label ? label->text() : QString();
}

} // namespace

TEST_F(CoursePriceDialogTest, TheFieldsFollowTheCentresBillingType)
{
    // The star is part of the label: it stands on the one price a billing type demands, while
    // mixed billing, where either price will do, shows none.
    const struct
    {
        const char *billing;
        const char *sessionLabel; // empty: hidden
        const char *monthlyLabel; // empty: hidden
        bool sessionsShown;
    } cases[] = {
        { "monthly", "", "الاشتراك الشهري *", false },
        { "per_session", "سعر الحصة *", "", true },
        { "mixed", "سعر الحصة", "السعر الشهري (اختياري)", true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.billing);
        resolveCentre(c.billing);
        open();
        openAddDialog();
        EXPECT_EQ(labelOf(*this, "sessionPriceField"), c.sessionLabel);
        EXPECT_EQ(labelOf(*this, "monthlyPriceField"), c.monthlyLabel);
        EXPECT_EQ(visible("sessionsPerMonthField") != nullptr, c.sessionsShown);
        EXPECT_EQ(visible("summarySessionLabel") != nullptr, c.sessionsShown);
        // The dialog is closed while its screen still exists, and settle() then runs the deferred
        // deletions, so the next round finds no widget of the same name left from this one.
        openPriceDialog()->close();
        delete screen;
        settle();
    }
}

TEST_F(CoursePriceDialogTest, RefusesIncompletePricesWithoutSavingAnything)
{
    // Row one has a usable price of 50 and fails only for lack of a subject. "0" and "abc" get the
    // same message, so text that is no number counts as no valid price. The last row has neither
    // price, and mixed billing asks for at least one.
    const struct
    {
        const char *billing;
        bool withSubject;
        const char *session;
        const char *monthly;
        const char *message;
    } cases[] = {
        { "mixed", false, "50", "", "يرجى اختيار المادة" },
        { "per_session", true, "0", "", "يرجى إدخال سعر حصة صحيح (أكبر من 0)" },
        { "per_session", true, "abc", "", "يرجى إدخال سعر حصة صحيح (أكبر من 0)" },
        { "monthly", true, "", "-5", "يرجى إدخال اشتراك شهري صحيح (أكبر من 0)" },
        { "mixed", true, "", "", "يرجى إدخال سعر الحصة أو الاشتراك الشهري (قيمة أكبر من 0)" },
    };
    addBackendCourse("s1", "Math");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        resolveCentre(c.billing);
        open();
        openAddDialog();
        if (c.withSubject)
            choose("subjectField", "Math");
        // Monthly billing hides the session price and per-session billing the monthly one; type()
        // would stop the test on a hidden field, so a hidden one is passed over.
        typeIfShown("sessionPriceField", c.session);
        typeIfShown("monthlyPriceField", c.monthly);
        click("saveButton");
        EXPECT_EQ(snackBarText(), c.message);
        EXPECT_NE(priceDialog(), nullptr);
        openPriceDialog()->close();
        delete screen;
        settle();
    }
    EXPECT_TRUE(fake.requestsTo("POST", "/rest/v1/course_prices").isEmpty());
    EXPECT_TRUE(fake.table("course_prices").rowList().isEmpty());
}

TEST_F(CoursePriceDialogTest, AMonthlyPriceAloneIsSharedOverTheSessionsOfAMonth)
{
    addBackendCourse("s1", "Math");
    addBackendCourse("s2", "Physics");

    // Monthly billing: only the month's price is asked; 400 over the default 8 sessions.
    resolveCentre("monthly");
    open();
    openAddDialog();
    choose("subjectField", "Math");
    type("monthlyPriceField", "400");
    save();
    EXPECT_EQ(priceDialog(), nullptr);
    EXPECT_EQ(snackBarText(), "تم حفظ السعر بنجاح ✅");
    EXPECT_EQ(texts("subjectNameLabel"), QStringList { "Math" });
    ASSERT_EQ(activePrices().size(), 1);
    EXPECT_EQ(activePrices()[0]["session_price"].toDouble(), 50);
    EXPECT_EQ(activePrices()[0]["monthly_price"].toDouble(), 400);
    EXPECT_EQ(activePrices()[0]["sessions_per_month"].toInteger(), 8);
    delete screen;

    // Mixed billing: the month is shared over the sessions the form names, here 12.
    resolveCentre("mixed");
    open();
    openAddDialog();
    choose("subjectField", "Physics");
    choose("gradeField", firstSecondary);
    type("monthlyPriceField", "480");
    type("sessionsPerMonthField", "12");
    EXPECT_EQ(find<QLabel>("summaryMonthLabel")->text(), "الشهر: 480 ج.م");
    save();
    // Looked up by subject, as the Math row from the first half is still in the table. 480 / 12 =
    // 40 is the session price expected below.
    const std::optional<QJsonObject> physics = fake.table("course_prices").find("subject_name", "Physics");
    ASSERT_TRUE(physics.has_value());
    EXPECT_EQ((*physics)["session_price"].toDouble(), 40);
    EXPECT_EQ((*physics)["sessions_per_month"].toInteger(), 12);
    EXPECT_EQ((*physics)["grade_level"].toString(), firstSecondary);
}

TEST_F(CoursePriceDialogTest, AnEditedPriceOpensAsStoredAndSavesUnchangedUnderItsSubjectAndGrade)
{
    addBackendCourse("s1", "Math");
    // The month's price is not 8 times the session price: 8 x 37.5 is 300, and 299.99 / 8 is
    // 37.49875. A save that worked either amount out from the other would show up in the checks
    // below.
    addPrice("p1", "Math", centerId, true,
        { { "grade_level", firstSecondary }, { "session_price", 37.5 }, { "monthly_price", 299.99 },
            { "sessions_per_month", 8 }, { "notes", "سعر العام الماضي" } });
    addPrice(
        "p2", "Math", centerId, true, { { "grade_level", "grade not offered" }, { "session_price", 45 } });
    resolveCentre("monthly");
    open();
    expandAll();

    buttons("editPriceButton").first()->click();
    settle();
    ASSERT_NE(priceDialog(), nullptr);
    EXPECT_EQ(priceDialog()->windowTitle(), "تعديل السعر");
    EXPECT_EQ(find<QComboBox>("subjectField")->currentText(), "Math");
    EXPECT_EQ(find<QComboBox>("gradeField")->currentText(), firstSecondary);
    EXPECT_EQ(find<QLineEdit>("monthlyPriceField")->text(), "299.99");
    // Hidden under monthly billing, the session price is still the stored one, and saved as it is.
    EXPECT_EQ(sessionPriceField(*this)->text(), "37.5");
    save();
    const std::optional<QJsonObject> p1 = fake.table("course_prices").find("id", "p1");
    EXPECT_EQ((*p1)["session_price"].toDouble(), 37.5);
    EXPECT_EQ((*p1)["monthly_price"].toDouble(), 299.99);
    EXPECT_EQ((*p1)["notes"].toString(), "سعر العام الماضي");
    EXPECT_EQ(activePrices().size(), 2) << "saved over its own row";

    // A grade the centre does not offer opens as every grade, and saves as the default price.
    expandAll();
    buttons("editPriceButton").last()->click();
    settle();
    EXPECT_EQ(find<QComboBox>("gradeField")->currentText(), "كل المراحل");
    EXPECT_EQ(sessionPriceField(*this)->text(), "45");
    type("monthlyPriceField", "360");
    save();
    const std::optional<QJsonObject> saved = fake.table("course_prices").find("monthly_price", 360);
    ASSERT_TRUE(saved.has_value());
    // "Every grade" is stored as a null grade_level, not as the text the combo box shows.
    EXPECT_TRUE((*saved)["grade_level"].isNull());
    EXPECT_EQ((*saved)["session_price"].toDouble(), 45);
    EXPECT_NE((*saved)["id"], "p2") << "the price of a grade not offered keeps its own";
}

TEST_F(CoursePriceDialogTest, AFailedSaveKeepsTheDialogAndItsEntries)
{
    addBackendCourse("s1", "Math");
    resolveCentre("mixed");
    open();
    openAddDialog();
    choose("subjectField", "Math");
    type("sessionPriceField", "55");

    // Offline, save() still returns: its wait ends when the dialog is open and neither it nor the
    // screen is saving.
    setOnline(false);
    save();
    EXPECT_EQ(snackBarText(), "خطأ: Updating prices is only available online");
    ASSERT_NE(priceDialog(), nullptr);
    EXPECT_EQ(find<QLineEdit>("sessionPriceField")->text(), "55");

    setOnline(true);
    // Online again, the save gets as far as the backend, which answers 500. Only the fixed
    // beginning of the message is compared below.
    fake.failRoute("POST", "/rest/v1/course_prices", 500, QJsonObject { { "message", "boom" } });
    save();
    EXPECT_TRUE(snackBarText().startsWith("خطأ: فشل في حفظ السعر: ")) << qPrintable(snackBarText());
    ASSERT_NE(priceDialog(), nullptr);
    EXPECT_FALSE(openPriceDialog()->isSaving());
}

TEST_F(CoursePriceDialogTest, TheImpactAnalysisAsksOnlyAboutAChangedMonthlyPrice)
{
    addBackendCourse("s1", "Math");
    addPrice("p1", "Math", centerId, true, { { "monthly_price", 400 } });
    resolveCentre("mixed");
    open();

    openAddDialog();
    click("impactButton");
    EXPECT_EQ(snackBarText(), "يرجى اختيار المادة وتحديد السعر");
    openPriceDialog()->close();

    expandAll();
    find<QAbstractButton>("editPriceButton")->click();
    settle();
    click("impactButton");
    EXPECT_EQ(snackBarText(), "لم يتم تغيير السعر لتشغيل المحاكاة");
    EXPECT_TRUE(simulations.isEmpty());

    // Offline the progress circle goes and the refusal shows; the price dialog stays.
    setOnline(false);
    type("monthlyPriceField", "450");
    click("impactButton");
    // The refusal from before may still be in the snack bar, and it starts with "لم". Waiting for
    // merely some text could end at once on that old message.
    drive([this] { return !snackBarText().startsWith("لم"); });
    EXPECT_EQ(snackBarText(), "خطأ: Price simulation is only available online");
    EXPECT_EQ(visible("impactProgressDialog"), nullptr);
    EXPECT_NE(priceDialog(), nullptr);
    EXPECT_TRUE(simulations.isEmpty());

    setOnline(true);
    click("impactButton");
    drive([this] { return visible("priceImpactDialog") != nullptr; });
    // The fixture records each simulation call, so a count of one also shows that the three
    // earlier clicks sent nothing.
    ASSERT_EQ(simulations.size(), 1);
    EXPECT_EQ(simulations[0]["p_subject_name"].toString(), "Math");
    EXPECT_EQ(simulations[0]["p_new_price"].toDouble(), 450);
    EXPECT_EQ(visible("impactProgressDialog"), nullptr);
}

TEST_F(CoursePriceDialogTest, TheImpactResultShowsTheInvoicesTheRevenueAndTheStudents)
{
    // With no impacted invoice neither the revenue box nor the students show, though the answer
    // carries -300 and a name. A difference of zero reads "+0" in green, and -120.6 is rounded to
    // -121 in red; that last answer has no sample_students at all, which yields no chips.
    const struct
    {
        const char *name;
        QJsonObject answer;
        const char *summary;
        const char *difference; // empty: no revenue box
        Tone tone;
        QStringList students;
    } cases[] = {
        { "nothing pending",
            { { "impacted_invoices", 0 }, { "revenue_difference", -300 },
                { "sample_students", QJsonArray { "علي" } } },
            "✅ هذا التغيير لن يؤثر على أي فواتير معلقة حالياً.", "", Tone::green, {} },
        { "no difference",
            { { "impacted_invoices", 3 }, { "revenue_difference", 0 },
                { "sample_students", QJsonArray { "علي", "منى" } } },
            "تنبيه: هذا التغيير سيؤثر على 3 فاتورة معلقة!", "+0 ج.م", Tone::green, { "علي", "منى" } },
        { "a loss", { { "impacted_invoices", 2 }, { "revenue_difference", -120.6 } },
            "تنبيه: هذا التغيير سيؤثر على 2 فاتورة معلقة!", "-121 ج.م", Tone::red, {} },
    };
    addBackendCourse("s1", "Math");
    resolveCentre("mixed");
    open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's procedure reads this when it is called, so it has to be set before the
        // impact button is clicked.
        impactAnswer = c.answer;
        openAddDialog();
        choose("subjectField", "Math");
        type("monthlyPriceField", "500");
        click("impactButton");
        drive([this] { return visible("priceImpactDialog") != nullptr; });
        EXPECT_EQ(find<QLabel>("impactSummary")->text(), c.summary);
        QLabel *difference = visible<QLabel>("revenueDifferenceLabel");
        EXPECT_EQ(difference ? difference->text() : QString(), c.difference);
        if (difference) {
            EXPECT_TRUE(difference->styleSheet().contains(ToneColors::of(c.tone).deep.name()));
        }
        QStringList chips;
        for (QLabel *chip : find("priceImpactDialog")->findChildren<QLabel *>("sampleStudentChip"))
            chips << chip->text();
        EXPECT_EQ(chips, c.students);
        click("understoodButton");
        EXPECT_EQ(visible("priceImpactDialog"), nullptr);
        ASSERT_NE(priceDialog(), nullptr) << "the price dialog stays under the result";
        openPriceDialog()->close();
        settle();
    }
}

TEST_F(CoursePriceDialogTest, ARemovalAsksFirstAndAFailedOneKeepsTheQuestion)
{
    addPrice("p1", "Math", centerId, true, { { "grade_level", firstSecondary } });
    addPrice("p2", "Physics");
    resolveCentre();
    open();
    expandAll();

    // Physics is listed before Math, so the last delete button belongs to p1; the question below
    // names its subject and grade.
    buttons("deletePriceButton").last()->click();
    settle();
    EXPECT_EQ(find<QLabel>("removalQuestion")->text(), "هل تريد حذف سعر \"Math - الصف الأول الثانوي\"؟");
    click("cancelRemovalButton");
    EXPECT_EQ(visible("priceRemovalDialog"), nullptr);
    EXPECT_EQ(activePrices().size(), 2);

    buttons("deletePriceButton").last()->click();
    settle();
    // The failure is meant for one request: the second confirm below goes through on the same
    // route.
    fake.failRoute("PATCH", "/rest/v1/course_prices", 500, QJsonObject { { "message", "boom" } }, 1);
    click("confirmRemovalButton");
    drive([this] { return snackBarText().startsWith("خطأ: "); });
    EXPECT_NE(visible("priceRemovalDialog"), nullptr);

    click("confirmRemovalButton");
    drive([this] { return snackBarText() == "تم الحذف"; });
    waitUntilDrawn();
    EXPECT_EQ(visible("priceRemovalDialog"), nullptr);
    // A removal keeps the row and marks it inactive, which is why it goes out as a PATCH.
    EXPECT_EQ(fake.table("course_prices").find("id", "p1")->value("is_active"), false);
    EXPECT_EQ(texts("subjectNameLabel"), QStringList { "Physics" });
}

TEST_F(CoursePriceDialogTest, OpenedForASubjectTheAddDialogFollowsEveryLoadAfterHalfASecond)
{
    addBackendCourse("s1", "Math");
    addBackendCourse("s2", "Physics");
    resolveCentre();
    show(new CoursePricesScreen(prices, subjects, center, QStringLiteral("Physics"), true));
    waitUntilDrawn();
    // The load ended during the last 20 ms step: the dialog is due 480 to 500 ms from now.
    clock->advance(470);
    settle();
    EXPECT_EQ(priceDialog(), nullptr);
    // 470 + 40 = 510 ms, past the latest due time of 500, whereas 470 alone was short of the
    // earliest, 480.
    clock->advance(40);
    // Due by now: it shows once the event loop has run, with the clock standing still.
    ASSERT_TRUE(QTest::qWaitFor([this] { return priceDialog() != nullptr; }, RealTimeLimit::of(5'000)));
    EXPECT_EQ(find<QComboBox>("subjectField")->currentText(), "Physics");

    type("sessionPriceField", "70");
    save();
    EXPECT_EQ(priceDialog(), nullptr);
    // The save has closed the dialog; the next one comes only after the delay that follows the
    // reload, which drive() lets pass.
    drive([this] { return priceDialog() != nullptr; });
    EXPECT_EQ(find<QComboBox>("subjectField")->currentText(), "Physics");
    // A load while the dialog is open does not stack a second one on it.
    click("refreshButton");
    waitUntilDrawn();
    clock->advance(1000);
    settle();
    // priceDialog() returns the first match only and could not tell one dialog from two, so the
    // visible top-level windows are counted.
    int open = 0;
    for (QWidget *top : QApplication::topLevelWidgets())
        open += top->isVisible() && top->objectName() == "priceDialog";
    EXPECT_EQ(open, 1);
    openPriceDialog()->close();

    // The add button itself opens without a subject.
    click("addPriceButton");
    EXPECT_EQ(find<QComboBox>("subjectField")->currentIndex(), -1);
    openPriceDialog()->close();
    delete screen;
    settle();

    // A subject the centre does not teach opens the dialog with no subject chosen.
    show(new CoursePricesScreen(prices, subjects, center, QStringLiteral("Chemistry"), true));
    drive([this] { return priceDialog() != nullptr; });
    EXPECT_EQ(find<QComboBox>("subjectField")->currentIndex(), -1);
}
