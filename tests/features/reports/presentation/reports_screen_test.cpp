/*
 * Drives the reports page inside the fixture's window against a fake backend and a clock the tests
 * can set, then checks the drawn widgets, the bloc's state and the requests sent. The usual path
 * is to seed data, open the page, tap a card, pick a period chip, press the button and wait for
 * the report. Data, held routes and the clock are set up before the step that reads them. The
 * expected dates rest on that clock, which stands at 15/1/2026 unless a test moves it.
 */
#include "features/reports/presentation/reports_screen.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "core/l10n/app_strings.h"
#include "core/utils/wire_formats.h"
#include "reports_screen_fixture.h"
#include "shared/widgets/snack_bar.h"

namespace {

using ReportsScreenTest = ReportsScreensTest;

// Hidden cards are children too, so they are filtered out. isVisible() is also false under a
// hidden parent, so the page must be on screen. The names keep the order of the child list, and
// callers compare that order as well.
QStringList cardNames(const QWidget *root)
{
    QStringList names;
    for (EnhancedReportCard *card : root->findChildren<EnhancedReportCard *>()) {
        if (card->isVisible())
            names << card->objectName();
    }
    return names;
}

} // namespace

TEST_F(ReportsScreenTest, WithoutACentreOnlyTheNoticeThenTheAnalyticsLoad)
{
    // Built directly, without the router and before any sign-in. Adding it to the layout gives it
    // the window as parent, which then owns it.
    auto *screen = new ReportsScreen(repositories(), centerProvider());
    window.layout()->addWidget(screen);
    resize(1280);
    // Waited for, not assumed after a fixed while: a loaded machine draws it later.
    const auto noticeShown = [screen] {
        const QList<QLabel *> labels = screen->findChildren<QLabel *>();
        return std::any_of(labels.begin(), labels.end(), [](const QLabel *label) {
            return label->isVisible() && label->text() == "لم يتم العثور على بيانات الحساب";
        });
    };
    // The notice has to come first: a null view and zero revenue calls would hold just as well
    // before the screen had done anything.
    ASSERT_TRUE(drive(noticeShown)) << "the notice without a centre";
    EXPECT_EQ(screen->view(), nullptr) << "no holder without a centre";
    EXPECT_EQ(revenueCalls, 0);

    // The screen built above stays in place, so it has to pick up the new centre by itself.
    signInToCentre();
    ASSERT_TRUE(drive(
        [&] { return screen->view() && screen->view()->bloc().state().status == ReportsStatus::success; }));
}

TEST_F(ReportsScreenTest, AnIndependentTeacherHasNoTeachersReport)
{
    signIn("independent_teacher");
    open("/reports", 1440, 900);
    // The view may be missing while the route is still opening, so it is tested before its bloc is
    // read.
    ASSERT_TRUE(drive([this] {
        return shownReportsView() && shownReportsView()->bloc().state().status == ReportsStatus::success;
    }));
    // The list comparison is exact: five cards in this order and no reportCard_teachers, where a
    // centre gets six.
    EXPECT_EQ(cardNames(reportsView()),
        (QStringList { "reportCard_general", "reportCard_students", "reportCard_payments",
            "reportCard_attendance", "reportCard_subjects" }));
}

TEST_F(ReportsScreenTest, EveryCardTakesTwoClicksInARow)
{
    seedCentre();
    openReports();
    // Names are kept, not pointers, because the loop below can leave the page and open it again,
    // which would leave old card pointers dangling.
    const QStringList cards = cardNames(reportsView());
    ASSERT_FALSE(cards.isEmpty());
    for (const QString &name : cards) {
        SCOPED_TRACE(qPrintable(name));
        for (int round = 0; round < 2; ++round) {
            tapCard(name);
            // A card that leads to a page of its own leaves nothing selected here to check. The
            // reports page is opened again, so the second round taps that card on a fresh page.
            if (router->location() != u"/reports") {
                EXPECT_EQ(router->location(), "/reports/students");
                open(QStringLiteral("/reports"), 1440, 900);
                ASSERT_TRUE(drive([this] { return shown("reportCard_general"); }));
                continue;
            }
            // The kind is the part after the first underscore: "reportCard_payments" gives
            // "payments".
            EXPECT_EQ(reportsView()->selectedReportType(), name.section(u'_', 1));
            EXPECT_TRUE(find<EnhancedReportCard>(name)->isSelected());
        }
    }
}

