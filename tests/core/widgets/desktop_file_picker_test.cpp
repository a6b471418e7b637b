/*
 * Drives the picker through a real QFileDialog, once accepted and once cancelled. Each round
 * starts the pick without awaiting it, finds the dialog among the top-level windows, answers it,
 * then awaits the result and checks that the dialog is gone.
 */
#include "core/widgets/desktop_file_picker.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTest>

#include <gtest/gtest.h>

#include "support/await.h"
#include "support/qt_printers.h"
#include "support/real_time_limit.h"
#include "support/test_environment.h"

namespace {

// The picker's dialog once it shows; none when it does not within two seconds.
QFileDialog *shownFileDialog()
{
    // Stays null when the wait runs out, so the caller must check it before touching the dialog.
    QFileDialog *shown = nullptr;
    QTest::qWaitFor(
        [&shown] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QFileDialog *>(window);
                if (dialog && dialog->isVisible())
                    shown = dialog;
            }
            return shown != nullptr;
        },
        RealTimeLimit::of(2000));
    return shown;
}

// Whether every file dialog is gone (deleted once answered).
bool noFileDialogLeft()
{
    return QTest::qWaitFor(
        [] {
            // A deleteLater() request normally waits for control to return to an event loop;
            // delivering it here lets an answered dialog disappear while the test is still
            // running.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (qobject_cast<QFileDialog *>(window))
                    return false;
            }
            return true;
        },
        RealTimeLimit::of(2000));
}

} // namespace

TEST(DesktopFilePicker, GivesTheChosenFileOfTheAskedKindOrNoneWhenCancelled)
{
    const QString path = TestEnvironment::tempPath() + "/kestrova_backup_20240305_1407.json";
    // The dialog is in ExistingFile mode, so the file to choose is created first, empty.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    DesktopFilePicker picker;

    // Held rather than awaited: the test itself has to answer the dialog, so awaiting here would
    // wait for an answer that cannot come.
    QCoro::Task<std::optional<QString>> choosing = picker.pickFileToOpen("json");
    QFileDialog *dialog = shownFileDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->nameFilters(), QStringList { "*.json" });
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    dialog->selectFile(path);
    // As a click on Open: QFileDialog keeps its own done() protected.
    static_cast<QDialog *>(dialog)->done(QDialog::Accepted);
    EXPECT_EQ(await(std::move(choosing)), path);
    EXPECT_TRUE(noFileDialogLeft());

    QCoro::Task<std::optional<QString>> cancelling = picker.pickFileToOpen("json");
    dialog = shownFileDialog();
    ASSERT_TRUE(dialog);
    dialog->reject();
    EXPECT_EQ(await(std::move(cancelling)), std::nullopt);
    EXPECT_TRUE(noFileDialogLeft());
}
