/*
 * Builds a set of sample widgets, then renders them in the light and dark themes and in Arabic and
 * English, checking each picture for layout direction, clipped content and readable text before
 * saving it as a PNG. The builder functions return pages with fixed sample data, and a table pairs
 * each builder with a name and a window size. The single test loops over that table, building a
 * new widget once the theme and language are applied and destroying it before the next. Builders
 * hand over a widget without a parent; its children belong to it through Qt's parent links.
 */
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_search_bar.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/filter_panel.h"
#include "shared/widgets/loading_indicator.h"
#include "shared/widgets/monthly_revenue_chart.h"
#include "shared/widgets/search_filter_bar.h"
#include "shared/widgets/sort_widget.h"
#include "shared/widgets/stat_card.h"
#include "shared/widgets/student_distribution_chart.h"
#include "shared/widgets/weekly_attendance_chart.h"
#include "support/readability.h"
#include "widget_test_support.h"

#include <functional>
#include <memory>

namespace {

// One row of the gallery: what to build, how large to show it and what to call its picture.
struct Sample
{
    // Goes into the PNG file name and the failure trace, so it must be unique: two samples with
    // one name would overwrite each other's pictures.
    const char *name;
    QSize size;
    // Runs once per theme and language, so four times in a run. It must return a new heap widget
    // without a parent, because the caller puts the result in a unique_ptr.
    std::function<QWidget *()> make;
};

// Stacks the children from top to bottom in the order given. They may come in without a parent, as
// adding them to the page's layout makes the page their owner.
QWidget *column(std::initializer_list<QWidget *> children)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    for (QWidget *child : children)
        layout->addWidget(child);
    // The stretch takes the spare height; without it the layout would spread the children over the
    // whole page.
    layout->addStretch();
    return page;
}

// A grid with one row per button type and one column per state, followed by a full-width button
// and one with Latin text.
QWidget *buttons()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    // Paired by index with the names below. A new type needs an entry in both arrays, a higher
    // loop bound and later rows for the two buttons placed after the loop.
    const AppButtonType types[] = { AppButtonType::primary, AppButtonType::secondary, AppButtonType::outlined,
        AppButtonType::text, AppButtonType::danger, AppButtonType::success };
    const char *names[] = { "حفظ", "ثانوي", "الدعم الفني", "إلغاء", "حذف", "تأكيد" };
    // Columns 0 to 4 hold the small size, the default size with an icon, the large size, the
    // disabled state and the loading state.
    for (int i = 0; i < 6; ++i) {
        grid->addWidget(new AppButton(QString::fromUtf8(names[i]), types[i], AppButtonSize::small), i, 0);
        auto *withIcon = new AppButton(QString::fromUtf8(names[i]), types[i]);
        withIcon->setIcon(AppIcons::icon(AppIcon::add, Qt::white));
        grid->addWidget(withIcon, i, 1);
        grid->addWidget(new AppButton(QString::fromUtf8(names[i]), types[i], AppButtonSize::large), i, 2);
        auto *disabled = new AppButton(QString::fromUtf8(names[i]), types[i]);
        disabled->setEnabled(false);
        grid->addWidget(disabled, i, 3);
        auto *loading = new AppButton(QString::fromUtf8(names[i]), types[i]);
        loading->setLoading(true);
        grid->addWidget(loading, i, 4);
    }
    auto *full = new AppButton(QStringLiteral("تحديث الحالة"), AppButtonType::primary);
    full->setIcon(AppIcons::icon(AppIcon::refresh, Qt::white));
    full->setFullWidth(true);
    // The loop fills rows 0 to 5, so row 6 is the first free one. The button spans all five
    // columns to give its full width something to fill.
    grid->addWidget(full, 6, 0, 1, 5);
    auto *english = new AppButton(QStringLiteral("Sign in"), AppButtonType::outlined);
    english->setIcon(AppIcons::icon(AppIcon::check, Qt::white));
    english->setIconPosition(IconPosition::right);
    grid->addWidget(english, 7, 0, 1, 2);
    return page;
}