TEST_F(ReportsScreenTest, ACardChoosesItsKindAndTodayWithoutGenerating)
{
    seedCentre();
    openReports();
    EXPECT_EQ(cardNames(reportsView()).size(), 6);
    // Period and button stay away until a kind is chosen; checking that now gives meaning to their
    // appearance after the tap.
    EXPECT_EQ(shown("periodBox"), nullptr);
    EXPECT_EQ(shown("generateReportButton"), nullptr);

    tapCard("reportCard_attendance");
    settle();
    EXPECT_EQ(reportsView()->selectedReportType(), "attendance");
    EXPECT_EQ(reportsView()->selectedPeriod(), PresetPeriod::today);
    EXPECT_NE(shown("periodBox"), nullptr);
    EXPECT_NE(shown("generateReportButton"), nullptr);
    EXPECT_TRUE(find<PeriodChip>("periodToday")->isSelected());
    // Today is a range of one day, so both ends print the clock's date.
    EXPECT_EQ(text("periodText"), "الفترة: 15/1/2026 - 15/1/2026");
    EXPECT_TRUE(find<EnhancedReportCard>("reportCard_attendance")->isSelected());
    EXPECT_FALSE(reportsView()->bloc().state().currentReport) << "choosing does not generate";
    EXPECT_EQ(shown("reportPreview"), nullptr);
}

// Without a mouse: a card is chosen with Enter, Tab goes on from the last card to the period's
// chips and then to the button, and Space generates.
TEST_F(ReportsScreenTest, AReportIsChosenAndGeneratedWithTheKeyboardAlone)
{
    seedCentre();
    openReports();
    window.activateWindow();
    // Qt has no focus widget while none of its windows is active, so the key presses below would
    // find no target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto focusedName = [] {
        QWidget *focused = QApplication::focusWidget();
        return focused ? focused->objectName() : QStringLiteral("(nothing)");
    };
    // The key goes to whichever control holds the focus at that moment, not to a named one, so a
    // wrong Tab order shows up instead of being bypassed.
    auto press = [](Qt::Key key) {
        QWidget *focused = required(QApplication::focusWidget(), "the control with the keyboard focus");
        QTest::keyClick(focused, key);
    };

    QList<EnhancedReportCard *> cards;
    for (EnhancedReportCard *card : reportsView()->findChildren<EnhancedReportCard *>()) {
        if (card->isVisible())
            cards << card;
    }
    ASSERT_FALSE(cards.isEmpty());
    // The name is taken before Enter is pressed, since the pointer may not outlive the choice.
    const QString lastCard = cards.last()->objectName();
    cards.last()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    ASSERT_TRUE(drive([&] { return shown("generateReportButton") != nullptr; })) << "Enter chose no kind";
    // The cards may be drawn anew by the choice: Tab goes on from the card with that name.
    find<QWidget>(lastCard)->setFocus(Qt::TabFocusReason);

    const QStringList expected { "periodToday", "periodWeek", "periodThisMonth", "periodLastMonth",
        "periodCustom", "generateReportButton" };
    // The whole walk is recorded and compared once, so a failure prints the full order rather than
    // the first wrong stop.
    QStringList reached;
    for (int i = 0; i < expected.size(); ++i) {
        press(Qt::Key_Tab);
        reached << focusedName();
    }
    EXPECT_EQ(reached, expected);

    // Fatal on purpose: with the focus elsewhere, Space would work some other control.
    ASSERT_EQ(focusedName(), "generateReportButton");
    press(Qt::Key_Space);
    EXPECT_TRUE(generated(reportsView()->selectedReportType().value_or(QString())));
}

