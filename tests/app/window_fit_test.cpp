#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "app/shell/app_shell.h"
#include "core/l10n/app_strings.h"
#include "core/routing/app_router.h"
#include "core/theme/theme_manager.h"
#include "dev_server/dev_seed.h"
#include "features/dashboard/presentation/dashboard_quick_action_card.h"
#include "features/students/presentation/student_row.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/elided_label.h"
#include "support/accessibility_tree.h"
#include "support/qt_printers.h"
#include "support/screen_test.h"
#include "support/test_output.h"

// Every screen, dialog and sheet of the daily work (students, groups, timetable and subjects,
// attendance, payments, the students report) opened in a 1024 by 700 window, with the program's
// own shell around it and over the development seed, in Arabic and in English: the window keeps
// its size, a dialog fits inside it, and every button and text of what is open can be reached by
// scrolling up or down, never cut off by the window or by an area it lies in (rows of chips that
// scroll sideways by design are named).

namespace {

const QSize smallWindow(1024, 700);

// Scrolls every area that `button` lies in up or down, innermost first, until it is in view, as a
// user scrolls to it; sideways nothing moves.
void scrollUpOrDownTo(QWidget *button)
{
    for (QWidget *w = button->parentWidget(); w; w = w->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(w);
        if (!area || !area->widget())
            continue;
        const QRect inContent(button->mapTo(area->widget(), QPoint()), button->size());
        QScrollBar *bar = area->verticalScrollBar();
        const int shown = area->viewport()->height();
        if (inContent.top() < bar->value())
            bar->setValue(inContent.top());
        else if (inContent.bottom() >= bar->value() + shown)
            bar->setValue(inContent.bottom() - shown + 1);
    }
    QApplication::processEvents();
}

// What cuts `button` (or a text) off once scrolled to: the first widget above it whose rectangle
// does not hold the whole of it. Empty when it shows whole, or when it lies in a row named in
// `sideways`, which scrolls sideways by design.
QString cutBy(QWidget *button, const QStringList &sideways)
{
    for (QWidget *w = button->parentWidget(); w; w = w->parentWidget()) {
        if (sideways.contains(w->objectName()))
            return {};
    }
    scrollUpOrDownTo(button);
    for (QWidget *w = button->parentWidget(); w; w = w->parentWidget()) {
        const QRect inside(button->mapTo(w, QPoint()), button->size());
        if (!w->rect().contains(inside)) {
            return QStringLiteral("%1 %2 (%3,%4 %5x%6 in %7x%8)")
                .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                .arg(inside.x())
                .arg(inside.y())
                .arg(inside.width())
                .arg(inside.height())
                .arg(w->width())
                .arg(w->height());
        }
        if (w->isWindow())
            break;
    }
    return {};
}

struct FitCase
{
    const char *name;
    QString location;
    // What a user does to open what is checked, one step after the other once it can be done:
    // "name" clicks the widget of that name, "name>child" the child of the widget of that name,
    // "tab:N" picks tab N of the tabs shown, "menu:name" chooses that entry of the menu shown,
    // "pick:name:N" picks entry N of the list of that name.
    QStringList steps = {};
    // Rows that scroll sideways by design.
    QStringList sideways = {};
};

void PrintTo(const FitCase &c, std::ostream *out)
{
    *out << c.name;
}

class WindowFitTest : public ScreenTest, public ::testing::WithParamInterface<FitCase>
{
protected:
    WindowFitTest()
    {
        const QList<DevAccount> accounts = seedDevBackend(fake);
        seedFeeOfMonth(fake, clock->now());
        router->setShell([this](QWidget *content) { return new AppShell(*scope, *router, content); });
        signInAs(accounts.first().email, accounts.first().password);
    }

    void TearDown() override
    {
        closeWhatIsInFront();
        AppStrings::setCurrentLocale(QLocale(QLocale::Arabic));
        ThemeManager::instance().reset();
        ScreenTest::TearDown();
    }

    void closeWhatIsInFront()
    {
        for (QMenu *menu : window.findChildren<QMenu *>())
            menu->hide();
        for (int i = 0; i < 5; ++i) {
            QWidget *front = inFront();
            if (front == &window)
                break;
            if (auto *dialog = qobject_cast<QDialog *>(front))
                dialog->reject();
            else if (auto *sheet = qobject_cast<BottomSheet *>(front))
                sheet->close();
            settle(400);
        }
    }

