#include "app/shell/sign_out_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "support/qt_printers.h"

#include <optional>

namespace {

struct Asked
{
    QWidget window;
    std::optional<SignOutChoice> choice;
    QPointer<SignOutDialog> dialog;

    explicit Asked(std::optional<int> unsynced)
    {
        window.resize(800, 600);
        window.show();
        dialog = SignOutDialog::ask(&window, unsynced, [this](SignOutChoice c) { choice = c; });
        QApplication::processEvents();
    }

    void click(const char *button)
    {
        QTest::mouseClick(dialog->findChild<QPushButton *>(QString::fromLatin1(button)), Qt::LeftButton);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

TEST(SignOutDialog, AnswersWithTheButtonPressedAndGoesAway)
{
    const struct
    {
        const char *button;
        SignOutChoice choice;
    } cases[] = {
        {"signOutCancelButton", SignOutChoice::cancel},
        {"signOutConfirmButton", SignOutChoice::signOut},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        Asked asked(0);
        ASSERT_TRUE(asked.dialog);
        EXPECT_TRUE(asked.dialog->isVisible());
        EXPECT_EQ(asked.dialog->findChild<QLabel *>(QStringLiteral("signOutTitle"))->text(), QStringLiteral("تسجيل الخروج"));
        EXPECT_EQ(asked.dialog->findChild<QLabel *>(QStringLiteral("signOutQuestion"))->text(),
                  QStringLiteral("هل أنت متأكد من تسجيل الخروج؟"));
        EXPECT_EQ(asked.dialog->findChild<QPushButton *>(QStringLiteral("signOutCancelButton"))->text(),
                  QStringLiteral("إلغاء"));
        EXPECT_EQ(asked.dialog->findChild<QPushButton *>(QStringLiteral("signOutConfirmButton"))->text(),
                  QStringLiteral("تسجيل الخروج"));
        // Nothing is lost, so nothing is offered besides the two answers.
        EXPECT_EQ(asked.dialog->findChild<QLabel *>(QStringLiteral("signOutUnsyncedWarning")), nullptr);
        EXPECT_EQ(asked.dialog->findChild<QPushButton *>(QStringLiteral("signOutSyncFirstButton")), nullptr);

        asked.click(c.button);
        EXPECT_EQ(asked.choice, c.choice);
        EXPECT_TRUE(asked.dialog.isNull());
    }
}

TEST(SignOutDialog, SaysHowManyChangesWouldBeLostAndOffersToSendThemFirst)
{
    Asked asked(3);
    auto *warning = asked.dialog->findChild<QLabel *>(QStringLiteral("signOutUnsyncedWarning"));
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->text(),
              QStringLiteral("لديك 3 من التغييرات لم تتم مزامنتها بعد، وستُحذف من هذا الجهاز عند تسجيل الخروج."));
    asked.click("signOutSyncFirstButton");
    EXPECT_EQ(asked.choice, SignOutChoice::syncFirst);
}

TEST(SignOutDialog, ClosingTheWindowCountsAsCancel)
{
    Asked asked(2);
    asked.dialog->reject();
    EXPECT_EQ(asked.choice, SignOutChoice::cancel);
}

TEST(SignOutDialog, AnUncountedLossIsStillAWarning)
{
    // The local rows could not be counted (a damaged database): that is no "nothing to lose".
    Asked asked(std::nullopt);
    auto *warning = asked.dialog->findChild<QLabel *>(QStringLiteral("signOutUnsyncedWarning"));
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->text(), QStringLiteral("تعذّر عدّ التغييرات التي لم تتم مزامنتها بعد، وقد تُحذف تغييرات لم "
                                              "تُرفع من هذا الجهاز عند تسجيل الخروج."));
    EXPECT_NE(asked.dialog->findChild<QPushButton *>(QStringLiteral("signOutSyncFirstButton")), nullptr);
    asked.click("signOutCancelButton");
    EXPECT_EQ(asked.choice, SignOutChoice::cancel);
}
