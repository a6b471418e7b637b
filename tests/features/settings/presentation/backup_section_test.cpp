/*
 * Drives the backup section of the settings screen through its buttons and dialogs, against the
 * fake backend. A backup goes from the button through the table reads to a file in the documents
 * folder and a result dialog that can share it. A restore goes from the picked file through a
 * question to upserts and a message. A test calls openBackup() before the helpers that click,
 * because it signs in, seeds the tables and brings the section on screen. The helpers wait for a
 * visible change before they return.
 */
#include "features/settings/presentation/backup_section.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTest>

#include <memory>

#include "core/services/backup_file.h"
#include "features/settings/presentation/settings_sidebar_item.h"
#include "platform/app_paths.h"
#include "platform/file_picker.h"
#include "support/recording_share_service.h"
#include "support/screen_test.h"
#include "support/test_environment.h"

namespace {

// Answers the file dialog as the user would: with a file, or by cancelling.
class BackupFileAnswer final : public FilePicker
{
public:
    QCoro::Task<std::optional<QString>> pickFileToOpen(QString extension) override
    {
        asked.append(extension);
        co_return answer;
    }

    // Without a value the dialog counts as cancelled, so a test sets this before it clicks the
    // restore button.
    std::optional<QString> answer;
    QStringList asked;
};

// The backup section of the settings at "/settings" for the manager of centre "c1", whose
// exported tables each hold a row of the centre; the students hold three.
class BackupSectionTest : public ScreenTest
{
protected:
    BackupSectionTest() { FilePicker::setInstance(picker); }

    // Takes the picker out again, so that a later test does not get this fixture's answers.
    ~BackupSectionTest() override { FilePicker::setInstance(nullptr); }

    void openBackup()
    {
        signInToCentre();
        for (const QString &table : BackupFile::exportedTables)
            fake.table(table).insert(QJsonObject { { "id", table + "-1" }, { "center_id", "c1" } });
        for (const char *id : { "st-2", "st-3" })
            fake.table("students")
                .insert(QJsonObject { { "id", id }, { "center_id", "c1" }, { "name", "طالب" } });
        open("/settings", 1280);
        drive([this] { return shown("settingsSidebar") != nullptr; });
        settle();
        // The entry is found by its label, and hidden items are passed over because the click has
        // to land on a visible one.
        for (auto *item : find<QWidget>("settingsSidebar")->findChildren<SettingsSidebarItem *>()) {
            if (!item->isHidden() && item->text() == u"النسخ الاحتياطي")
                click(item);
        }
        drive([this] { return shown("backupSection") != nullptr; });
        settle();
    }

    QDialog *resultDialog() const { return qobject_cast<QDialog *>(shown("backupResultDialog")); }
    QDialog *confirmation() const { return qobject_cast<QDialog *>(shown("restoreConfirmDialog")); }
    QString shownText(const QString &name) const
    {
        auto *label = qobject_cast<QLabel *>(shown(name));
        // An absent label reads as an empty text, so a comparison with the expected wording fails
        // instead of crashing.
        return label ? label->text() : QString();
    }

    // Makes a backup with the section's button and waits for its result dialog.
    void backUp()
    {
        click("createBackupButton");
        drive([this] { return resultDialog() != nullptr; });
        settle();
    }

    // Picks `path` in the restore's file dialog and waits for the question.
    void chooseRestoreFile(const QString &path)
    {
        picker->answer = path;
        click("restoreBackupButton");
        drive([this] { return confirmation() != nullptr; });
        settle();
    }

    // Confirms the restore and waits for its message.
    void confirmRestore()
    {
        // Earlier messages stay in the list, so the wait is for the count to grow, and then for
        // the busy layer to go.
        const qsizetype before = snackBarsShown().size();
        click("restoreConfirmButton");
        drive([&] { return snackBarsShown().size() > before && shown("settingsBusyOverlay") == nullptr; });
        settle();
    }

    // The restore's upserts, into whatever table.
    qsizetype upserts() const
    {
        qsizetype count = 0;
        for (const FakeRequest &request : fake.requestsTo("POST", "/rest/v1/"))
            count += request.param("on_conflict") == u"id" ? 1 : 0;
        return count;
    }

    QStringList documents() const { return QDir(AppPaths::documents()).entryList(QDir::Files); }