TEST_F(ReportsScreenTest, AQuickReportIsAskedFor300msLaterUnlessTheScreenCloses)
{
    seedCentre();
    openReports();
    click("quickReportWeek");
    EXPECT_EQ(reportsView()->selectedReportType(), "general");
    EXPECT_EQ(reportsView()->selectedPeriod(), PresetPeriod::thisWeek);
    // 290 is just short of the 300 ms delay: kind and period are already chosen, but the status is
    // still the first load's success and no report is held. The wait in generated() then covers
    // the rest.
    clock->advance(290);
    EXPECT_EQ(reportsView()->bloc().state().status, ReportsStatus::success);
    EXPECT_FALSE(reportsView()->bloc().state().currentReport);
    ASSERT_TRUE(generated("general"));
    // The clock's 15 January 2026 is a Thursday, so its week starts on Monday the 12th at
    // midnight.
    EXPECT_EQ(reportsView()->bloc().state().currentReport->data.fields("period").value("start"),
        WireFormats::isoDateTime(QDateTime(QDate(2026, 1, 12), QTime(0, 0))))
        << "the week from Monday";

    // Left within 300 ms: nothing is asked for.
    const qsizetype statisticsReads = fake.requestsTo("GET", "/rest/v1/attendance").size();
    click("quickReportToday");
    router->go("/students");
    // Well past the 300 ms, so a request that was still pending would have gone out by now.
    settle(1000);
    EXPECT_EQ(fake.requestsTo("GET", "/rest/v1/attendance").size(), statisticsReads);
    EXPECT_EQ(shownReportsView(), nullptr);
}

TEST_F(ReportsScreenTest, PresetsGiveTheirPeriods)
{
    // Set before the page opens. On a Monday the week has only just begun, so "this week" is a
    // single day, the edge case in the first row below.
    clock->setNow(QDateTime(QDate(2026, 3, 2), QTime(10, 0))); // a Monday
    openReports();
    tapCard("reportCard_general");
    // Presets run from midnight to 23:59:59. The current month ends today, 2 March, not on the
    // 31st, while last month is whole, 1 to 28 February. Last month comes twice, reached once from
    // the week and once from this month. Today is last because tapping a card already selects it,
    // and because the text checked after the loop belongs to the final row.
    const struct
    {
        const char *chip;
        PresetPeriod preset;
        QDateTime start;
        QDateTime end;
    } cases[] = {
        { "periodWeek", PresetPeriod::thisWeek, QDateTime(QDate(2026, 3, 2), QTime(0, 0)),
            QDateTime(QDate(2026, 3, 2), QTime(23, 59, 59)) },
        { "periodLastMonth", PresetPeriod::lastMonth, QDateTime(QDate(2026, 2, 1), QTime(0, 0)),
            QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59)) },
        { "periodThisMonth", PresetPeriod::thisMonth, QDateTime(QDate(2026, 3, 1), QTime(0, 0)),
            QDateTime(QDate(2026, 3, 2), QTime(23, 59, 59)) },
        { "periodLastMonth", PresetPeriod::lastMonth, QDateTime(QDate(2026, 2, 1), QTime(0, 0)),
            QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59)) },
        { "periodToday", PresetPeriod::today, QDateTime(QDate(2026, 3, 2), QTime(0, 0)),
            QDateTime(QDate(2026, 3, 2), QTime(23, 59, 59)) },
    };
    for (const auto &c : cases) {
        click(c.chip);
        settle(50);
        EXPECT_EQ(reportsView()->selectedPeriod(), c.preset) << c.chip;
        EXPECT_TRUE(find<PeriodChip>(c.chip)->isSelected()) << c.chip;
        // Fatal, because the two checks below dereference the optional.
        ASSERT_TRUE(reportsView()->dateRange());
        EXPECT_EQ(reportsView()->dateRange()->start, c.start) << c.chip;
        EXPECT_EQ(reportsView()->dateRange()->end, c.end) << c.chip;
    }
    EXPECT_EQ(text("periodText"), "الفترة: 2/3/2026 - 2/3/2026");
}

