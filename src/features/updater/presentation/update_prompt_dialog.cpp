/*
 * Shows one release in a dialog whose header is built once and whose body is replaced as the
 * update cubit changes state. The constructor builds the frame, connects to stateChanged and calls
 * render(), which picks the body: offer, progress, ready, applying or an empty one. The buttons
 * only call the cubit or dismiss the dialog; what appears next comes back through the cubit's
 * state and render(). While a download runs, render() moves the existing bar and percentage
 * instead of building a new body. After a new body, fitToContent() sizes the dialog again. Whether
 * the release is mandatory decides if reject() and closeEvent() let the dialog go.
 */
#include "features/updater/presentation/update_prompt_dialog.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "features/updater/bloc/update_cubit.h"
#include "features/updater/presentation/update_view_parts.h"
#include "platform/async.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/button_text.h"
#include "shared/widgets/circular_spinner.h"
#include "shared/widgets/dialog_fit.h"
#include "shared/widgets/dialog_input_hold.h"
#include "shared/widgets/snack_bar.h"

using namespace UpdateViewParts;

// Returns at once instead of waiting for an answer. The pointer dies with the dialog when it
// closes, so a caller that keeps it has to notice the deletion. A null context gives a dialog
// without a parent.
UpdatePromptDialog *UpdatePromptDialog::show(
    QWidget *context, UpdateCubit &cubit, const AppVersionInfo &release)
{
    auto *dialog = new UpdatePromptDialog(cubit, release, context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Qt's modality would also swallow the window's close request, and the user could not quit
    // while a release is offered, mandatory or not.
    new DialogInputHold(dialog);
    // Qualified because the static show() of this class hides the one inherited from QWidget.
    dialog->QDialog::show();
    return dialog;
}

UpdatePromptDialog::UpdatePromptDialog(UpdateCubit &cubit, AppVersionInfo release, QWidget *parent)
    : QDialog(parent)
    , m_cubit(cubit)
    , m_release(std::move(release))
{
    setObjectName(QStringLiteral("updatePromptDialog"));
    const AppStrings strings = AppStrings::of();
    setWindowTitle(strings.pick(u"تحديث جديد متاح", u"New Update Available"));
    // CustomizeWindowHint turns off the default title bar buttons and the title hint brings back
    // the bar alone, so there is no close button. Setting flags hides a widget that is already
    // shown, so this belongs here, before show().
    if (m_release.isMandatory)
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setLayoutDirection(strings.isArabic() ? Qt::RightToLeft : Qt::LeftToRight);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);
    column->addWidget(buildHeader(strings));
    auto *divider = new QFrame;
    StyleRole::set(divider, StyleRole::divider);
    divider->setFixedHeight(1);
    column->addWidget(divider);
    // Has to exist before the render() at the end of the constructor, which puts the first body
    // into it.
    m_bodyHolder = new QVBoxLayout;
    m_bodyHolder->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_bodyHolder);
    // Takes up spare height, so that the header and the body stay together at the top.
    column->addStretch(1);

    // Passing `this` as the context ends the connection with the dialog, so a cubit that lives
    // longer never calls into a deleted one. A rollback is told in the dialog first, and render()
    // then leaves the header alone.
    connect(&m_cubit, &StateHolderBase::stateChanged, this, [this] {
        if (std::holds_alternative<UpdateRollbackDetected>(m_cubit.state()))
            SnackBar::show(this, AppStrings::of().updateRolledBack(), SnackBarKind::failure);
        render();
    });
    render();
}

