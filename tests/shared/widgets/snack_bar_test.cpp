/*
 * Checks the short message shown at the foot of a window: its place, colour, lifetime, replacement
 * by a newer one and room for its text. A message is requested through any widget, but it belongs
 * to that widget's window, and at most one is current there. The tests advance a test clock to
 * reach the end of its time and compare grabbed pixels with the background of its kind.
 */
#include "shared/widgets/snack_bar.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/theme/theme_manager.h"
#include "platform/clock.h"
#include "support/missing_widget.h"
#include "support/qt_printers.h"
#include "support/readability.h"
#include "widget_test_support.h"

namespace {

// Provides an 800 by 600 window holding one plain widget that stands for a screen. The layout
// makes the window the parent of that widget, so it needs no deletion of its own, and a test may
// delete it early.
class SnackBarTest : public WidgetTest
{
protected:
    SnackBarTest()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(screen);
        showAt(window, { 800, 600 });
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
    // The message sits 16 pixels above the window's edge. The further 1 is there because
    // QRect::bottom is the last row inside the rectangle: for a height of 600 this gives 583.
    EXPECT_EQ(bar->geometry().bottom(), window.height() - 16 - 1);
    // Samples the middle of the fourth row, which lies above the text, so only background can be
    // there.
    EXPECT_EQ(
        bar->grab().toImage().pixelColor(bar->width() / 2, 3), SnackBar::background(SnackBarKind::failure));

    // Checks both sides of the limit: one millisecond before the end the message is still current,
    // and at the full duration it is gone.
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
    EXPECT_EQ(required(SnackBar::current(&window), "the message shown")->text(), QStringLiteral("الثانية"));

    // The message is a child of the window, not of the screen that asked for it, so it must
    // survive this, as it would when the user moves on to another page.
    delete screen;
    EXPECT_EQ(SnackBar::current(&window), second);
    // The message has to follow the new size: its last row becomes 400 - 16 - 1 = 383, and its
    // width may be at most 468, leaving 16 pixels on each side.
    window.resize(500, 400);
    QApplication::processEvents();
    EXPECT_EQ(second->geometry().bottom(), 400 - 16 - 1);
    EXPECT_LE(second->width(), 500 - 32);
}

TEST_F(SnackBarTest, HoldsItsWholeMessageWithinItsInnerSpacingInEitherLanguage)
{
    const struct
    {
        const char *name;
        const char *language;
        QString message;
        int lines;
    } cases[] = {
        { "short, Arabic", "ar", QStringLiteral("كلمة المرور غير صحيحة"), 1 },
        { "short, English", "en", QStringLiteral("Wrong password"), 1 },
        { "three lines, Arabic", "ar",
            QStringLiteral(
                "لا يمكن تسجيل الدخول بحساب آخر على هذا الجهاز: توجد تغييرات لم تتم مزامنتها بعد لحساب "
                "سابق. سجّل الدخول به أولاً لرفعها، أو وافق على حذفها نهائياً من هذا الجهاز ثم حاول مرة "
                "أخرى بعد التأكد من الاتصال بالإنترنت."),
            3 },
        { "three lines, English", "en",
            QStringLiteral(
                "Another account cannot sign in on this computer yet: changes of an earlier account have not "
                "been synchronised. Sign in with that account first to upload them, or agree to delete them "
                "from this computer, then try again once the connection is back."),
            3 },
    };
    for (const ThemeMode mode : { ThemeMode::light, ThemeMode::dark }) {
        for (const auto &c : cases) {
            const QString theme = mode == ThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light");
            SCOPED_TRACE(std::string(c.name) + ", " + theme.toStdString());
            ThemeManager::instance().apply(mode, QString::fromLatin1(c.language));
            SnackBar *bar = SnackBar::show(screen, c.message, SnackBarKind::failure);
            QApplication::processEvents();
            QLabel *text = bar->messageLabel();
            ASSERT_TRUE(text->isVisible());

            const QFontMetrics metrics(text->font());
            // Measures the text independently of the label, wrapped at the label's real width. The
            // height of 10'000 is only a bound too large to matter, so the result is the height
            // the whole message needs.
            const QRect laidOut = metrics.boundingRect(
                QRect(0, 0, text->width(), 10'000), Qt::TextWordWrap | Qt::AlignLeading, c.message);
            // Integer division turns the height into a number of lines, which proves that the long
            // messages really wrap and the short ones do not.
            EXPECT_EQ(laidOut.height() / metrics.lineSpacing(), c.lines);
            EXPECT_GE(text->height(), laidOut.height()) << "the message is cut";
            EXPECT_GE(bar->height(), laidOut.height() + 2 * SnackBar::paddingY);
            EXPECT_TRUE(bar->rect().contains(text->geometry()));
            EXPECT_EQ(bar->geometry().bottom(), window.height() - 16 - 1);

            // Nothing of the text reaches into the inner spacing above and below it.
            const QImage shown = bar->grab().toImage();
            const QColor ground = SnackBar::background(SnackBarKind::failure);
            // The two rows mirror each other: the fifth from the top and the fifth from the
            // bottom. The outer 12 columns are left out on both sides, and the first foreign pixel
            // ends the test instead of reporting each one.
            for (const int y : { 4, shown.height() - 5 })
                for (int x = 12; x < shown.width() - 12; ++x)
                    ASSERT_EQ(shown.pixelColor(x, y), ground) << "row " << y << ", column " << x;
            EXPECT_GE(readText(text).contrast, 4.5);
            // Keeps a picture per case for viewing, with names such as "ar_3_lines_dark.png", so
            // the cases do not overwrite one another.
            shown.save(testOutputDir(QStringLiteral("snack_bar"))
                + QStringLiteral("/%1_%2_lines_%3.png")
                      .arg(QString::fromLatin1(c.language))
                      .arg(c.lines)
                      .arg(theme));
        }
    }
}
