/*
 * Drives a FilterPanel as a user would, by clicking, typing and moving its slider, and compares
 * the resulting values, labels and signals. The panel gets its options and initial values at
 * construction, keeps its own set while the user edits, and sends that set out on Apply. A key
 * that is absent means the filter is not set, which the tests keep apart from a value such as
 * zero. Controls are found by object names built from the option keys.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>

#include "shared/widgets/filter_panel.h"
#include "widget_test_support.h"

namespace {

// The keys decide the object names looked up below: name gives filter_name, joined gives
// filter_joined_from and filter_joined_to, the sat item of days gives filter_days_sat, and rate
// has a filter_rate_label beside its slider.
QList<FilterOption> allKinds()
{
    return {
        { QStringLiteral("name"), QStringLiteral("الاسم"), FilterType::text, {} },
        { QStringLiteral("stage"), QStringLiteral("المرحلة"), FilterType::dropdown,
            { { QString(), QStringLiteral("الكل") }, { QStringLiteral("primary"), QStringLiteral("ابتدائي") },
                { QStringLiteral("secondary"), QStringLiteral("ثانوي") } } },
        { QStringLiteral("joined"), QStringLiteral("تاريخ الانضمام"), FilterType::dateRange, {} },
        { QStringLiteral("days"), QStringLiteral("الأيام"), FilterType::checkbox,
            { { QStringLiteral("sat"), QStringLiteral("السبت") },
                { QStringLiteral("sun"), QStringLiteral("الأحد") },
                { QStringLiteral("mon"), QStringLiteral("الاثنين") } } },
        { QStringLiteral("rate"), QStringLiteral("نسبة الحضور"), FilterType::slider, {} },
    };
}

class FilterPanelTest : public WidgetTest
{
protected:
    // Matches on type as well as name, so a control of another class counts as not found. It
    // returns a value, which rules out ASSERT_NE, as that needs a void function.
    template<typename T> static T *control(FilterPanel &panel, const QString &name)
    {
        T *found = panel.findChild<T *>(name);
        EXPECT_NE(found, nullptr) << qPrintable(name);
        return found;
    }
    // Looks the control up as a plain QWidget, so the same call serves buttons and the date
    // fields.
    static void click(FilterPanel &panel, const QString &name)
    {
        QTest::mouseClick(control<QWidget>(panel, name), Qt::LeftButton);
    }
};

} // namespace

// Needs no widgets, hence no fixture. Only empty text and an empty list count as inactive; a date
// range with neither end set and a slider value of 0.0 are both active, so clearing such a filter
// means removing its key.
TEST(FilterValues, ActiveMeansNotEmptyTextNorEmptyList)
{
    const struct
    {
        const char *name;
        FilterValue value;
        bool active;
    } cases[] = {
        { "empty text", QString(), false },
        { "text", QStringLiteral("أحمد"), true },
        { "empty list", QStringList(), false },
        { "list", QStringList { QStringLiteral("sat") }, true },
        { "open date range", DateRange {}, true },
        { "zero", 0.0, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FilterValuesUtil::isActive(c.value), c.active);
    }
    // Month and day are written without leading zeros.
    EXPECT_EQ(FilterValuesUtil::dateText(QDate(2024, 3, 5)), QStringLiteral("2024/3/5"));
}

TEST_F(FilterPanelTest, EditsAWorkingCopyAndHandsItBackOnApply)
{
    const FilterValues initial { { QStringLiteral("name"), QStringLiteral("سارة") } };
    FilterPanel panel(allKinds(), initial);
    showAt(panel, { 420, 800 });
    QSignalSpy applied(&panel, &FilterPanel::filtersApplied);

    auto *name = control<QLineEdit>(panel, QStringLiteral("filter_name"));
    EXPECT_EQ(name->text(), QStringLiteral("سارة"));
    name->setFocus();
    // The typed letter lands after the existing text, so the name ends with that letter twice.
    typeText(name, QStringLiteral("ة"));

    auto *stage = control<QComboBox>(panel, QStringLiteral("filter_stage"));
    // With no initial stage nothing is selected, not even the first item.
    EXPECT_EQ(stage->currentIndex(), -1);
    stage->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt reserves for a choice made by the user, so
    // the test emits it to complete the choice. Index 2 is the secondary item.
    emit stage->activated(2);

    click(panel, QStringLiteral("filter_days_mon"));
    click(panel, QStringLiteral("filter_days_sat"));
    // The second click on mon takes it out again, which leaves only sat in the list.
    click(panel, QStringLiteral("filter_days_mon"));

    // Name, stage and days make three. A check box group counts as one filter, however many items
    // are ticked.
    EXPECT_EQ(panel.activeCountText(), QStringLiteral("3 فلتر نشط"));
    click(panel, QStringLiteral("filterApplyButton"));
    // Must stop the test on failure, as the next line reads the first recorded signal.
    ASSERT_EQ(applied.count(), 1);
    // The first at picks the emission, the second its argument.
    const FilterValues values = applied.at(0).at(0).value<FilterValues>();
    EXPECT_EQ(values.value(QStringLiteral("name")), FilterValue(QStringLiteral("سارةة")));
    EXPECT_EQ(values.value(QStringLiteral("stage")), FilterValue(QStringLiteral("secondary")));
    EXPECT_EQ(values.value(QStringLiteral("days")), FilterValue(QStringList { QStringLiteral("sat") }));
    // A slider that was not touched adds no key, although it shows a position.
    EXPECT_FALSE(values.contains(QStringLiteral("rate")));
}

TEST_F(FilterPanelTest, ChoosingOnlyTheEndDateGivesARangeWithoutAStart)
{
    FilterPanel panel(allKinds(), {});
    std::optional<QDate> answer = QDate(2024, 5, 20);
    QDate opensOn, first, last;
    // Replaces the date picker with one that records its arguments and answers at once through
    // done, so no calendar opens and the result is there when the click returns. It reads answer
    // by reference, so changing that variable sets the next reply.
    panel.setDatePicker([&](QWidget *, QDate initial, QDate from, QDate to, auto done) {
        opensOn = initial, first = from, last = to;
        done(answer);
    });
    showAt(panel, { 420, 800 });

    click(panel, QStringLiteral("filter_joined_to"));
    // With no date chosen yet, the picker opens on today and allows 2000 to 2100.
    EXPECT_EQ(opensOn, QDate::currentDate());
    EXPECT_EQ(first, QDate(2000, 1, 1));
    EXPECT_EQ(last, QDate(2100, 1, 1));
    EXPECT_EQ(panel.values().value(QStringLiteral("joined")),
        FilterValue(DateRange { std::nullopt, QDate(2024, 5, 20) }));
    EXPECT_EQ(control<QLineEdit>(panel, QStringLiteral("filter_joined_from"))->text(), QString());
    EXPECT_EQ(
        control<QLineEdit>(panel, QStringLiteral("filter_joined_to"))->text(), QStringLiteral("2024/5/20"));

    answer = QDate(2024, 1, 2);
    click(panel, QStringLiteral("filter_joined_from"));
    // Setting the start keeps the end chosen earlier, so the two picks add up to one closed range.
    EXPECT_EQ(panel.values().value(QStringLiteral("joined")),
        FilterValue(DateRange { QDate(2024, 1, 2), QDate(2024, 5, 20) }));

    // Cancelling the picker changes nothing.
    answer.reset();
    click(panel, QStringLiteral("filter_joined_to"));
    EXPECT_EQ(panel.values().value(QStringLiteral("joined")),
        FilterValue(DateRange { QDate(2024, 1, 2), QDate(2024, 5, 20) }));
}

TEST_F(FilterPanelTest, ASliderShowsItsValueRoundedButKeepsTheExactNumber)
{
    FilterPanel panel(allKinds(), { { QStringLiteral("rate"), 37.5 } });
    showAt(panel, { 420, 800 });
    QSignalSpy applied(&panel, &FilterPanel::filtersApplied);
    // 37.5 shows as 38, while Apply below must still give 37.5. The exact number is therefore not
    // read back from the label.
    EXPECT_EQ(control<QLabel>(panel, QStringLiteral("filter_rate_label"))->text(),
        QStringLiteral("نسبة الحضور: 38"));
    click(panel, QStringLiteral("filterApplyButton"));
    EXPECT_EQ(applied.at(0).at(0).value<FilterValues>().value(QStringLiteral("rate")), FilterValue(37.5));

    auto *slider = control<QSlider>(panel, QStringLiteral("filter_rate"));
    // Works from the slider's own maximum, so the test does not depend on its number of steps. A
    // quarter of the track stands for 25.0.
    slider->setValue(slider->maximum() / 4);
    EXPECT_EQ(panel.values().value(QStringLiteral("rate")), FilterValue(25.0));
    EXPECT_EQ(control<QLabel>(panel, QStringLiteral("filter_rate_label"))->text(),
        QStringLiteral("نسبة الحضور: 25"));
}

TEST_F(FilterPanelTest, ResetEmptiesEveryControlReportsItAndStaysOpen)
{
    const FilterValues initial {
        { QStringLiteral("name"), QStringLiteral("سارة") },
        { QStringLiteral("stage"), QStringLiteral("primary") },
        { QStringLiteral("joined"), DateRange { QDate(2024, 3, 5), std::nullopt } },
        { QStringLiteral("days"), QStringList { QStringLiteral("sun") } },
        { QStringLiteral("rate"), 60.0 },
    };
    FilterPanel panel(allKinds(), initial);
    showAt(panel, { 420, 800 });
    // A date range with one end counts like the other filters, so all five are active.
    EXPECT_EQ(panel.activeCountText(), QStringLiteral("5 فلتر نشط"));
    QSignalSpy reset(&panel, &FilterPanel::filtersReset);
    // Records the state at the moment of the signal. A check after the click could not tell
    // whether the values were cleared before or after the signal went out.
    bool emptyWhenReported = false;
    QObject::connect(
        &panel, &FilterPanel::filtersReset, &panel, [&] { emptyWhenReported = panel.values().isEmpty(); });

    click(panel, QStringLiteral("filterResetButton"));
    EXPECT_EQ(reset.count(), 1);
    EXPECT_TRUE(emptyWhenReported);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(control<QLineEdit>(panel, QStringLiteral("filter_name"))->text(), QString());
    EXPECT_EQ(control<QComboBox>(panel, QStringLiteral("filter_stage"))->currentIndex(), -1);
    EXPECT_EQ(control<QLineEdit>(panel, QStringLiteral("filter_joined_from"))->text(), QString());
    EXPECT_FALSE(control<QPushButton>(panel, QStringLiteral("filter_days_sun"))->isChecked());
    // The label falls back to 0 although the rate has no value any more.
    EXPECT_EQ(control<QLabel>(panel, QStringLiteral("filter_rate_label"))->text(),
        QStringLiteral("نسبة الحضور: 0"));
    EXPECT_EQ(panel.activeCountText(), QString());
    EXPECT_FALSE(control<QLabel>(panel, QStringLiteral("filterActiveCount"))->isVisible());
}

TEST_F(FilterPanelTest, ValuesOfTheWrongKindOrUnknownItemsShowAsNothingChosen)
{
    // The stage is text but not one of the dropdown's items, the rate is text where a number
    // belongs, and the days are a number where a list belongs. The panel must open with them and
    // show these filters as unset.
    const FilterValues initial {
        { QStringLiteral("stage"), QStringLiteral("university") },
        { QStringLiteral("rate"), QStringLiteral("high") },
        { QStringLiteral("days"), 3.0 },
    };
    FilterPanel panel(allKinds(), initial);
    showAt(panel, { 420, 800 });
    EXPECT_EQ(control<QComboBox>(panel, QStringLiteral("filter_stage"))->currentIndex(), -1);
    EXPECT_EQ(control<QLabel>(panel, QStringLiteral("filter_rate_label"))->text(),
        QStringLiteral("نسبة الحضور: 0"));
    EXPECT_FALSE(control<QPushButton>(panel, QStringLiteral("filter_days_sat"))->isChecked());
}

TEST_F(FilterPanelTest, TheCloseButtonAsksToCloseAndReportsNothingElse)
{
    FilterPanel panel(allKinds(), {});
    showAt(panel, { 420, 800 });
    QSignalSpy close(&panel, &FilterPanel::closeRequested);
    QSignalSpy applied(&panel, &FilterPanel::filtersApplied);
    QSignalSpy reset(&panel, &FilterPanel::filtersReset);
    click(panel, QStringLiteral("filterCloseButton"));
    EXPECT_EQ(close.count(), 1);
    // Counts cannot be negative, so a sum of zero proves that neither signal was sent.
    EXPECT_EQ(applied.count() + reset.count(), 0);
}
