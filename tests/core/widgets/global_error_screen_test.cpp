/*
 * Exercises the error screen as a user meets it: the texts shown, what the copy button puts on the
 * clipboard, the short notice that follows and the close button. Widgets are found by object name,
 * so renaming one breaks these tests. The notice is timed on a test clock that is advanced by
 * hand, while the last test lays out real windows and measures the error's box.
 */
#include "core/widgets/global_error_screen.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include "support/missing_widget.h"
#include "support/qt_printers.h"

#include "platform/clock.h"

namespace {

// Labels are tried first, then text boxes. A box that exists but is hidden gives an empty string,
// while a name found in neither gives "(absent)", so a test can tell a hidden stack from one that
// was not built.
QString shownText(const GlobalErrorScreen &screen, const char *name)
{
    if (auto *label = screen.findChild<QLabel *>(QString::fromLatin1(name)))
        return label->text();
    if (auto *box = screen.findChild<QPlainTextEdit *>(QString::fromLatin1(name)))
        return box->isVisible() ? box->toPlainText() : QString();
    return QStringLiteral("(absent)");
}

} // namespace

TEST(GlobalErrorScreen, ShowsAStartUpFailureWithItsStackAndCopiesBoth)
{
    ScopedTestClock clock;
    GlobalErrorScreen screen(
        QStringLiteral("database is locked"), QStringLiteral("#0 openConnection\n#1 main"), true);
    // isVisible() is true only when the ancestors are shown as well, so the visibility checks
    // below need the screen itself to be up.
    screen.show();

    EXPECT_EQ(shownText(screen, "errorTitle"), QStringLiteral("حدث خطأ غير متوقع أثناء تشغيل النظام"));
    EXPECT_EQ(shownText(screen, "errorText"), QStringLiteral("database is locked"));
    EXPECT_EQ(shownText(screen, "stackTrace"), QStringLiteral("#0 openConnection\n#1 main"));

    // The notice's label exists from the start and is merely hidden, which is why it can be
    // fetched before the click.
    auto *snackBar = screen.findChild<QLabel *>(QStringLiteral("copiedSnackBar"));
    EXPECT_FALSE(snackBar->isVisible());
    QTest::mouseClick(required(screen.findChild<QPushButton *>(QStringLiteral("copyErrorButton")),
                          "QPushButton \"copyErrorButton\"", &screen),
        Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
        QStringLiteral("Error: database is locked\nStack: #0 openConnection\n#1 main"));
    EXPECT_TRUE(snackBar->isVisible());
    EXPECT_EQ(snackBar->text(), QStringLiteral("تم نسخ تفاصيل الخطأ"));

    // One millisecond short of the limit the notice is still up; the next one takes it down, which
    // pins the exact duration.
    clock->advance(GlobalErrorScreen::snackBarMs - 1);
    EXPECT_TRUE(snackBar->isVisible());
    clock->advance(1);
    EXPECT_FALSE(snackBar->isVisible());
}

TEST(GlobalErrorScreen, ShowsAFailedViewWithoutAStackAndClosesOnRequest)
{
    // The last argument picks the title: false gives the user interface wording, true the start-up
    // one.
    GlobalErrorScreen screen(QStringLiteral("null check"), std::nullopt, false);
    int closeRequests = 0;
    screen.setCloseAction([&closeRequests] { ++closeRequests; });
    screen.show();

    EXPECT_EQ(shownText(screen, "errorTitle"), QStringLiteral("حدث خطأ غير متوقع في واجهة المستخدم"));
    EXPECT_EQ(shownText(screen, "stackTrace"), QStringLiteral("(absent)"));

    QTest::mouseClick(required(screen.findChild<QPushButton *>(QStringLiteral("copyErrorButton")),
                          "QPushButton \"copyErrorButton\"", &screen),
        Qt::LeftButton);
    // A missing stack is copied as the word "null", so the text keeps its two lines.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Error: null check\nStack: null"));

    auto *close = screen.findChild<QPushButton *>(QStringLiteral("closeAppButton"));
    EXPECT_EQ(close->text(), QStringLiteral("إغلاق التطبيق"));
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(closeRequests, 1);
}

// The error's box grows with the text it holds, so a message of a few lines shows whole; past its
// ceiling it scrolls instead of pushing the buttons off the screen.
TEST(GlobalErrorScreen, FitsTheErrorsBoxToItsLinesAndScrollsOnlyPastItsCeiling)
{
    const struct
    {
        const char *name;
        QString error;
        bool scrolls;
    } cases[] = {
        { "one line", QStringLiteral("database is locked"), false },
        { "a sentence that wraps and a path",
            QStringLiteral(
                "تعذّر فتح قاعدة البيانات المحلية.\nالسبب: تعذّر فتح الملف أو إنشاؤه: قد يكون في مكانه "
                "مجلد، أو لا توجد صلاحية للكتابة هناك.\nمكان الملف:\n/home/someone/Documents/kestrova.sqlite"),
            false },
        { "forty lines", QStringLiteral("line\n").repeated(40), true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GlobalErrorScreen screen(c.error, std::nullopt, true);
        screen.resize(1280, 800);
        screen.show();
        // The box's lines are known once it has its width; its height follows on the next pass.
        for (int pass = 0; pass < 3; ++pass)
            QApplication::processEvents();
        auto *box = screen.findChild<QPlainTextEdit *>(QStringLiteral("errorText"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->verticalScrollBar()->isVisible(), c.scrolls);
        // A maximum above zero means some text lies outside the viewport, so this also catches
        // cut-off text whose scroll bar is not shown.
        EXPECT_EQ(box->verticalScrollBar()->maximum() > 0, c.scrolls);
        // A short text leaves little room under it.
        if (!c.scrolls) {
            // One block can wrap into several rows, so rows are counted rather than blocks. With
            // three rows the viewport may be at most four line spacings high.
            int shownLines = 0;
            for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next())
                shownLines += block.layout()->lineCount();
            EXPECT_LE(box->viewport()->height(), (shownLines + 1) * box->fontMetrics().lineSpacing());
        }
        EXPECT_LE(box->height(), 260);
        const QPushButton *close = screen.findChild<QPushButton *>(QStringLiteral("closeAppButton"));
        // The button's own position is relative to its parent, so it is mapped to the screen
        // first. It must lie wholly inside even with forty lines of error.
        EXPECT_TRUE(screen.rect().contains(QRect(close->mapTo(&screen, QPoint()), close->size())));
    }
}
