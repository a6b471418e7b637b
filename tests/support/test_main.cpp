#include <QApplication>
#include <QFont>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/fonts/app_fonts.h"
#include "core/theme/theme_manager.h"
#include "core/widgets/screen_util.h"
#include "support/test_environment.h"

namespace {

// What a screen starts from besides the clean process: the light theme and unscaled sizes.
class ScreenTestEnvironment final : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo &) override
    {
        ThemeManager::instance().reset();
        ScreenUtil::instance().reset();
    }
};

} // namespace

// The main of the screens' tests (logic_test_main.cpp is the logic's).
int main(int argc, char *argv[])
{
    qputenv(
        "QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    AppFonts::registerBundledFonts();
    QApplication::setFont(QFont(AppFonts::cairo, 11));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestEnvironment);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ScreenTestEnvironment);
    return RUN_ALL_TESTS();
}