// Four cards in a two by two grid: one without a change figure, one rising, one falling with
// overlong texts, and one on a gradient.
QWidget *statCards()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    auto *plain = new StatCard(QStringLiteral("إجمالي الطلاب"), QStringLiteral("1,250"),
        QStringLiteral("في 12 مجموعة"), AppIcons::icon(AppIcon::inbox, Qt::black), QColor(0x3B82F6));
    auto *up = new StatCard(QStringLiteral("الإيرادات"), QStringLiteral("12.5 ألف ج"),
        QStringLiteral("هذا الشهر"), AppIcons::icon(AppIcon::arrowUp, Qt::black), QColor(0x22C55E));
    up->setChange(12.34);
    auto *down = new StatCard(QStringLiteral("Attendance rate with a long caption that must be cut"),
        QStringLiteral("87%"), QStringLiteral("A second line that is also far too long to fit"),
        AppIcons::icon(AppIcon::check, Qt::black), QColor(0xEF4444));
    down->setChange(-3.0);
    // The sign of the number and the good or bad meaning are set by separate calls, here both
    // negative.
    down->setPositive(false);
    auto *gradient = new StatCard(QStringLiteral("المدفوعات المتأخرة"), QStringLiteral("123,456,789 ج"),
        QStringLiteral("يجب متابعتها"), AppIcons::icon(AppIcon::calendar, Qt::black), QColor(0x8B5CF6));
    // The end points are the corners of a unit square, top left to bottom right, and not pixel
    // positions on the card.
    QLinearGradient g(0, 0, 1, 1);
    g.setColorAt(0, QColor(0x8B5CF6));
    g.setColorAt(1, QColor(0x6D28D9));
    gradient->setGradient(g);
    gradient->setChange(5.06);
    grid->addWidget(plain, 0, 0);
    grid->addWidget(up, 0, 1);
    grid->addWidget(down, 1, 0);
    grid->addWidget(gradient, 1, 1);
    return page;
}

// One option for each of five filter types, shared by the panel, the sheet and the search bar
// samples. Those builders preset values by the keys used here, so renaming a key means changing
// them too. The item list stays empty for text, date range and slider, which have nothing to pick
// from.
QList<FilterOption> sampleFilters()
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
                { QStringLiteral("mon"), QStringLiteral("الاثنين") },
                { QStringLiteral("tue"), QStringLiteral("الثلاثاء") },
                { QStringLiteral("wed"), QStringLiteral("الأربعاء") } } },
        { QStringLiteral("rate"), QStringLiteral("نسبة الحضور"), FilterType::slider, {} },
    };
}

// Used twice on the same page, in the combined bar and in the separate sort widget, so both show
// the same choices.
QList<SortOption> sampleSorts()
{
    return { { QStringLiteral("name"), QStringLiteral("الاسم"), true },
        { QStringLiteral("stage"), QStringLiteral("المرحلة"), true },
        { QStringLiteral("created_at"), QStringLiteral("تاريخ الإضافة"), true } };
}

// Opens the panel with four of the five filters preset, leaving the name empty. Each value has the
// type its filter works with: text for the dropdown, a DateRange, a string list for the check
// boxes and a double for the slider.
QWidget *filterPanel()
{
    FilterValues values;
    values.insert(QStringLiteral("stage"), QStringLiteral("secondary"));
    // Only the start is set, so the picture shows one filled date field beside an empty one.
    values.insert(QStringLiteral("joined"), DateRange { QDate(2024, 3, 5), std::nullopt });
    values.insert(QStringLiteral("days"), QStringList { QStringLiteral("sun"), QStringLiteral("tue") });
    // A half on purpose of the label: it shows whole numbers, so 37.5 reads as 38.
    values.insert(QStringLiteral("rate"), 37.5);
    return new FilterPanel(sampleFilters(), values);
}

// The combined bar with its filter sheet open over a phone-sized window.
QWidget *filterSheet()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *bar = new SearchFilterBar(QStringLiteral("ابحث بالاسم أو رقم الهاتف"));
    bar->setFilterOptions(sampleFilters());
    bar->setActiveFilters({ { QStringLiteral("stage"), QStringLiteral("primary") } });
    layout->addWidget(bar);
    layout->addStretch();
    // The page is neither shown nor sized while it is being built, so the call is queued and the
    // sheet opens when events are next processed. With the bar as context object, the call is
    // dropped if the bar is destroyed first.
    QMetaObject::invokeMethod(bar, &SearchFilterBar::showFilterPanel, Qt::QueuedConnection);
    return page;
}