QString UpdatePromptDialog::sizeText(qint64 bytes)
{
    // One MB is counted as 1024 * 1024 bytes: 1572864 bytes become "1.5 MB".
    return QString::number(double(bytes) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
}

QString UpdatePromptDialog::changelogText(const AppVersionInfo &release, const AppStrings &strings)
{
    // Only presence counts: a change log that is there but empty is returned as it is, without
    // trying the next choice.
    if (strings.isArabic() && release.changelogAr)
        return *release.changelogAr;
    if (release.changelogEn)
        return *release.changelogEn;
    return strings.pick(u"إصلاح الأخطاء وتحسين استقرار النظام.", u"Bug fixes and performance improvements.");
}

// The one gate for dismissing. Escape arrives here through QDialog, and so do the close and
// "later" buttons: they are connected to QDialog::reject, which is virtual and therefore runs this
// override. For a mandatory release it does nothing.
void UpdatePromptDialog::reject()
{
    if (!m_release.isMandatory)
        QDialog::reject();
}

// A mandatory release's dialog refuses every close event, so calling close() on it from code has
// no effect; deleting it still works, and UpdateSection replaces a dialog that way.
void UpdatePromptDialog::closeEvent(QCloseEvent *event)
{
    if (m_release.isMandatory) {
        // Ignoring the event keeps the dialog alive: an accepted close would delete it, because
        // show() sets WA_DeleteOnClose. The zero timer below closes the parent's window from the
        // event loop, after this handler has returned. A close() made by code is not spontaneous
        // and stops here.
        event->ignore();
        // The window system's close: the user quits, and the update waits for the next start.
        if (event->spontaneous() && parentWidget())
            QTimer::singleShot(0, parentWidget()->window(), &QWidget::close);
        return;
    }
    QDialog::closeEvent(event);
}

// Called once, from the constructor, so the header keeps the language and look it opened with
// while the body below it changes. For a mandatory release m_close stays null, which render()
// checks before using it.
QWidget *UpdatePromptDialog::buildHeader(const AppStrings &strings)
{
    const bool mandatory = m_release.isMandatory;
    const QColor tone = mandatory ? red : blue;
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);

    auto *icon = new QLabel;
    // The radius in the style is half of this side, 26 of 52, which makes the background a circle.
    // Its alpha of 30 out of 255 is about 12 percent of the tone.
    icon->setFixedSize(52, 52);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background: rgba(%1, %2, %3, 30); border-radius: 26px;")
                            .arg(tone.red())
                            .arg(tone.green())
                            .arg(tone.blue()));
    icon->setPixmap(
        AppIcons::pixmap(mandatory ? AppIcon::refresh : AppIcon::arrowDown, 28, tone, devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);

    auto *lines = new QVBoxLayout;
    lines->setSpacing(4);
    QLabel *title = textLabel(strings.pick(u"تحديث جديد متاح", u"New Update Available"), 20, 700);
    title->setObjectName(QStringLiteral("updateDialogTitle"));
    lines->addWidget(title);
    QLabel *version = textLabel(strings.pick(u"رقم الإصدار الجديد:", u"New Version:") + QLatin1Char(' ')
            + leftToRight(QStringLiteral("v") + m_release.version),
        14);
    version->setObjectName(QStringLiteral("updateDialogVersion"));
    StyleRole::set(version, StyleRole::mutedText);
    lines->addWidget(version);
    const QColor badgeTone = mandatory ? red : green;
    auto *badge = new QLabel(mandatory ? strings.pick(u"تحديث إجباري", u"Mandatory Update")
                                       : strings.pick(u"تحديث اختياري", u"Optional Update"));
    badge->setObjectName(QStringLiteral("updateDialogBadge"));
    badge->setStyleSheet(
        QStringLiteral("color: %1; background: rgba(%2, %3, %4, 30); border-radius: 8px; padding: 3px 10px;"
                       " font-size: 12px; font-weight: 700;")
            .arg(badgeTone.name())
            .arg(badgeTone.red())
            .arg(badgeTone.green())
            .arg(badgeTone.blue()));
    // The alignment keeps the badge as wide as its text; without it the layout would stretch the
    // coloured background across the whole column.
    lines->addWidget(badge, 0, Qt::AlignLeading);
    row->addLayout(lines, 1);

    if (!mandatory) {
        m_close = new QToolButton;
        m_close->setObjectName(QStringLiteral("updateDialogClose"));
        m_close->setToolTip(QStringLiteral("Close Dialog"));
        m_close->setAccessibleName(AppStrings::of().pick(u"إغلاق", u"Close"));
        m_close->setAutoRaise(true);
        m_close->setIcon(AppIcons::icon(AppIcon::close, ThemeManager::instance().theme().components.accent));
        // Goes through the virtual reject(), so the override decides here as well.
        connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
        row->addWidget(m_close, 0, Qt::AlignTop);
    }
    return header;
}

