#include <QFont>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include "core/fonts/app_fonts.h"
#include "support/test_environment.h"

// The main of the logic's tests: no widgets, but the GUI application that documents are drawn and
// their text measured with.
int main(int argc, char *argv[])
{
    qputenv(
        "QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    AppFonts::registerBundledFonts();
    QGuiApplication::setFont(QFont(AppFonts::cairo, 11));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestEnvironment);
    return RUN_ALL_TESTS();
}