    // Opens the case in the small window; gives what is in front, or nullptr when a step could
    // not be done.
    QWidget *openCase(const FitCase &c)
    {
        router->go(QStringLiteral("/"));
        settle();
        resize(smallWindow.width(), smallWindow.height());
        router->go(c.location);
        if (!drive([&] { return router->location() == c.location && router->currentPage(); }))
            return nullptr;
        settle(1500);
        for (const QString &step : c.steps) {
            if (!doStep(step)) {
                ADD_FAILURE() << "could not do the step " << qPrintable(step);
                return nullptr;
            }
            settle(1500);
        }
        return inFront();
    }

    // Why what the case opens does not fit the small window; empty when it fits.
    QStringList misfits(const FitCase &c, const QString &language)
    {
        QWidget *front = openCase(c);
        const QString picture = testOutputDir(QStringLiteral("window-fit")) + u'/'
            + QString::fromLatin1(c.name).replace(u' ', u'_') + u'_' + language;
        window.grab().save(picture + QStringLiteral(".png"));
        if (!front)
            return { QStringLiteral("it did not open") };
        QStringList problems;
        if (window.size() != smallWindow)
            problems << QStringLiteral("the window grew to %1x%2").arg(window.width()).arg(window.height());
        if (front != &window) {
            front->grab().save(picture + QStringLiteral("_front.png"));
            if (front->width() > smallWindow.width() || front->height() > smallWindow.height())
                problems << QStringLiteral("%1 is %2x%3")
                                .arg(front->objectName())
                                .arg(front->width())
                                .arg(front->height());
        }
        for (QWidget *control : front->findChildren<QWidget *>()) {
            auto *button = qobject_cast<QAbstractButton *>(control);
            auto *label = qobject_cast<QLabel *>(control);
            if (!control->isVisibleTo(front) || (!button && !(label && !label->text().isEmpty())))
                continue;
            const QString cut = cutBy(control, c.sideways);
            if (!cut.isEmpty())
                problems << QStringLiteral("%1 \"%2\" is cut by %3")
                                .arg(control->objectName(), button ? button->text() : label->text(), cut);
            else if (label && !label->wordWrap() && label->width() < label->minimumSizeHint().width())
                problems << QStringLiteral("%1 \"%2\" is narrower than its text")
                                .arg(label->objectName(), label->text());
        }
        problems.removeDuplicates();
        closeWhatIsInFront();
        return problems;
    }
};

const FitCase fitCases[] = {
    { "roster", "/students" },
    { "roster invitation codes", "/students", { "invitationCodesButton" } },
    { "roster quick edit", "/students", { "editButton" } },
    { "roster delete", "/students", { "deleteButton" } },
    { "roster filters", "/students", { "searchFilterButton" } },
    { "add student", "/students/add" },
    { "student details", "/students/st-1" },
    { "student subjects", "/students/st-1", { "tab:1" } },
    { "manage subjects", "/students/st-1", { "tab:1", "manageSubjectsButton" } },
    { "student payments", "/students/st-1", { "tab:4" } },
    { "smart invoice", "/students/smart-invoice/st-2" },
    { "invoice payment", "/students/smart-invoice/st-2", { "payPartialButton" } },
    { "invoice discount", "/students/smart-invoice/st-2", { "openDiscountSheetButton" } },
    { "account statement", "/students/account-statement/st-1" },
    { "groups", "/groups", {}, { "mainChipRow", "subjectChipRow" } },
    { "new group", "/groups", { "addGroupButton" } },
    { "group details", "/groups", { "groupCard" } },
    { "group options", "/groups", { "groupCard", "groupOptionsButton" } },
    { "edit group", "/groups", { "groupCard", "editGroupButton" } },
    { "group schedule", "/groups", { "groupCard", "tab:1" } },
    { "group slot", "/groups", { "groupCard", "tab:1", "addSlotButton" } },
    { "group statistics", "/groups", { "groupCard", "tab:2" } },
    { "group enrolment", "/groups", { "groupCard", "enrollStudentButton" } },
    { "schedule", "/schedule", {}, { "gradeChips" } },
    { "add session", "/schedule", { "addSessionButton" } },
    { "session details", "/schedule", { "sessionCard" } },
    { "subjects", "/subjects" },
    { "add subject", "/subjects", { "addSubjectButton" } },
    { "delete subject", "/subjects", { "subjectMenuButton", "menu:deleteAction" } },
    { "attendance log", "/attendance" },
    { "take attendance", "/attendance/take", { "nextDayButton", "nextDayButton" }, { "markingToolbar" } },
    { "all marked", "/attendance/take", { "nextDayButton", "nextDayButton", "markAllAbsentButton" },
        { "markingToolbar" } },
    { "blocked student", "/attendance/take",
        { "nextDayButton", "nextDayButton", "swipe_student_st-3>presentChip" } },
    { "attendance date", "/attendance/take", { "dateButton" } },
    { "barcode desk", "/attendance/fast-barcode" },
    { "quick fee desk", "/quick-collection" },
    { "quick fee desk priced", "/quick-collection", { "pick:priceSelector:1" } },
    { "quick student picker", "/quick-collection", { "studentBox" } },
    { "payments", "/payments" },
    { "record expense", "/payments", { "recordExpenseButton" } },
    { "record payment", "/payments/record" },
    { "payment student picker", "/payments/record", { "studentPickerRow" } },
    { "students report", "/reports/students" },
};

} // namespace