// Chooses the body from the state. The release shown is always m_release, the one the dialog was
// opened for; the state supplies only the progress, the failure or the file path.
void UpdatePromptDialog::render()
{
    const AppStrings strings = AppStrings::of();
    const UpdateState &state = m_cubit.state();
    // A download's every chunk moves the bar in place; the body is built anew only on a new state.
    const auto *downloading = std::get_if<UpdateDownloading>(&state);
    // Both pointers are null until buildProgress() has run, so the first downloading state falls
    // through and builds the bar, and the following ones end here.
    if (downloading && m_progressBar && m_progressText) {
        UpdateViewParts::setBarProgress(m_progressBar, downloading->progress);
        m_progressText->setText(percentText(downloading->progress));
        return;
    }
    // Hides the button alone while the download or the installation runs; reject() still goes by
    // isMandatory. The button returns with the next state that is neither of the two.
    if (m_close) {
        m_close->setVisible(!std::holds_alternative<UpdateDownloading>(state)
            && !std::holds_alternative<UpdateApplying>(state));
    }
    // This can run while a click on a button inside the old body is still being handled, so that
    // body must not be deleted on the spot. Hiding it at once takes it out of the layout, so the
    // measuring at the end counts only the new body.
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    // The old bar lives until the event loop deletes it, so the guarded pointers would not be null
    // yet. Left set, they would send the next downloading state to a hidden bar instead of a new
    // one.
    m_progressBar = nullptr;
    m_progressText = nullptr;
    QWidget *body = nullptr;
    // A failure shows the offer again with its message and a retry. The initial state shows the
    // plain offer too, because the dialog has its own release and does not need one from the
    // state.
    if (const auto *failure = std::get_if<UpdateFailure>(&state))
        body = buildOffer(strings, true, UpdateViewParts::failureText(*failure, strings));
    else if (std::holds_alternative<UpdateAvailable>(state) || std::holds_alternative<UpdateInitial>(state))
        body = buildOffer(strings, false, {});
    else if (downloading)
        body = buildProgress(strings, downloading->progress);
    else if (const auto *ready = std::get_if<UpdateReadyToInstall>(&state))
        body = buildReady(strings, ready->filePath);
    else if (std::holds_alternative<UpdateApplying>(state))
        body = buildApplying(strings);
    else
        body = new QWidget; // checking, success, rollback: the header alone
    m_body = body;
    m_bodyHolder->addWidget(body);
    // A widget added to a window already shown stays hidden until its layout shows it later, and
    // a hidden widget takes no room: measured now, a message that wraps would be cut.
    body->show();
    // Runs last, since it measures the layout with the new body in it.
    fitToContent();
}

// Called after each change of body, because the bodies differ in height. The width is the design
// width unless the parent's window, less a margin on both sides, is narrower: with 800 of room it
// is 550, with 400 it is 400. Only the width is limited here; the wanted height goes to
// DialogFit::resizeWithin as measured.
void UpdatePromptDialog::fitToContent()
{
    // Wrapped texts grow downwards: the height is the one the content needs at the dialog's width.
    const QSize room = parentWidget()
        ? parentWidget()->window()->size() - QSize(2 * DialogFit::windowMargin, 2 * DialogFit::windowMargin)
        : QSize(designWidth, QWIDGETSIZE_MAX);
    const int width = std::min(designWidth, room.width());
    // Brings the layout up to date with the body just swapped in, before its size is asked for.
    layout()->activate();
    // With wrapping labels the height depends on the width, so the plain size hint could be too
    // low; it serves only when nothing in the layout depends on the width.
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                                     : layout()->totalSizeHint().height();
    DialogFit::resizeWithin(this, QSize(width, height));
}

