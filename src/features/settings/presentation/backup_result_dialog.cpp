/*
 * Shows the outcome of a backup that is already written; the list of unread tables alone decides
 * between the full and the partial look. That one test sets the title, the icon, its colour and
 * whether the red list appears, so they cannot disagree. The dialog does no sharing itself: its
 * result tells the caller which button was pressed.
 */
#include "features/settings/presentation/backup_result_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "features/settings/presentation/settings_tiles.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_fit.h"

namespace {

const QColor green(0xFF22C55E);
const QColor orange(0xFFF97316);
const QColor red(0xFFEF4444);
const QColor grey(0xFF94A3B8);

} // namespace

BackupResultDialog::BackupResultDialog(const QString &path, const QStringList &unreadTables, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("backupResultDialog"));
    setModal(true);
    // A backup without some of its tables is no success: the title says so beside the list.
    const bool complete = unreadTables.isEmpty();
    const QString titleText
        = complete ? QStringLiteral("تم النسخ الاحتياطي بنجاح") : QStringLiteral("تم النسخ الاحتياطي جزئياً");
    setWindowTitle(titleText);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);

    auto *titleRow = new QHBoxLayout;
    auto *mark = new QLabel;
    // The device pixel ratio is passed along so that the icon can be drawn sharp on a scaled
    // screen.
    mark->setPixmap(AppIcons::pixmap(complete ? AppIcon::checkCircle : AppIcon::warning, 26,
        complete ? green : orange, devicePixelRatioF()));
    titleRow->addWidget(mark);
    QLabel *title = SettingsTiles::label(titleText, 18, 700);
    title->setObjectName(QStringLiteral("backupResultTitle"));
    titleRow->addWidget(title, 1);
    layout->addLayout(titleRow);

    // Shown for a partial backup too, since a file was saved in both cases.
    layout->addWidget(SettingsTiles::label(QStringLiteral("تم حفظ ملف النسخة الاحتياطية في الجهاز."), 14));
    // A path has no spaces to wrap at: it is shown whole, and can be selected and copied.
    QLabel *shownPath = SettingsTiles::label(path, 12, 400, grey);
    shownPath->setObjectName(QStringLiteral("backupResultPath"));
    shownPath->setWordWrap(false);
    // Allows selection with the mouse only; the label takes no edits and no keyboard selection.
    shownPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(shownPath);
    // Two unread tables named a and b give the prefix followed by "a, b". A complete backup gets
    // no such label at all, so a look-up by its name finds nothing.
    if (!complete) {
        QLabel *unread = SettingsTiles::label(
            unreadTablesPrefix + unreadTables.join(QStringLiteral(", ")), 13, 600, red);
        unread->setObjectName(QStringLiteral("backupUnreadTables"));
        layout->addWidget(unread);
    }

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    auto *close = new AppButton(QStringLiteral("إغلاق"), AppButtonType::text, AppButtonSize::medium);
    close->setObjectName(QStringLiteral("backupResultClose"));
    // Closing with this button, with Escape or by the window frame all end in reject, so none of
    // them starts a share.
    connect(close, &AppButton::clicked, this, &QDialog::reject);
    actions->addWidget(close);
    auto *share
        = new AppButton(QStringLiteral("مشاركة الملف"), AppButtonType::primary, AppButtonSize::medium);
    share->setObjectName(QStringLiteral("backupResultShare"));
    share->setIcon(AppIcons::icon(AppIcon::send, Qt::white));
    connect(share, &AppButton::clicked, this, &QDialog::accept);
    actions->addWidget(share);
    layout->addLayout(actions);
    // The path does not wrap, so a long one widens the hint: a hint of 700 asks for 700, while one
    // of 300 is raised to 460. It must follow the adding of all the labels.
    DialogFit::resizeWithin(this, QSize(qMax(460, sizeHint().width()), sizeHint().height()));
}