TEST_P(WindowFitTest, FitsA1024By700WindowInBothLanguages)
{
    const FitCase &c = GetParam();
    for (const char *language : { "ar", "en" }) {
        SCOPED_TRACE(language);
        AppStrings::setCurrentLocale(QLocale(QString::fromLatin1(language)));
        ThemeManager::instance().apply(ThemeMode::light, QString::fromLatin1(language));
        EXPECT_EQ(misfits(c, QString::fromLatin1(language)), QStringList());
    }
}

// The texts that a narrow tile or column cuts short in the small window: the dashboard's quick-action
// tiles and the roster's names and stages each show their whole text or end in "…" with the whole
// text in their tooltip, and none is cut by the area it lies in. A screen reader reads a name or a
// stage whole, also where it shows cut.
TEST_F(WindowFitTest, TheDashboardsTilesAndTheRostersNamesAndStagesShowWholeOrTellTheirWholeText)
{
    const auto told = [](const QString &shown, const QString &whole, const QString &tooltip) {
        return shown == whole || (shown.endsWith(u'…') && tooltip == whole);
    };
    for (const char *language : { "ar", "en" }) {
        SCOPED_TRACE(language);
        AppStrings::setCurrentLocale(QLocale(QString::fromLatin1(language)));
        ThemeManager::instance().apply(ThemeMode::light, QString::fromLatin1(language));

        QWidget *front = openCase({ "dashboard", QStringLiteral("/") });
        ASSERT_EQ(front, &window);
        const QList<DashboardQuickActionCard *> tiles = window.findChildren<DashboardQuickActionCard *>();
        ASSERT_FALSE(tiles.isEmpty()) << "the dashboard shows no quick actions";
        for (DashboardQuickActionCard *tile : tiles) {
            SCOPED_TRACE(tile->objectName().toStdString());
            EXPECT_EQ(cutBy(tile, {}), QString());
            EXPECT_TRUE(told(tile->shownLabel(), tile->text(), tile->toolTip()))
                << "shows \"" << qPrintable(tile->shownLabel()) << "\", tooltip \""
                << qPrintable(tile->toolTip()) << "\"";
        }
        window.grab().save(testOutputDir(QStringLiteral("window-fit")) + QStringLiteral("/dashboard_")
            + QString::fromLatin1(language) + QStringLiteral(".png"));

        front = openCase({ "roster", QStringLiteral("/students") });
        ASSERT_EQ(front, &window);
        ASSERT_TRUE(drive([this] { return !window.findChildren<StudentRow *>().isEmpty(); }));
        settle(500);
        int rows = 0;
        int cut = 0;
        for (StudentRow *row : window.findChildren<StudentRow *>()) {
            if (!row->isVisible())
                continue;
            ++rows;
            for (const char *name : { "nameLabel", "stagePillText" }) {
                auto *label = row->findChild<ElidedLabel *>(QString::fromLatin1(name));
                if (!label || !label->isVisible())
                    continue;
                SCOPED_TRACE(qPrintable(label->fullText()));
                EXPECT_EQ(cutBy(label, {}), QString()) << name;
                EXPECT_TRUE(told(label->text(), label->fullText(), label->toolTip()))
                    << name << " shows \"" << qPrintable(label->text()) << "\"";
                EXPECT_EQ(AccessibilityTree::nameOf(label), label->fullText()) << name;
                if (label->text() != label->fullText())
                    ++cut;
            }
        }
        EXPECT_GT(rows, 0);
        EXPECT_GT(cut, 0) << "no name or stage was cut: the check of what is read proves nothing";
        window.grab().save(testOutputDir(QStringLiteral("window-fit")) + QStringLiteral("/roster_")
            + QString::fromLatin1(language) + QStringLiteral(".png"));
    }
}

INSTANTIATE_TEST_SUITE_P(DailyWork, WindowFitTest, ::testing::ValuesIn(fitCases),
    [](const ::testing::TestParamInfo<FitCase> &info) {
        std::string name = info.param.name;
        for (char &ch : name) {
            if (ch == ' ')
                ch = '_';
        }
        return name;
    });
