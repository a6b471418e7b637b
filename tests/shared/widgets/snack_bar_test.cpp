#include "shared/widgets/snack_bar.h"

#include <QVBoxLayout>

#include "platform/clock.h"
#include "support/qt_printers.h"
#include "widget_test_support.h"

namespace {

class SnackBarTest : public WidgetTest
{
protected:
    SnackBarTest()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(screen);
        showAt(window, {800, 600});
    }

    ScopedTestClock clock;
    QWidget window;
    QWidget *screen = new QWidget;
};

} // namespace

TEST_F(SnackBarTest, ShowsAtTheFootOfTheWindowInTheColourOfItsKindAndLeavesAfterItsTime)
{
    SnackBar *bar = SnackBar::show(screen, QStringLiteral("كلمة المرور غير صحيحة"), SnackBarKind::failure);
    ASSERT_EQ(SnackBar::current(screen), bar);
    EXPECT_EQ(bar->parentWidget(), &window);
    EXPECT_EQ(bar->text(), QStringLiteral("كلمة المرور غير صحيحة"));
    EXPECT_EQ(bar->kind(), SnackBarKind::failure);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->geometry().bottom(), window.height() - 16 - 1);
    EXPECT_EQ(bar->grab().toImage().pixelColor(bar->width() / 2, 3),
              SnackBar::background(SnackBarKind::failure));

    clock->advance(SnackBar::defaultDurationMs - 1);
    EXPECT_EQ(SnackBar::current(screen), bar);
    clock->advance(1);
    EXPECT_EQ(SnackBar::current(screen), nullptr);
}

TEST_F(SnackBarTest, ANewMessageReplacesTheOneShownAndOutlivesTheScreenThatShowedIt)
{
    SnackBar::show(screen, QStringLiteral("الأولى"), SnackBarKind::info, 10'000);
    SnackBar *second = SnackBar::show(screen, QStringLiteral("الثانية"), SnackBarKind::success);
    EXPECT_EQ(SnackBar::current(&window), second);
    EXPECT_EQ(SnackBar::current(&window)->text(), QStringLiteral("الثانية"));

    delete screen;
    EXPECT_EQ(SnackBar::current(&window), second);
    window.resize(500, 400);
    QApplication::processEvents();
    EXPECT_EQ(second->geometry().bottom(), 400 - 16 - 1);
    EXPECT_LE(second->width(), 500 - 32);
}
