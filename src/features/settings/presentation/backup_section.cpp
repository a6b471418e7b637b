/*
 * Connects the backup buttons to the cubit and turns its answers into dialogs. A backup runs from
 * the button to _performBackup, and backupCreated then opens the result, from which the file can
 * be shared. A restore takes two steps: picking a file reports restoreFileChosen, which opens a
 * question, and only a confirmed question starts _performRestore. The dialogs are opened without
 * blocking, so the path travels in the lambdas rather than in a member.
 */
#include "features/settings/presentation/backup_section.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "features/settings/bloc/backup_cubit.h"
#include "features/settings/presentation/backup_result_dialog.h"
#include "features/settings/presentation/settings_tiles.h"
#include "platform/async.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/flow_layout.h"

// Connects to the cubit after the widgets are built. With this section as the receiver, the
// connections end when it is destroyed, although the cubit lives on.
BackupSection::BackupSection(BackupCubit &cubit, bool dark, QWidget *parent)
    : QWidget(parent)
    , m_cubit(cubit)
{
    setObjectName(QStringLiteral("backupSection"));
    _buildBackupSection(dark);
    connect(&m_cubit, &BackupCubit::backupCreated, this, &BackupSection::showResult);
    connect(&m_cubit, &BackupCubit::restoreFileChosen, this, &BackupSection::confirmRestore);
}

void BackupSection::_buildBackupSection(bool dark)
{
    const AppStrings strings = AppStrings::of();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(SettingsTiles::sectionTitle(strings.pick(u"النسخ الاحتياطي", u"Backup")));

    // Nothing makes backups on a schedule yet: a switch that could be turned on would promise them.
    QWidget *autoBackup = SettingsTiles::_buildSwitchTile(strings.pick(u"نسخ احتياطي تلقائي", u"Auto Backup"),
        QStringLiteral("نسخ احتياطي تلقائي يومي"), AppIcon::refresh, false, dark,
        QStringLiteral("autoBackupSwitch"), [](bool) {});
    // The look-up uses the name passed to the tile just above. The two must stay equal, since the
    // result is used without a null check.
    autoBackup->findChild<QCheckBox *>(QStringLiteral("autoBackupSwitch"))->setEnabled(false);
    layout->addWidget(autoBackup);

    auto *buttons = new QWidget;
    auto *flow = new FlowLayout(16, 16, buttons);
    flow->setContentsMargins(0, 0, 0, 0);
    auto *create = new AppButton(strings.pick(u"إنشاء نسخة احتياطية الآن", u"Create Backup Now"),
        AppButtonType::primary, AppButtonSize::medium);
    create->setObjectName(QStringLiteral("createBackupButton"));
    create->setIcon(AppIcons::icon(AppIcon::arrowDown, Qt::white));
    // The click returns at once; the task goes on by itself, and its outcome comes back through
    // backupCreated.
    connect(create, &AppButton::clicked, this, [this] { Async::start(m_cubit._performBackup()); });
    flow->addWidget(create);
    auto *restore = new AppButton(strings.pick(u"استعادة نسخة احتياطية", u"Restore Backup"),
        AppButtonType::outlined, AppButtonSize::medium);
    restore->setObjectName(QStringLiteral("restoreBackupButton"));
    restore->setIcon(AppIcons::icon(AppIcon::undo, Qt::white));
    connect(restore, &AppButton::clicked, this, &BackupSection::_showRestoreDialog);
    flow->addWidget(restore);
    layout->addWidget(buttons);
}

// Starts the file choice and shows no question yet. Nothing is restored on this path:
// confirmRestore takes over when the cubit reports a file.
void BackupSection::_showRestoreDialog()
{
    Async::start(m_cubit.pickRestoreFile());
}

// Opens the result as a dialog that deletes itself when closed. Accepting it means that the file
// is to be shared; a rejection needs no handler.
void BackupSection::showResult(const QString &path, const QStringList &unreadTables)
{
    auto *dialog = new BackupResultDialog(path, unreadTables, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The path is captured by value, because the reference in the signal's argument does not
    // outlive this call and the dialog is answered later.
    connect(dialog, &QDialog::accepted, this, [this, path] { m_cubit.shareBackupFile(path); });
    dialog->open();
}

// Asks before the data is replaced. Dismissing the dialog drops the path with it, so another
// attempt begins again with the choice of a file.
void BackupSection::confirmRestore(const QString &path)
{
    const ConfirmDialogNames names { QStringLiteral("restoreConfirmDialog"),
        QStringLiteral("restoreConfirmQuestion"), QStringLiteral("restoreConfirmCancel"),
        QStringLiteral("restoreConfirmButton") };
    auto *dialog = new ConfirmDialog(QStringLiteral("استعادة البيانات ⚠️"),
        QStringLiteral("هل أنت متأكد من استعادة البيانات من هذا الملف؟"), QStringLiteral("إلغاء"),
        QStringLiteral("استعادة (تحديث البيانات)"), names, true, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Found by the very name handed to the dialog, so a change to names.question stays in step on
    // both sides.
    auto *question = dialog->findChild<QLabel *>(names.question);
    // Starts from a copy of the label's own font, so that its family and size are kept and just
    // the weight changes.
    QFont bold = question->font();
    bold.setBold(true);
    question->setFont(bold);
    QLabel *warning = SettingsTiles::label(
        QStringLiteral(
            "سيؤدي هذا إلى استبدال البيانات الحالية بالبيانات الموجودة في الملف. لا يمكن التراجع عن هذه العملية."),
        13, 400, QColor(0xFFEF4444));
    warning->setObjectName(QStringLiteral("restoreConfirmWarning"));
    // Under the question, above the actions.
    qobject_cast<QVBoxLayout *>(dialog->layout())->insertWidget(2, warning);
    // This is the one place here that starts a restore. The path is copied into the lambda, so it
    // is the file that the question was asked about.
    connect(dialog, &ConfirmDialog::confirmed, this,
        [this, path] { Async::start(m_cubit._performRestore(path)); });
    dialog->open();
}
