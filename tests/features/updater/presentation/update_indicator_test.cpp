#include "features/updater/presentation/update_indicator.h"

#include <QDir>
#include <QFile>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/offline/network_monitor.h"
#include "features/updater/bloc/update_cubit.h"
#include "features/updater/data/data_sources/update_local_data_source_impl.h"
#include "features/updater/data/data_sources/update_remote_data_source_impl.h"
#include "features/updater/data/repositories/update_repository_impl.h"
#include "support/await.h"
#include "support/screen_test.h"

namespace {

// The badge over the real updater, whose earlier installation failed: the updater's folder holds
// the mark a rolled-back release leaves.
class UpdateIndicatorRollbackTest : public ScreenWindowTest
{
protected:
    UpdateIndicatorRollbackTest()
    {
        fake.table("app_versions");
        const QString folder = UpdateLocalDataSourceImpl::_updatesDir();
        QDir().mkpath(folder);
        QFile status(folder + "/update_status.txt");
        EXPECT_TRUE(status.open(QIODevice::WriteOnly));
        status.write("FAILED");
        resize(1280, 860);
    }

    static QString arabicNotice()
    {
        return QStringLiteral(
            "فشل تشغيل الإصدار الجديد على هذا الجهاز، فأُعيد الإصدار السابق. التفاصيل في سجلات النظام.");
    }

    QStringList rollbackNotices() const { return snackBarsShown().filter(arabicNotice()); }

    UpdateCubit cubit { std::make_unique<UpdateRepositoryImpl>(std::make_unique<UpdateRemoteDataSourceImpl>(),
                            std::make_unique<UpdateLocalDataSourceImpl>()),
        NetworkMonitor::instance() };
};

} // namespace

// The shell builds the badge before it is placed in the window, and the window may show later
// still: the failure waits for the window and is told there once.
TEST_F(UpdateIndicatorRollbackTest, AFailureFoundBeforeTheBadgeIsBuiltIsToldOnceTheWindowShows)
{
    await(cubit.checkAtStart());
    ASSERT_TRUE(std::holds_alternative<UpdateRollbackDetected>(cubit.state()));

    auto *holder = new QWidget;
    auto *row = new QVBoxLayout(holder);
    auto *indicator = new UpdateIndicator(cubit);
    row->addWidget(indicator);
    settle();
    EXPECT_TRUE(rollbackNotices().isEmpty()) << "no window yet";
    window.layout()->addWidget(holder);
    settle();
    EXPECT_TRUE(rollbackNotices().isEmpty()) << "the window is not shown yet";

    window.show();
    ASSERT_TRUE(drive([&] { return !snackBarText().isEmpty(); }));
    EXPECT_EQ(snackBarText(), arabicNotice());
    EXPECT_EQ(snackBarKind(), SnackBarKind::failure);
    EXPECT_FALSE(indicator->isVisible()) << "the badge itself offers nothing";

    // Moving the badge (the bar rebuilds its row) tells nothing again.
    auto *other = new QWidget;
    new QVBoxLayout(other);
    window.layout()->addWidget(other);
    other->layout()->addWidget(indicator);
    settle();
    EXPECT_EQ(rollbackNotices().size(), 1);
}

// Told in the language shown: what happened (the new version did not start, the previous one is
// back) and where its details are, never a file of another system.
TEST_F(UpdateIndicatorRollbackTest, AFailureFoundWhileTheBadgeShowsIsToldAtOnceInTheLanguageShown)
{
    const struct
    {
        const char *language;
        QString notice;
    } cases[] = {
        { "ar", arabicNotice() },
        { "en",
            QStringLiteral(
                "The new version failed to start on this computer, so the previous version was put "
                "back. The details are in the system logs.") },
    };
    window.show();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        AppStrings::setCurrentLocale(QLocale(QString::fromLatin1(c.language)));
        UpdateCubit run { std::make_unique<UpdateRepositoryImpl>(
                              std::make_unique<UpdateRemoteDataSourceImpl>(),
                              std::make_unique<UpdateLocalDataSourceImpl>()),
            NetworkMonitor::instance() };
        const std::unique_ptr<UpdateIndicator> indicator = std::make_unique<UpdateIndicator>(run);
        window.layout()->addWidget(indicator.get());
        settle();
        const qsizetype toldBefore = snackBarsShown().size();

        await(run.checkPreviousUpdateStatus());

        ASSERT_TRUE(drive([&] { return snackBarsShown().size() > toldBefore; }));
        EXPECT_EQ(snackBarText(), c.notice);
        EXPECT_EQ(snackBarKind(), SnackBarKind::failure);
        await(run.checkPreviousUpdateStatus());
        settle();
        EXPECT_EQ(snackBarsShown().size(), toldBefore + 1) << "told once";

        QFile status(UpdateLocalDataSourceImpl::_updatesDir() + "/update_status.txt");
        ASSERT_TRUE(status.open(QIODevice::WriteOnly));
        status.write("FAILED");
    }
}