QWidget *searchAndSort()
{
    auto *bar = new SearchFilterBar(QStringLiteral("ابحث بالاسم أو رقم الهاتف"));
    bar->setFilterOptions(sampleFilters());
    bar->setSortOptions(sampleSorts());
    bar->setActiveFilters({ { QStringLiteral("stage"), QStringLiteral("secondary") } });
    auto *plainBar = new AppSearchBar(QStringLiteral("Search by name or phone"));
    return column({ bar, plainBar, new SortWidget(sampleSorts()) });
}

// Plain Qt controls that get their look from the theme, several of them through a style role, in
// place of the program's own widget classes.
QWidget *themedControls()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    // Has no parent until it is added to the page's layout below, which makes the page its owner.
    auto *card = new QFrame;
    StyleRole::set(card, StyleRole::card);
    auto *form = new QFormLayout(card);
    auto *label = new QLabel(QStringLiteral("اسم الطالب"));
    StyleRole::set(label, StyleRole::fieldLabel);
    auto *field = new QLineEdit;
    field->setPlaceholderText(QStringLiteral("أدخل الاسم"));
    auto *wrong = new QLineEdit(QStringLiteral("0101234"));
    StyleRole::setHasError(wrong, true);
    form->addRow(label, field);
    form->addRow(QStringLiteral("رقم الهاتف"), wrong);
    auto *combo = new QComboBox;
    combo->addItems({ QStringLiteral("ابتدائي"), QStringLiteral("إعدادي") });
    form->addRow(QStringLiteral("المرحلة"), combo);
    layout->addWidget(card);
    auto *row = new QHBoxLayout;
    row->addWidget(new QPushButton(QStringLiteral("حفظ")));
    auto *outlined = new QPushButton(QStringLiteral("إلغاء"));
    StyleRole::set(outlined, StyleRole::outlinedButton);
    row->addWidget(outlined);
    auto *text = new QPushButton(QStringLiteral("المزيد"));
    StyleRole::set(text, StyleRole::textButton);
    row->addWidget(text);
    auto *chip = new QPushButton(QStringLiteral("الأحد"));
    // Must come before setChecked, which does nothing on a button that is not checkable.
    chip->setCheckable(true);
    chip->setChecked(true);
    StyleRole::set(chip, StyleRole::chip);
    row->addWidget(chip);
    auto *chip2 = new QPushButton(QStringLiteral("الاثنين"));
    StyleRole::set(chip2, StyleRole::chip);
    row->addWidget(chip2);
    layout->addLayout(row);
    auto *tabs = new QTabWidget;
    // The first tab added becomes the current one, so only its content is visible and the second
    // page can stay empty.
    tabs->addTab(new QLabel(QStringLiteral("المدفوعات")), QStringLiteral("المدفوعات"));
    tabs->addTab(new QWidget, QStringLiteral("المصروفات"));
    layout->addWidget(tabs);
    layout->addStretch();
    return page;
}

// Pairs months and revenue by index into one map per month, in calendar order. Both arrays must
// hold six entries to match the loop bound.
QList<QVariantMap> revenueData()
{
    const char *months[] = { "يناير", "فبراير", "مارس", "أبريل", "مايو", "يونيو" };
    const double revenue[] = { 4200, 5100, 3900, 7600, 6800, 9100 };
    QList<QVariantMap> data;
    for (int i = 0; i < 6; ++i)
        data.append({ { QStringLiteral("month"), QString::fromUtf8(months[i]) },
            { QStringLiteral("revenue"), revenue[i] } });
    return data;
}

// Seven entries computed from the index: present rises from 10 to 28 and absent cycles through 0,
// 1 and 2. For index 4 that is 10 + 3 * 4 = 22 present and 4 % 3 = 1 absent. The last entry has
// dashes for its day name.
QList<QVariantMap> attendanceData()
{
    const char *days[] = { "السبت", "الأحد", "الاثنين", "الثلاثاء", "الأربعاء", "الخميس", "---" };
    QList<QVariantMap> data;
    for (int i = 0; i < 7; ++i)
        data.append({ { QStringLiteral("day"), QString::fromUtf8(days[i]) },
            { QStringLiteral("present"), 10 + 3 * i }, { QStringLiteral("absent"), i % 3 } });
    return data;
}

