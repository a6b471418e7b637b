/*
 * Drives the shared ThemeManager and checks what reaches real widgets: layout direction, palette,
 * painted pixels and the texts of Qt's own dialogs. A test applies a mode or language, lets the
 * event loop deliver the changes where needed, then grabs the widget and compares single pixels
 * with the expected colours. Mode and language live in the one ThemeManager instance, so they
 * carry on from one step to the next.
 */
#include <algorithm>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "core/l10n/qt_translations.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"

namespace {

using ThemeManagerTest = ::testing::Test;

// Renders the widget afresh and reads one pixel of the image. Widget coordinates and image pixels
// agree only at a device pixel ratio of 1.
QColor pixelAt(QWidget &widget, QPoint at)
{
    return widget.grab().toImage().pixelColor(at);
}

} // namespace

TEST_F(ThemeManagerTest, OnlyArabicLaysOutRightToLeft)
{
    EXPECT_EQ(ThemeManager::directionFor(QStringLiteral("ar")), Qt::RightToLeft);
    EXPECT_EQ(ThemeManager::directionFor(QStringLiteral("en")), Qt::LeftToRight);
}

TEST_F(ThemeManagerTest, SwitchingAtRunTimeRestylesAnOpenWindowAndFlipsItsDirection)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // The margins decide what the sampled points hit: in a 200 by 120 window the card covers x 20
    // to 180 and y 20 to 100, so (5, 5) is window background and (100, 60) is the middle of the
    // card.
    layout->setContentsMargins(20, 20, 20, 20);
    auto *card = new QFrame;
    card->setMinimumSize(100, 60);
    StyleRole::set(card, StyleRole::card);
    layout->addWidget(card);
    window.resize(200, 120);
    window.show();
    QApplication::processEvents();

    // Nothing has been applied in this test yet, so these three checks rely on the light theme and
    // Arabic being in force at its start.
    EXPECT_EQ(window.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(pixelAt(window, { 5, 5 }), QColor(0xF8FAFC));
    EXPECT_EQ(pixelAt(window, { 100, 60 }), QColor(Qt::white));

    // The spy is connected before apply(), which changes mode and language together and must still
    // announce it once.
    QSignalSpy changed(&ThemeManager::instance(), &ThemeManager::themeChanged);
    ThemeManager::instance().apply(ThemeMode::dark, QStringLiteral("en"));
    QApplication::processEvents();

    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(ThemeManager::instance().isDark());
    EXPECT_EQ(window.layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(0x111827));
    EXPECT_EQ(pixelAt(window, { 5, 5 }), QColor(0x111827));
    EXPECT_EQ(pixelAt(window, { 100, 60 }), QColor(0x1F2937));

    ThemeManager::instance().setLanguage(QStringLiteral("ar"));
    EXPECT_EQ(window.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(ThemeManager::instance().mode(), ThemeMode::dark);
}

TEST_F(ThemeManagerTest, AFieldWithAnErrorGetsTheThemesErrorBorder)
{
    for (const ThemeMode mode : { ThemeMode::light, ThemeMode::dark }) {
        ThemeManager::instance().setThemeMode(mode);
        QLineEdit field;
        // A focused field could be drawn with a focus border, which would hide the colours
        // compared here.
        field.setFocusPolicy(Qt::NoFocus);
        field.resize(200, 50);
        StyleRole::setHasError(&field, true);
        field.show();
        QApplication::processEvents();
        const QColor expected = mode == ThemeMode::dark ? QColor(0xF87171) : QColor(0xEF4444);
        // (100, 0) is halfway along the top edge of the 200 pixel wide field, on the border and
        // away from its corners.
        EXPECT_EQ(pixelAt(field, { 100, 0 }), expected);
        StyleRole::setHasError(&field, false);
        // No events are processed after the flag is cleared, so the normal border has to be back
        // by the very next grab.
        EXPECT_EQ(pixelAt(field, { 100, 0 }), ThemeManager::instance().theme().components.line);
    }
}

TEST_F(ThemeManagerTest, QtsOwnDialogsSpeakTheLanguageShown)
{
    // A new dialog is built on each call, so its label is made under the language in force at that
    // moment. The native dialog is turned off because it has no Qt child widgets to search.
    const auto lookInText = [] {
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        const auto *label = dialog.findChild<QLabel *>(QStringLiteral("lookInLabel"));
        // The stand-by text has no Arabic letter and differs from "Look in:", so a label that
        // isn't found fails both checks below.
        return label ? label->text() : QStringLiteral("<no look-in label>");
    };
    const auto hasArabicLetter = [](const QString &text) {
        return std::any_of(
            text.cbegin(), text.cend(), [](QChar c) { return c.script() == QChar::Script_Arabic; });
    };

    ThemeManager::instance().apply(ThemeMode::light, QStringLiteral("ar"));
    EXPECT_EQ(QtTranslations::current(), QStringLiteral("ar"));
    EXPECT_TRUE(hasArabicLetter(lookInText())) << lookInText().toStdString();

    ThemeManager::instance().apply(ThemeMode::light, QStringLiteral("en"));
    // Qt's built-in texts are already English, so no translation is current and the name is empty.
    EXPECT_EQ(QtTranslations::current(), QString());
    EXPECT_EQ(lookInText(), QStringLiteral("Look in:"));
}