// Serves both the first offer and the retry after a failure. `failed` adds the box with the
// message and changes the text of the download button; the rest is the same.
QWidget *UpdatePromptDialog::buildOffer(const AppStrings &strings, bool failed, const QString &failure)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(textLabel(strings.pick(u"ما الجديد في هذا الإصدار:", u"What's New:"), 15, 700));

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("updateChangelogBox"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMaximumHeight(180);
    QLabel *changelog = textLabel(changelogText(m_release, strings), 13);
    changelog->setObjectName(QStringLiteral("updateChangelog"));
    changelog->setAlignment(Qt::AlignTop | Qt::AlignLeading);
    changelog->setContentsMargins(10, 8, 10, 8);
    scroll->setWidget(changelog);
    // Gives a short change log its full height and lets a long one scroll: a hint of 60 asks for
    // 64, a hint of 400 stops at 180, the maximum set above. The label needs its text and margins
    // before it is measured.
    scroll->setMinimumHeight(std::min(180, changelog->sizeHint().height() + 4));
    column->addWidget(scroll);

    QLabel *size = textLabel(
        strings.pick(u"الحجم:", u"Size:") + QLatin1Char(' ') + leftToRight(sizeText(m_release.fileSize)), 13);
    size->setObjectName(QStringLiteral("updateDialogSize"));
    StyleRole::set(size, StyleRole::mutedText);
    column->addWidget(size);
    // A warning only: the download button below stays available for a release that failed here
    // before. It can stand together with the failure box, which is about the current attempt.
    if (m_cubit.failedHere(m_release)) {
        column->addWidget(UpdateViewParts::warningBox(QStringLiteral("updateFailedHereNotice"),
            QStringLiteral("updateFailedHereText"),
            strings.pick(u"فشل تشغيل هذا الإصدار على هذا الجهاز من قبل، فأُعيد الإصدار السابق.",
                u"This version failed to start on this computer before, so the previous version was "
                u"restored.")));
    }
    if (failed)
        column->addWidget(UpdateViewParts::failureBox(failure));

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    // A mandatory release gets no way to postpone; the button would do nothing anyway, as reject()
    // ignores it.
    if (!m_release.isMandatory) {
        auto *later = new AppButton(strings.pick(u"تحديث لاحقاً", u"Update Later"), AppButtonType::outlined);
        later->setObjectName(QStringLiteral("updateLaterButton"));
        connect(later, &AppButton::clicked, this, &QDialog::reject);
        actions->addWidget(later);
    }
    // Qt buttons read "&" as the mark of a shortcut letter, so the text that contains one goes
    // through ButtonText::literal; the retry text has none.
    auto *download = new AppButton(failed
            ? strings.pick(u"إعادة المحاولة", u"Retry Download")
            : ButtonText::literal(strings.pick(u"تنزيل وتثبيت الآن", u"Download & Install Now")),
        AppButtonType::primary);
    download->setObjectName(QStringLiteral("updateDownloadButton"));
    // Leaves the body as it is: the progress appears when the cubit reports the downloading state
    // and render() replaces this offer.
    connect(download, &AppButton::clicked, this, [this] { m_cubit.downloadUpdate(m_release); });
    actions->addWidget(download);
    column->addLayout(actions);
    return body;
}