TEST_F(ReportsScreenTest, TheCustomChipHoldsOnlyAfterAConfirmedRange)
{
    openReports();
    tapCard("reportCard_payments");
    // A preset other than the default today, so that a cancelled picker falling back to the
    // default would be noticed.
    click("periodThisMonth");
    settle(50);

    click("periodCustom");
    settle(50);
    // No date stands for cancelling the picker.
    answerDatePicker(std::nullopt);
    settle(50);
    EXPECT_EQ(reportsView()->selectedPeriod(), PresetPeriod::thisMonth)
        << "a cancelled picker keeps the preset";
    EXPECT_TRUE(find<PeriodChip>("periodThisMonth")->isSelected());
    EXPECT_FALSE(find<PeriodChip>("periodCustom")->isSelected());

    click("periodCustom");
    settle(50);
    // A custom range takes two pickers in turn, first the start and then the end. The returned
    // pair is the span the picker allows: from 1 January 2020 to the clock's today, so no future
    // day can be picked.
    const auto [firstDay, lastDay] = answerDatePicker(QDate(2025, 12, 20));
    EXPECT_EQ(firstDay, QDate(2020, 1, 1));
    EXPECT_EQ(lastDay, QDate(2026, 1, 15));
    settle(50);
    answerDatePicker(QDate(2026, 1, 5));
    settle(50);
    EXPECT_EQ(reportsView()->selectedPeriod(), PresetPeriod::custom);
    EXPECT_TRUE(find<PeriodChip>("periodCustom")->isSelected());
    EXPECT_EQ(reportsView()->dateRange(),
        (ReportDateRange {
            QDateTime(QDate(2025, 12, 20), QTime(0, 0)), QDateTime(QDate(2026, 1, 5), QTime(0, 0)) }));
    EXPECT_EQ(text("periodText"), "الفترة: 20/12/2025 - 5/1/2026");
}

TEST_F(ReportsScreenTest, WhileGeneratingTheButtonRefusesClicksButChoicesStillWork)
{
    openReports();
    // The route is held before the click, so the request stays open and the loading state lasts as
    // long as the checks need.
    const std::shared_ptr<FakeGate> gate = fake.holdRoute("GET", "/rest/v1/invoice_payments");
    tapCard("reportCard_payments");
    click("generateReportButton");
    ASSERT_TRUE(drive([&] { return gate->waiting() == 1; }));
    auto *button = find<AppButton>("generateReportButton");
    EXPECT_TRUE(button->isLoading());
    EXPECT_EQ(button->text(), "جاري التحميل...");
    click(button);
    settle(50);
    // A second generation would queue at the same gate and make this 2.
    EXPECT_EQ(gate->waiting(), 1) << "no second request";

    tapCard("reportCard_subjects");
    click("periodLastMonth");
    settle(50);
    EXPECT_EQ(reportsView()->selectedReportType(), "subjects");
    EXPECT_EQ(reportsView()->selectedPeriod(), PresetPeriod::lastMonth);
    gate->release();
    // The report that arrives is of the kind chosen when the button was clicked, payments,
    // although subjects is selected by now.
    ASSERT_TRUE(generated("payments"));
    EXPECT_FALSE(find<AppButton>("generateReportButton")->isLoading());
    EXPECT_EQ(find<AppButton>("generateReportButton")->text(), "إنشاء تقرير");
}