// Counts and percentages are written out separately and each add up to 100, though they differ
// slightly within a row, as in 33 against 33.3. The data includes a long stage name and a stage
// with no students, which gives a slice of zero size.
QList<QVariantMap> distributionData()
{
    return {
        { { QStringLiteral("stage"), QStringLiteral("الابتدائية") }, { QStringLiteral("count"), 40 },
            { QStringLiteral("percentage"), 40.0 } },
        { { QStringLiteral("stage"), QStringLiteral("الإعدادية") }, { QStringLiteral("count"), 33 },
            { QStringLiteral("percentage"), 33.3 } },
        { { QStringLiteral("stage"), QStringLiteral("الثانوية العامة والأزهرية معاً") },
            { QStringLiteral("count"), 20 }, { QStringLiteral("percentage"), 20.0 } },
        { { QStringLiteral("stage"), QStringLiteral("الجامعة") }, { QStringLiteral("count"), 7 },
            { QStringLiteral("percentage"), 6.7 } },
        { { QStringLiteral("stage"), QStringLiteral("أخرى") }, { QStringLiteral("count"), 0 },
            { QStringLiteral("percentage"), 0.0 } },
    };
}

QWidget *charts()
{
    auto *ring = new StudentDistributionChart(distributionData());
    // Sets the touched state in code, since the gallery moves no mouse over the chart.
    ring->setTouchedIndex(1);
    return column(
        { new MonthlyRevenueChart(revenueData()), new WeeklyAttendanceChart(attendanceData()), ring });
}

// The table is filled during static initialization, when no QApplication need exist yet, and a
// QWidget cannot be created without one. It therefore holds functions to call later and not
// finished widgets. A new row here is enough to add a component to the gallery.
const Sample kSamples[] = {
    { "app_button", { 820, 520 }, buttons },
    { "stat_card", { 620, 420 }, statCards },
    { "empty_state", { 420, 460 },
        [] {
            return new EmptyState(QStringLiteral("لا يوجد طلاب"),
                QStringLiteral("ابدأ بإضافة طلاب جدد لمجموعاتك"), QStringLiteral("إضافة طالب"));
        } },
    { "loading_indicator", { 200, 120 }, [] { return new LoadingIndicator; } },
    { "search_filter_bar", { 760, 260 }, searchAndSort },
    { "filter_panel", { 420, 760 }, filterPanel },
    { "filter_sheet", { 390, 844 }, filterSheet },
    { "charts", { 560, 900 }, charts },
    { "themed_controls", { 520, 420 }, themedControls },
};

class ComponentGallery : public WidgetTest
{
};

} // namespace

// Renders every component in both themes and both directions so anyone can look at them.
TEST_F(ComponentGallery, RendersEveryComponentInBothThemesAndDirections)
{
    const QString dir = testOutputDir(QStringLiteral("components"));
    // Two themes, two languages and nine samples give 36 pictures.
    for (const ThemeMode mode : { ThemeMode::light, ThemeMode::dark }) {
        for (const char *language : { "ar", "en" }) {
            // Comes before the widgets are built, so that colours and icons chosen during
            // construction already belong to this theme. The manager is a single shared instance,
            // so the setting holds until the next call.
            ThemeManager::instance().apply(mode, QString::fromLatin1(language));
            for (const Sample &sample : kSamples) {
                SCOPED_TRACE(sample.name);
                // Deletes the widget with its children at the end of each pass, so none of them is
                // still alive when the theme changes.
                std::unique_ptr<QWidget> widget(sample.make());
                // Must precede the checks and the picture, which depend on the laid out geometry.
                showAt(*widget, sample.size);
                EXPECT_EQ(
                    widget->layoutDirection(), ThemeManager::directionFor(QString::fromLatin1(language)));
                expectNothingClipped(widget.get());
                expectReadableTexts(widget.get(), QString::fromLatin1(sample.name));
                // Gives for example stat_card_dark_ar.png in the output directory. The four texts
                // are passed in one arg call, which replaces the markers in one pass, so a percent
                // sign in the path is not taken for a marker.
                const QString file
                    = QStringLiteral("%1/%2_%3_%4.png")
                          .arg(dir, QString::fromLatin1(sample.name),
                              mode == ThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light"),
                              QString::fromLatin1(language));
                EXPECT_TRUE(widget->grab().save(file)) << qPrintable(file);
            }
        }
    }
}
