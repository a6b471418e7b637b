/*
 * Drives a search bar through its child widgets, as a user would, and listens to the signals it
 * sends out. The fixture owns the bar and a spy on its text reports, and finds the inner field and
 * buttons by object name, so renaming one of those breaks the tests. Showing the bar at different
 * widths decides which filter buttons appear.
 */
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>

#include "shared/widgets/app_search_bar.h"
#include "widget_test_support.h"

namespace {

class AppSearchBarTest : public WidgetTest
{
protected:
    // The bar must be declared before the spy: members are built in this order, and the spy
    // connects to a bar that already exists.
    AppSearchBar bar { QStringLiteral("ابحث بالاسم أو رقم الهاتف") };
    QSignalSpy changed { &bar, &AppSearchBar::changed };

    QLineEdit *field() { return bar.findChild<QLineEdit *>(QStringLiteral("searchField")); }
    QToolButton *button(const char *name) { return bar.findChild<QToolButton *>(QLatin1String(name)); }
    // Gives the text of each report, oldest first, so a test can check the number and order of
    // reports in one comparison.
    QStringList reported()
    {
        QStringList texts;
        // The const view keeps the loop from detaching, and so copying, the spy's list.
        for (const QList<QVariant> &call : std::as_const(changed))
            texts.append(call.at(0).toString());
        return texts;
    }
};

} // namespace

TEST_F(AppSearchBarTest, ReportsTheWholeTextAfterEveryChangeOfTheField)
{
    showAt(bar, { 500, 48 });
    field()->setFocus();
    typeText(field(), QStringLiteral("اح"));
    EXPECT_EQ(reported(), (QStringList { QStringLiteral("ا"), QStringLiteral("اح") }));

    // Moving the cursor changes the field's value, so the same text is reported again; so does
    // Enter.
    QTest::keyClick(field(), Qt::Key_Home);
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(reported(),
        (QStringList {
            QStringLiteral("ا"), QStringLiteral("اح"), QStringLiteral("اح"), QStringLiteral("اح") }));
}

TEST_F(AppSearchBarTest, TheClearButtonEmptiesTheFieldReportsItAndHides)
{
    showAt(bar, { 500, 48 });
    EXPECT_FALSE(button("searchClearButton")->isVisible());
    field()->setFocus();
    typeText(field(), QStringLiteral("01"));
    // The click below needs a visible button, so the test stops here if typing did not bring it
    // up.
    ASSERT_TRUE(button("searchClearButton")->isVisible());

    // Drops the two reports from typing "01", so the list below shows that clearing sends exactly
    // one, with an empty text.
    changed.clear();
    QTest::mouseClick(button("searchClearButton"), Qt::LeftButton);
    EXPECT_EQ(reported(), QStringList { QString() });
    EXPECT_EQ(bar.text(), QString());
    EXPECT_FALSE(button("searchClearButton")->isVisible());
}

TEST_F(AppSearchBarTest, BothFilterButtonsReportATapOnAWideWindow)
{
    showAt(bar, { 700, 48 });
    // Both buttons share this signal, so one click on each makes two.
    QSignalSpy tapped(&bar, &AppSearchBar::filterTapped);
    ASSERT_TRUE(button("searchFilterTextButton")->isVisible());
    QTest::mouseClick(button("searchFilterButton"), Qt::LeftButton);
    QTest::mouseClick(button("searchFilterTextButton"), Qt::LeftButton);
    EXPECT_EQ(tapped.count(), 2);
}

TEST_F(AppSearchBarTest, ANarrowWindowKeepsOnlyTheFilterIcon)
{
    // The bar starts wide with both buttons showing, which proves that the resize is what hides
    // the text button.
    showAt(bar, { 700, 48 });
    ASSERT_TRUE(button("searchFilterTextButton")->isVisible());
    bar.resize(599, 48);
    // Lets queued layout work finish before visibility is read.
    QApplication::processEvents();
    EXPECT_TRUE(button("searchFilterButton")->isVisible());
    EXPECT_FALSE(button("searchFilterTextButton")->isVisible());
}