TEST_F(ReportsScreenTest, BadgesShowTheFigures)
{
    openReports();
    EXPECT_EQ(find<EnhancedReportCard>("reportCard_students")->badgeText(), "") << "no students, no badge";
    EXPECT_EQ(find<EnhancedReportCard>("reportCard_payments")->badgeText(), "1235 ج");
    EXPECT_EQ(find<EnhancedReportCard>("reportCard_general")->badgeText(), "");

    // The function is called on a hand-made state to reach values the page's data does not give. A
    // count of zero and a revenue that was never set both mean no badge, not "0".
    ReportsState state;
    state.totalStudents = 3;
    state.totalSubjects = 1;
    EXPECT_EQ(ReportsView::_getLastValue("students", state), "3");
    EXPECT_EQ(ReportsView::_getLastValue("subjects", state), "1");
    EXPECT_EQ(ReportsView::_getLastValue("teachers", state), std::nullopt);
    EXPECT_EQ(ReportsView::_getLastValue("payments", state), std::nullopt);
    state.totalRevenue = 650;
    EXPECT_EQ(ReportsView::_getLastValue("payments", state), "650 ج");
    AppStrings::setCurrentLocale(QLocale(QLocale::English));
    EXPECT_EQ(ReportsView::_getLastValue("payments", state), "650 EGP");
    // The locale is shared by the whole process; left in English, it would break the Arabic texts
    // expected by tests that run later.
    AppStrings::setCurrentLocale(QLocale(QLocale::Arabic));
}

TEST_F(ReportsScreenTest, ThePreviewSumsUpEachKind)
{
    seedCentre();
    for (int i = 0; i < 3; ++i)
        addMark(QString("p%1").arg(i), "present");
    addMark("l1", "late");
    addMark("a1", "absent");
    openReports();
    // The five marks are 3 present, 1 late and 1 absent. The general report counts only the
    // present, 3 / 5 = 60.0%, while the attendance report counts the late as attending, (3 + 1) /
    // 5 = 80.0%. Kinds without chips show a row count before the no-data text instead.
    const struct
    {
        const char *card;
        const char *kind;
        QStringList chips;
        const char *noData;
    } cases[] = {
        { "reportCard_general", "general", { "2 الطلاب", "0 المعلمين", "1 المواد", "60.0% نسبة الحضور" },
            nullptr },
        { "reportCard_attendance", "attendance", { "3 حاضر", "1 غائب", "1 متأخر", "80.0% نسبة الحضور" },
            nullptr },
        { "reportCard_payments", "payments", { "1 عدد المدفوعات", "250 ج إجمالي المبالغ" }, nullptr },
        { "reportCard_subjects", "subjects", {}, "1 لا توجد بيانات" },
        { "reportCard_teachers", "teachers", {}, "0 لا توجد بيانات" },
    };
    for (const auto &c : cases) {
        tapCard(c.card);
        click("generateReportButton");
        // One page serves all the rows, so the preview of the kind before is still up until this
        // one arrives; reading earlier would check the wrong report.
        ASSERT_TRUE(generated(c.kind)) << c.kind;
        settle(50);
        EXPECT_EQ(previewChips(), c.chips) << c.kind;
        EXPECT_EQ(text("previewNoData"), c.noData ? QString::fromUtf8(c.noData) : QString()) << c.kind;
        EXPECT_EQ(text("previewTime"), "10:00");
        if (QString(c.kind) == "general")
            EXPECT_EQ(find<InfoChip>("infoChip")->color(), InfoChip::defaultColor)
                << "a chip without a colour is blue";
    }
}