    std::shared_ptr<BackupFileAnswer> picker = std::make_shared<BackupFileAnswer>();
    RecordingShareService &share = TestEnvironment::shareService();
};

TEST_F(BackupSectionTest, ABackupShowsWhereItsFileIsAndSharesItOnlyWhenAsked)
{
    openBackup();
    backUp();

    // With no file, value(0) is empty and the path names the folder itself, which isFile() then
    // rejects.
    const QString path = AppPaths::documents() + "/" + documents().value(0);
    ASSERT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(shownText("backupResultTitle"), "تم النسخ الاحتياطي بنجاح");
    EXPECT_EQ(shownText("backupResultPath"), path);
    EXPECT_EQ(shown("backupUnreadTables"), nullptr);
    const QJsonObject data = QJsonDocument::fromJson([&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }())
                                 .object()
                                 .value("data")
                                 .toObject();
    EXPECT_EQ(data.value("students").toArray().size(), 3);

    // The share service belongs to the whole test environment and may hold files from before, so
    // the checks compare with this count.
    const qsizetype sharedBefore = share.sharedFiles().size();
    click("backupResultClose");
    settle();
    EXPECT_EQ(resultDialog(), nullptr);
    EXPECT_EQ(share.sharedFiles().size(), sharedBefore);

    backUp();
    click("backupResultShare");
    settle();
    EXPECT_EQ(resultDialog(), nullptr);
    ASSERT_EQ(share.sharedFiles().size(), sharedBefore + 1);
    // The second backup is expected at the same path as the first, which is also why the removal
    // below hits the file of the third.
    EXPECT_EQ(share.sharedFiles().constLast(), path);

    // A file that went away meanwhile cannot be shared, and the user is told so.
    backUp();
    QFile::remove(path);
    click("backupResultShare");
    settle();
    EXPECT_EQ(share.sharedFiles().size(), sharedBefore + 1);
    EXPECT_EQ(snackBarText(), "Failed to share backup file: File not found");
    EXPECT_EQ(snackBarKind(), SnackBarKind::failure);
}

TEST_F(BackupSectionTest, ABackupNamesTheTablesItCouldNotRead)
{
    // The teachers' course links are reached through the centre's courses: a course read that fails
    // leaves both unread, and both are named.
    fake.failRoute("GET", "/rest/v1/courses", 500);
    fake.failRoute("GET", "/rest/v1/course_prices", 403);
    openBackup();
    // Two failed reads lead to three names below. The file is still written, so the title speaks
    // of a partial backup rather than a failure.
    backUp();

    EXPECT_EQ(shownText("backupUnreadTables"),
        "⚠️ تعذر قراءة الجداول: courses, teacher_courses, course_prices");
    EXPECT_EQ(shownText("backupResultTitle"), "تم النسخ الاحتياطي جزئياً");
    EXPECT_EQ(documents().size(), 1);
}

TEST_F(BackupSectionTest, ABackupThatCouldReadNothingFailsAndLeavesNoFile)
{
    openBackup();
    // The backend goes away after the section is open, because signing in and opening the screen
    // need it.
    fake.goAway();
    click("createBackupButton");
    // backUp() cannot be used here: it waits for a result dialog, and this backup ends with a
    // message instead.
    drive([this] { return !snackBarsShown().isEmpty() && shown("settingsBusyOverlay") == nullptr; });
    settle();
    fake.comeBack();

    EXPECT_TRUE(snackBarText().startsWith("فشل النسخ الاحتياطي: Failed to create backup: "))
        << qPrintable(snackBarText());
    EXPECT_EQ(snackBarKind(), SnackBarKind::failure);
    EXPECT_EQ(resultDialog(), nullptr);
    EXPECT_TRUE(documents().isEmpty());
}

TEST_F(BackupSectionTest, TheScreenTakesNoClicksWhileABackupRuns)
{
    openBackup();
    // Holds the read of the students until release(), so the backup stays in progress for as long
    // as the checks need, whatever the speed of the machine.
    auto gate = fake.holdRoute("GET", "/rest/v1/students", 1);
    click("createBackupButton");
    drive([&] { return gate->waiting() == 1; });
    settle();

    ASSERT_NE(shown("settingsBusyOverlay"), nullptr);
    // A second click lands on the busy layer, not on the button.
    auto *button = find<QWidget>("createBackupButton");
    const QPoint centre = button->mapTo(&window, button->rect().center());
    // childAt() finds the widget that really lies under the point. A click sent straight to the
    // button would bypass the layer above it and prove nothing.
    QWidget *topmost = window.childAt(centre);
    ASSERT_NE(topmost, nullptr);
    QTest::mouseClick(topmost, Qt::LeftButton, {}, topmost->mapFrom(&window, centre));
    settle();

    gate->release();
    drive([this] { return resultDialog() != nullptr; });
    settle();
    EXPECT_EQ(shown("settingsBusyOverlay"), nullptr);
    // The click on the layer started no second backup: the classrooms, read once a backup, were read once.
    EXPECT_EQ(fake.requestsTo("GET", "/rest/v1/classrooms").size(), 1);
}

TEST_F(BackupSectionTest, AnExportedFileComesBackAndOnlyAWholeRestoreIsCalledASuccess)
{
    openBackup();
    backUp();
    const QString path = shownText("backupResultPath");
    click("backupResultClose");
    // One row is removed and one changed, so the restore has to insert as well as overwrite: st-2
    // must come back and st-3 must regain its old name.
    fake.table("students").remove("id", "st-2");
    fake.table("students").update("id", "st-3", QJsonObject { { "name", "تغير" } });

    chooseRestoreFile(path);
    EXPECT_EQ(picker->asked, QStringList { "json" });
    EXPECT_EQ(shownText("restoreConfirmQuestion"), "هل أنت متأكد من استعادة البيانات من هذا الملف؟");
    EXPECT_EQ(shownText("restoreConfirmWarning"),
        "سيؤدي هذا إلى استبدال البيانات الحالية بالبيانات الموجودة في الملف. لا يمكن التراجع عن هذه العملية.");
    confirmRestore();
    EXPECT_EQ(snackBarText(), "تم استعادة البيانات بنجاح!");
    EXPECT_EQ(snackBarKind(), SnackBarKind::success);
    EXPECT_EQ(fake.table("students").count(), 3);
    EXPECT_EQ(fake.table("students").find("id", "st-3")->value("name").toString(), "طالب");

    // The students' batch is refused: the rest is written, and the students are named.
    fake.failWhere(
        [](const FakeRequest &request) {
            // Refuses writes to the students alone; reads and the other tables keep working.
            return request.method == "POST" && request.path == "/rest/v1/students";
        },
        500);
    chooseRestoreFile(path);
    confirmRestore();
    EXPECT_EQ(snackBarText(), "⚠️ تمت الاستعادة مع أخطاء في: students");
    EXPECT_EQ(snackBarKind(), SnackBarKind::warning);
    // One request from each of the two restores: the refused students did not keep the courses
    // from being written.
    EXPECT_EQ(fake.requestsTo("POST", "/rest/v1/courses").size(), 2);
}

TEST_F(BackupSectionTest, NothingIsRestoredUnlessTheUserChoosesAFileAndConfirms)
{
    openBackup();
    backUp();
    const QString path = shownText("backupResultPath");
    click("backupResultClose");
    settle();
    // Taken after the backup, so that a message it may have shown does not count against the
    // cancelled restores.
    const qsizetype messages = snackBarsShown().size();

    // The file dialog cancelled: no question, no message.
    picker->answer.reset();
    // Clicked directly because chooseRestoreFile() waits for the question, which must not appear
    // here.
    click("restoreBackupButton");
    settle();
    EXPECT_EQ(picker->asked.size(), 1);
    EXPECT_EQ(confirmation(), nullptr);

    // The question answered "إلغاء", then closed with Escape.
    chooseRestoreFile(path);
    click("restoreConfirmCancel");
    settle();
    EXPECT_EQ(confirmation(), nullptr);
    chooseRestoreFile(path);
    QTest::keyClick(confirmation(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(confirmation(), nullptr);

    // The count covers the three ways of backing out: the cancelled file dialog, the cancel button
    // and Escape.
    EXPECT_EQ(snackBarsShown().size(), messages);
    EXPECT_EQ(upserts(), 0);
}

TEST_F(BackupSectionTest, AFileThatCannotBeRestoredIsToldAsAFailure)
{
    const QString path = TestEnvironment::tempPath() + "/not_a_backup.json";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Readable JSON with a version and a centre but no "data" part, so it fails as a backup and
    // not as a file.
    file.write(R"({"version":"3.0","center_id":"c1"})");
    file.close();
    openBackup();

    // The question appears for this file too: its content is judged after the confirmation, which
    // is why the failure comes as a message.
    chooseRestoreFile(path);
    confirmRestore();
    EXPECT_EQ(snackBarText(), "خطأ في الاستعادة: Failed to restore data: Invalid backup format");
    EXPECT_EQ(snackBarKind(), SnackBarKind::failure);
    EXPECT_EQ(upserts(), 0);
}

TEST_F(BackupSectionTest, TheAutomaticBackupIsOffAndCannotBeTurnedOn)
{
    openBackup();
    auto *toggle = find<QCheckBox>("autoBackupSwitch");
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_FALSE(toggle->isEnabled());
    // Tries the mouse and then the keyboard, since a check box can be toggled by either.
    click(toggle);
    toggle->setFocus();
    QTest::keyClick(toggle, Qt::Key_Space);
    settle();
    EXPECT_FALSE(toggle->isChecked());
}

TEST_F(BackupSectionTest, RendersWithItsResultDialogWithNothingCut)
{
    // The failed read adds the line about unread tables to the dialog, so that the rendering
    // covers it as well.
    fake.failRoute("GET", "/rest/v1/course_prices", 500);
    openBackup();
    renderAll("settings", "backup_section");
    // The function makes a backup when no dialog is open and otherwise returns the open one, so it
    // can be called for several renderings.
    renderAll("settings", "backup_result", [this]() -> QWidget * {
        if (!resultDialog())
            backUp();
        return resultDialog();
    });
    // The dialog is still open after the last rendering and is closed before the test ends.
    if (resultDialog())
        click("backupResultClose");
}

} // namespace
