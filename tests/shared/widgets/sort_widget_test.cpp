/*
 * Checks the control that lets a user choose a sort order. It has two forms, a dropdown in a wide
 * window and a button with a menu in a narrow one, and both report through sortChanged. Options
 * are identified by their key, so labels can be translated and lists rebuilt without losing the
 * choice.
 */
#include <QComboBox>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>

#include "shared/widgets/sort_widget.h"
#include "widget_test_support.h"

namespace {

QList<SortOption> studentSorts()
{
    return { { QStringLiteral("name"), QStringLiteral("الاسم"), true },
        { QStringLiteral("stage"), QStringLiteral("المرحلة"), true },
        { QStringLiteral("created_at"), QStringLiteral("تاريخ الإضافة"), true } };
}

// The spy is declared after the widget it listens to, because members are built in that order and
// it connects on construction.
class SortWidgetTest : public WidgetTest
{
protected:
    SortWidget sort { studentSorts() };
    QSignalSpy changed { &sort, &SortWidget::sortChanged };

    QComboBox *combo() { return sort.findChild<QComboBox *>(QStringLiteral("sortCombo")); }
    // Imitates a user's choice. QComboBox emits activated only for user interaction, so setting
    // the index alone would not announce it; the index is set first so that the box already shows
    // the chosen entry when the signal arrives.
    void chooseInCombo(int index)
    {
        combo()->setCurrentIndex(index);
        emit combo()->activated(index);
    }
};

} // namespace

// Only the key counts for equality; the label and the third field may differ. The hashes must
// agree as well, or equal options would land in different places of a hash container.
TEST(SortOption, OptionsAreEqualByKey)
{
    EXPECT_EQ((SortOption { QStringLiteral("name"), QStringLiteral("الاسم") }),
        (SortOption { QStringLiteral("name"), QStringLiteral("Name"), false }));
    EXPECT_NE((SortOption { QStringLiteral("name"), QStringLiteral("الاسم") }),
        (SortOption { QStringLiteral("stage"), QStringLiteral("الاسم") }));
    EXPECT_EQ(qHash(SortOption { QStringLiteral("name"), QStringLiteral("a") }),
        qHash(SortOption { QStringLiteral("name"), QStringLiteral("b") }));
}

TEST_F(SortWidgetTest, AWideWindowShowsADropdownWithAHintUntilAChoice)
{
    showAt(sort, { 700, 60 });
    ASSERT_TRUE(combo()->isVisible());
    // An index of -1 means nothing is chosen, which is when a combo box shows its placeholder
    // text.
    EXPECT_EQ(combo()->currentIndex(), -1);
    EXPECT_EQ(combo()->placeholderText(), QStringLiteral("ترتيب حسب"));

    chooseInCombo(2);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<SortOption>().key, QStringLiteral("created_at"));
    EXPECT_EQ(sort.selectedSort()->key, QStringLiteral("created_at"));
}

TEST_F(SortWidgetTest, TheChoiceSurvivesANewOptionListWithNewObjects)
{
    showAt(sort, { 700, 60 });
    chooseInCombo(1);
    QList<SortOption> rebuilt = studentSorts();
    std::reverse(rebuilt.begin(), rebuilt.end());
    sort.setOptions(rebuilt);
    EXPECT_EQ(sort.selectedSort()->key, QStringLiteral("stage"));
    EXPECT_EQ(combo()->currentText(), QStringLiteral("المرحلة"));
    // Still the one signal from the user's choice: replacing the options must not report a new
    // one.
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(SortWidgetTest, ANarrowWindowOffersAMenuWithATickOnTheChosenOption)
{
    showAt(sort, { 400, 60 });
    EXPECT_FALSE(combo()->isVisible());
    auto *button = sort.findChild<QToolButton *>(QStringLiteral("sortMenuButton"));
    ASSERT_TRUE(button->isVisible());

    QTest::mouseClick(button, Qt::LeftButton);
    QList<QAction *> entries = sort.menu()->actions();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries.at(0)->text(), QStringLiteral("الاسم"));
    entries.at(0)->trigger();
    // Triggering an action from code does not close the popup as a click would, so it is closed
    // here before the button is pressed again.
    sort.menu()->hide();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<SortOption>().key, QStringLiteral("name"));

    QTest::mouseClick(button, Qt::LeftButton);
    // The actions are read again after reopening, since the tick belongs to the menu as it is now
    // shown. The action's data carries that tick as a bool.
    entries = sort.menu()->actions();
    EXPECT_TRUE(entries.at(0)->data().toBool());
    EXPECT_FALSE(entries.at(1)->data().toBool());
    sort.menu()->hide();
}
