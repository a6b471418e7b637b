#include "core/widgets/desktop_file_picker.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "support/await.h"
#include "support/qt_printers.h"
#include "support/test_environment.h"

namespace {

// Waits for the picker's dialog to show and then answers it as the user would.
void whenTheDialogShows(std::function<void(QFileDialog &)> answer)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QFileDialog *>(window);
            if (dialog && dialog->isVisible()) {
                poll->deleteLater();
                poll->stop();
                answer(*dialog);
                return;
            }
        }
    });
    poll->start(10);
}

} // namespace

TEST(DesktopFilePicker, GivesTheChosenFileOfTheAskedKindOrNoneWhenCancelled)
{
    const QString path = TestEnvironment::tempPath() + "/kestrova_backup_20240305_1407.json";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    DesktopFilePicker picker;

    QStringList filters;
    whenTheDialogShows([&](QFileDialog &dialog) {
        filters = dialog.nameFilters();
        dialog.selectFile(path);
        dialog.accept();
    });
    EXPECT_EQ(await(picker.pickFileToOpen("json")), path);
    EXPECT_EQ(filters, QStringList{"*.json"});

    whenTheDialogShows([](QFileDialog &dialog) { dialog.reject(); });
    EXPECT_EQ(await(picker.pickFileToOpen("json")), std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor([] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (qobject_cast<QFileDialog *>(window))
                return false;
        }
        return true;
    }, 2000)) << "the dialogs are gone once answered";
}