TEST_F(ReportsScreenTest, MessagesFollowAGenerationAndAFailure)
{
    seedCentre();
    openReports();
    tapCard("reportCard_subjects");
    click("generateReportButton");
    ASSERT_TRUE(generated("subjects"));
    settle(50);
    EXPECT_EQ(snackBarText(), "تم إنشاء التقرير: تقرير المواد");
    EXPECT_EQ(snackBarKind(), SnackBarKind::success);
    ASSERT_NE(SnackBar::current(&window), nullptr);
    EXPECT_EQ(SnackBar::current(&window)->findChild<QWidget *>("snackBarAction"), nullptr)
        << "nothing to download";

    // A reload while the report is held says nothing of the report.
    const qsizetype shownBefore = snackBarsShown().size();
    click("refreshReports");
    // The status is already success before the reload starts, so the second revenue call is waited
    // for as well; the first came from opening the page.
    ASSERT_TRUE(drive(
        [&] { return revenueCalls == 2 && reportsView()->bloc().state().status == ReportsStatus::success; }));
    settle(100);
    EXPECT_EQ(snackBarsShown().size(), shownBefore);

    // A failed reload is told in red; the page keeps what it showed.
    revenueReply["actual_revenue"] = "lots";
    click("refreshReports");
    // The word "lots" stands where a number is expected, so reading the reply fails, and the
    // message must name that field.
    ASSERT_TRUE(drive([&] { return reportsView()->bloc().state().status == ReportsStatus::failure; }));
    settle(50);
    EXPECT_TRUE(snackBarText().startsWith("خطأ: ")) << snackBarText().toStdString();
    EXPECT_TRUE(snackBarText().contains("actual_revenue"));
    EXPECT_EQ(snackBarKind(), SnackBarKind::failure);
    EXPECT_NE(shown("reportPreview"), nullptr);
    EXPECT_EQ(text("reportsTotals"), "2 الطلاب • 0 المعلمين • 1 المواد");
}

// Choosing the first card brings the period and the button in under the cards; the page above
// them stays where it is meanwhile, in every frame drawn: the banner keeps its two lines and the
// cards their place. (A pixel's give: the area and the page's layout round a wrapped text's height
// apart by one, for a frame.)
TEST_F(ReportsScreenTest, ChoosingACardLeavesThePageAboveItsPeriodInPlace)
{
    seedCentre();
    openReports(1280, 800);
    QWidget *banner = find<QWidget>("analyticsBanner");
    QWidget *card = find<QWidget>("reportCard_payments");
    // Places are taken in window coordinates, so a move of any parent in between counts as well.
    const auto placeOf = [](QWidget *widget) {
        return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
    };
    const QRect bannerAt = placeOf(banner);
    const QRect cardAt = placeOf(card);
    // Top and bottom may each differ by one pixel, left and width not at all: a top of 101 against
    // 100 passes, 102 does not.
    const auto near = [](const QRect &a, const QRect &b) {
        return std::abs(a.top() - b.top()) <= 1 && std::abs(a.bottom() - b.bottom()) <= 1
            && a.left() == b.left() && a.width() == b.width();
    };
    QStringList drawnElsewhere;
    // An event filter sees each paint as it reaches a watched widget, so a jump lasting a single
    // frame is caught, which a check after settling would miss.
    struct Watch : QObject
    {
        std::function<void()> painted;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                painted();
            // False lets the event go on to the widget, which still paints itself.
            return false;
        }
    } watch;
    // Set before the filters are installed, since calling an empty std::function throws. A paint
    // of either widget checks the places of both.
    watch.painted = [&] {
        const QRect bannerNow = placeOf(banner);
        const QRect cardNow = placeOf(card);
        if (!near(bannerNow, bannerAt) || !near(cardNow, cardAt))
            drawnElsewhere << QStringLiteral("banner at %1, %2 high; card at %3")
                                  .arg(bannerNow.top())
                                  .arg(bannerNow.height())
                                  .arg(cardNow.top());
    };
    banner->installEventFilter(&watch);
    card->installEventFilter(&watch);

    tapCard("reportCard_payments");
    settle();
    // Had the button not come in, nothing would have pushed the page about and the check below
    // would prove nothing.
    ASSERT_NE(shown("generateReportButton"), nullptr);
    EXPECT_TRUE(drawnElsewhere.isEmpty()) << "banner at " << bannerAt.top() << ", " << bannerAt.height()
                                          << " high; card at " << cardAt.top() << "; drawn meanwhile:\n"
                                          << qPrintable(drawnElsewhere.join(u'\n'));
    // Banner and card outlive this function, while the watcher and the locals it refers to do not.
    banner->removeEventFilter(&watch);
    card->removeEventFilter(&watch);
}
