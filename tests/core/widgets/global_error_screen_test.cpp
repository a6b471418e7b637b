#include "core/widgets/global_error_screen.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "support/qt_printers.h"

#include "platform/clock.h"

namespace {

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
    GlobalErrorScreen screen(QStringLiteral("database is locked"), QStringLiteral("#0 openConnection\n#1 main"), true);
    screen.show();

    EXPECT_EQ(shownText(screen, "errorTitle"), QStringLiteral("حدث خطأ غير متوقع أثناء تشغيل النظام"));
    EXPECT_EQ(shownText(screen, "errorText"), QStringLiteral("database is locked"));
    EXPECT_EQ(shownText(screen, "stackTrace"), QStringLiteral("#0 openConnection\n#1 main"));

    auto *snackBar = screen.findChild<QLabel *>(QStringLiteral("copiedSnackBar"));
    EXPECT_FALSE(snackBar->isVisible());
    QTest::mouseClick(screen.findChild<QPushButton *>(QStringLiteral("copyErrorButton")), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("Error: database is locked\nStack: #0 openConnection\n#1 main"));
    EXPECT_TRUE(snackBar->isVisible());
    EXPECT_EQ(snackBar->text(), QStringLiteral("تم نسخ تفاصيل الخطأ"));

    clock->advance(GlobalErrorScreen::snackBarMs - 1);
    EXPECT_TRUE(snackBar->isVisible());
    clock->advance(1);
    EXPECT_FALSE(snackBar->isVisible());
}

TEST(GlobalErrorScreen, ShowsAFailedViewWithoutAStackAndClosesOnRequest)
{
    GlobalErrorScreen screen(QStringLiteral("null check"), std::nullopt, false);
    int closeRequests = 0;
    screen.setCloseAction([&closeRequests] { ++closeRequests; });
    screen.show();

    EXPECT_EQ(shownText(screen, "errorTitle"), QStringLiteral("حدث خطأ غير متوقع في واجهة المستخدم"));
    EXPECT_EQ(shownText(screen, "stackTrace"), QStringLiteral("(absent)"));

    QTest::mouseClick(screen.findChild<QPushButton *>(QStringLiteral("copyErrorButton")), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Error: null check\nStack: null"));

    auto *close = screen.findChild<QPushButton *>(QStringLiteral("closeAppButton"));
    EXPECT_EQ(close->text(), QStringLiteral("إغلاق التطبيق"));
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(closeRequests, 1);
}