// Builds the bar and the percentage for the first downloading state and stores both in the members
// that render() then updates in place. Both have to be set, since render() takes its short way
// only when neither is null.
QWidget *UpdatePromptDialog::buildProgress(const AppStrings &strings, double progress)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(10);
    QLabel *heading = textLabel(
        strings.pick(u"جاري تنزيل التحديث بالخلفية...", u"Downloading update in background..."), 14, 600);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    auto *bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("updateDialogProgressBar"));
    bar->setTextVisible(false);
    bar->setFixedHeight(10);
    // The same helper moves the bar later in render(), so the first value and the following ones
    // are shown by one rule.
    UpdateViewParts::setBarProgress(bar, progress);
    m_progressBar = bar;
    column->addWidget(bar);
    auto *under = new QHBoxLayout;
    QLabel *percent = textLabel(percentText(progress), 13, 700, blue);
    percent->setObjectName(QStringLiteral("updateDialogProgressText"));
    m_progressText = percent;
    under->addWidget(percent);
    under->addStretch(1);
    // The size of the whole release, which stays fixed while the percentage moves.
    QLabel *size = textLabel(sizeText(m_release.fileSize), 13);
    StyleRole::set(size, StyleRole::mutedText);
    under->addWidget(size);
    column->addLayout(under);
    return body;
}

// `filePath` refers into the cubit's current state, which the next state replaces, so it may be
// read only during this call; the button's handler keeps a copy of its own.
QWidget *UpdatePromptDialog::buildReady(const AppStrings &strings, const QString &filePath)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(10);
    auto *icon = new QLabel;
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(AppIcons::pixmap(AppIcon::checkCircle, 56, green, devicePixelRatioF()));
    column->addWidget(icon);
    QLabel *heading = textLabel(
        strings.pick(u"اكتمل التنزيل وجاهز للتثبيت!", u"Download completed and ready to install!"), 16, 700,
        green);
    heading->setObjectName(QStringLiteral("updateReadyHeading"));
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    QLabel *explanation = textLabel(
        strings.pick(u"يتطلب تثبيت التحديث إعادة تشغيل التطبيق. سيتم استبدال الملفات وتشغيله مجدداً تلقائياً.",
            u"Installing this update requires restarting the application. The system will swap files and "
            u"relaunch automatically."),
        13);
    explanation->setAlignment(Qt::AlignCenter);
    StyleRole::set(explanation, StyleRole::mutedText);
    column->addWidget(explanation);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    // As in the offer, only an optional release can be put off; a mandatory one shows the restart
    // button alone.
    if (!m_release.isMandatory) {
        auto *later = new AppButton(strings.pick(u"لاحقاً", u"Later"), AppButtonType::outlined);
        later->setObjectName(QStringLiteral("updateLaterButton"));
        connect(later, &AppButton::clicked, this, &QDialog::reject);
        actions->addWidget(later);
    }
    auto *restart
        = new AppButton(strings.pick(u"إعادة التشغيل الآن", u"Restart Now"), AppButtonType::success);
    restart->setObjectName(QStringLiteral("updateRestartButton"));
    // Captures the path by value because the click comes long after this method has returned.
    // installUpdate() gives a task, which Async::start sets going; the dialog hears of its outcome
    // through the cubit's state.
    connect(restart, &AppButton::clicked, this,
        [this, filePath] { Async::start(m_cubit.installUpdate(m_release, filePath)); });
    actions->addWidget(restart);
    column->addLayout(actions);
    return body;
}

// Has no buttons, because nothing can be chosen while the installation runs. If it stops, the next
// state makes render() replace this body.
QWidget *UpdatePromptDialog::buildApplying(const AppStrings &strings)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(10);
    auto *spinner = new CircularSpinner;
    spinner->setColor(green);
    column->addWidget(spinner, 0, Qt::AlignCenter);
    QLabel *heading = textLabel(strings.pick(u"جاري تثبيت التحديث...", u"Installing update..."), 16, 700);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    QLabel *notice
        = textLabel(strings.pick(u"يرجى عدم إغلاق جهاز الكمبيوتر. سيتم تشغيل البرنامج تلقائياً بعد ثوانٍ...",
                        u"Please do not turn off your computer. The application will relaunch in a "
                        u"few seconds..."),
            13);
    notice->setObjectName(QStringLiteral("updateInstallingNotice"));
    notice->setAlignment(Qt::AlignCenter);
    StyleRole::set(notice, StyleRole::mutedText);
    column->addWidget(notice);
    return body;
}
