/*
 * Opens the sign-out dialog over a plain window and checks the answer it hands back, its warning
 * about unsynced changes and whether its texts can be read in full. Asked carries one such
 * exchange: it opens the dialog, stores the answer from the callback and presses buttons by object
 * name. The count passed in decides the form of the dialog: 0 gives the bare question, 3 is named
 * in the warning, and no value gives a warning without a number.
 */
#include "app/shell/sign_out_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "core/theme/theme_manager.h"
#include "shared/widgets/widget_test_support.h"
#include "support/missing_widget.h"
#include "support/qt_printers.h"
#include "support/readability.h"

#include <optional>

namespace {

// One dialog and its answer. choice stays empty until the callback runs, which tells "not
// answered" apart from cancel. The callback captures this, so an Asked has to stay where it is
// while its dialog can still answer.
struct Asked
{
    QWidget window;
    std::optional<SignOutChoice> choice;
    // A QPointer turns null when the dialog is destroyed, so a test can see that it is really gone
    // and not just hidden.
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
        QTest::mouseClick(required(dialog->findChild<QPushButton *>(QString::fromLatin1(button)),
                              QStringLiteral("QPushButton \"%1\"").arg(QString::fromLatin1(button)), dialog),
            Qt::LeftButton);
        QApplication::processEvents();
        // processEvents does not carry out deletions asked for with deleteLater, so they are sent
        // by hand. dialog may be null once click returns, and a test that looks at it afterwards
        // has to allow for that.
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
        { "signOutCancelButton", SignOutChoice::cancel },
        { "signOutConfirmButton", SignOutChoice::signOut },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        // An answer ends the dialog, so each button gets a new one. The count of 0 means that
        // nothing is unsynced.
        Asked asked(0);
        ASSERT_TRUE(asked.dialog);
        EXPECT_TRUE(asked.dialog->isVisible());
        EXPECT_EQ(required(asked.dialog->findChild<QLabel *>(QStringLiteral("signOutTitle")),
                      "QLabel \"signOutTitle\"", asked.dialog)
                      ->text(),
            QStringLiteral("تسجيل الخروج"));
        EXPECT_EQ(required(asked.dialog->findChild<QLabel *>(QStringLiteral("signOutQuestion")),
                      "QLabel \"signOutQuestion\"", asked.dialog)
                      ->text(),
            QStringLiteral("هل أنت متأكد من تسجيل الخروج؟"));
        EXPECT_EQ(required(asked.dialog->findChild<QPushButton *>(QStringLiteral("signOutCancelButton")),
                      "QPushButton \"signOutCancelButton\"", asked.dialog)
                      ->text(),
            QStringLiteral("إلغاء"));
        EXPECT_EQ(required(asked.dialog->findChild<QPushButton *>(QStringLiteral("signOutConfirmButton")),
                      "QPushButton \"signOutConfirmButton\"", asked.dialog)
                      ->text(),
            QStringLiteral("تسجيل الخروج"));
        // Nothing is lost, so nothing is offered besides the two answers.
        EXPECT_EQ(asked.dialog->findChild<QLabel *>(QStringLiteral("signOutUnsyncedWarning")), nullptr);
        EXPECT_EQ(asked.dialog->findChild<QPushButton *>(QStringLiteral("signOutSyncFirstButton")), nullptr);

        asked.click(c.button);
        // An empty optional never equals a value, so this fails both for a wrong answer and for
        // none at all.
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
    // No events are processed between this call and the check, so the callback must have run by
    // the time reject() returns.
    asked.dialog->reject();
    EXPECT_EQ(asked.choice, SignOutChoice::cancel);
}

TEST(SignOutDialog, ShowsEveryLetterOfItsTextsReadablyInEitherDirectionAndTheme)
{
    const struct
    {
        const char *name;
        ThemeMode mode;
        const char *language;
        // None of the cases uses 0, so the warning is present in each of them and the lookup at
        // the end of the loop finds its label.
        std::optional<int> unsynced;
    } cases[] = {
        { "ar_light", ThemeMode::light, "ar", 3 },
        { "en_light", ThemeMode::light, "en", 3 },
        { "ar_dark", ThemeMode::dark, "ar", 3 },
        { "en_dark", ThemeMode::dark, "en", 3 },
        { "ar_light_uncounted", ThemeMode::light, "ar", std::nullopt },
        { "en_dark_uncounted", ThemeMode::dark, "en", std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Theme and language are applied before the dialog is built, so it is laid out for them
        // from the start.
        ThemeManager::instance().apply(c.mode, QString::fromLatin1(c.language));
        Asked asked(c.unsynced);
        ASSERT_TRUE(asked.dialog);
        QApplication::processEvents();
        const QImage shown = asked.dialog->grab().toImage();
        shown.save(testOutputDir(QStringLiteral("shell"))
            + QStringLiteral("/sign_out_dialog_%1.png").arg(QLatin1String(c.name)));
        // A pixel near the corner stands for the plain background. The ink check below compares
        // against this exact colour, so it relies on the background being even behind the labels.
        const QColor ground = shown.pixelColor(2, 2);
        for (QLabel *label : asked.dialog->findChildren<QLabel *>()) {
            SCOPED_TRACE(label->objectName().toStdString());
            const QFontMetrics metrics(label->font());
            // Works out the height the text needs when wrapped to the label's present width;
            // 10'000 is only a height that does not limit it. A text needing three lines in a
            // label with room for two gives a larger height than the label has and fails.
            const QRect needed = metrics.boundingRect(QRect(0, 0, label->contentsRect().width(), 10'000),
                Qt::TextWordWrap | Qt::AlignLeading, label->text());
            EXPECT_LE(needed.height(), label->contentsRect().height()) << "a line is cut off";
            EXPECT_TRUE(asked.dialog->rect().contains(label->geometry()));
            // A letter cut at the label's side leaves ink in its outermost columns; a whole word
            // never reaches them.
            const QRect area = label->geometry();
            // QRect::right() is the last column inside the rectangle: a label at 20 with a width
            // of 100 is checked at columns 20 and 119. The label's geometry is used directly as
            // image coordinates, which fits labels placed directly in the dialog and an image with
            // one pixel per unit.
            for (const int x : { area.left(), area.right() })
                for (int y = area.top(); y <= area.bottom(); ++y)
                    ASSERT_EQ(shown.pixelColor(x, y), ground) << "ink at column " << x - area.left();
        }
        expectNothingClipped(asked.dialog);
        expectReadableTexts(asked.dialog, QString::fromLatin1(c.name));
        EXPECT_GE(
            readText(asked.dialog->findChild<QLabel *>(QStringLiteral("signOutUnsyncedWarning"))).contrast,
            Contrast::bodyText);
    }
}

TEST(SignOutDialog, AnUncountedLossIsStillAWarning)
{
    // The local rows could not be counted (a damaged database): that is no "nothing to lose".
    Asked asked(std::nullopt);
    auto *warning = asked.dialog->findChild<QLabel *>(QStringLiteral("signOutUnsyncedWarning"));
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->text(),
        QStringLiteral("تعذّر عدّ التغييرات التي لم تتم مزامنتها بعد، وقد تُحذف تغييرات لم "
                       "تُرفع من هذا الجهاز عند تسجيل الخروج."));
    // Sending the changes first is offered even though their number is unknown, just as it is with
    // a known count.
    EXPECT_NE(asked.dialog->findChild<QPushButton *>(QStringLiteral("signOutSyncFirstButton")), nullptr);
    asked.click("signOutCancelButton");
    EXPECT_EQ(asked.choice, SignOutChoice::cancel);
}
