/*
 * Turns updater failures and download progress into the texts and widgets shown to the user.
 * failureText joins the failed step's sentence to the cause's and gives a string that failureBox
 * can show. Progress is a share from 0 to 1, and a negative value stands for an unknown size in
 * both the text and the bar. The widget builders return objects without a parent, so the caller
 * must put them in a layout or otherwise take ownership.
 */
#include "features/updater/presentation/update_view_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <cmath>

#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"

namespace UpdateViewParts {

namespace {

// Picks the localized sentence for a cause. There is no default label, so a compiler that warns
// about unhandled enum values points out a reason added without a text.
QString reasonText(const UpdateFailureCause &cause, const AppStrings &strings)
{
    switch (cause.reason) {
    case UpdateFailureReason::unknown:
        break;
    case UpdateFailureReason::invalidRelease:
        return strings.updateReasonInvalidRelease();
    case UpdateFailureReason::notConnected:
        return strings.updateReasonNotConnected();
    case UpdateFailureReason::connectionRefused:
        return strings.updateReasonConnectionRefused();
    case UpdateFailureReason::hostNotFound:
        return strings.updateReasonHostNotFound();
    case UpdateFailureReason::timedOut:
        return strings.updateReasonTimedOut();
    case UpdateFailureReason::certificateRefused:
        return strings.updateReasonCertificateRefused();
    case UpdateFailureReason::connectionLost:
        return strings.updateReasonConnectionLost();
    case UpdateFailureReason::downloadCut:
        return strings.updateReasonDownloadCut();
    case UpdateFailureReason::networkUnreachable:
        return strings.updateReasonNetworkUnreachable();
    case UpdateFailureReason::serverError:
        return strings.updateReasonServerError();
    case UpdateFailureReason::serverRefusedFile:
        // The status follows the sentence as a plain number: 404 ends the text in " 404".
        return strings.updateReasonServerRefusedFile() + QLatin1Char(' ')
            + QString::number(cause.serverStatus);
    case UpdateFailureReason::noDiskSpace:
        return strings.updateReasonNoDiskSpace();
    case UpdateFailureReason::cannotWrite:
        return strings.updateReasonCannotWrite();
    case UpdateFailureReason::unsupportedFile:
        return strings.updateReasonUnsupportedFile();
    case UpdateFailureReason::notAZip:
        return strings.updateReasonNotAZip();
    case UpdateFailureReason::unsafeArchive:
        return strings.updateReasonUnsafeArchive();
    case UpdateFailureReason::unpackFailed:
        return strings.updateReasonUnpackFailed();
    case UpdateFailureReason::programFolderLocked:
        return strings.updateReasonProgramFolderLocked();
    case UpdateFailureReason::startFailed:
        return strings.updateReasonStartFailed();
    }
    // Reached for unknown and for a value outside the enum, so the user still reads a general
    // message.
    return strings.errorOccurred();
}

QString stepText(UpdateFailureStep step, const AppStrings &strings)
{
    switch (step) {
    case UpdateFailureStep::check:
        return strings.updateCheckFailed();
    case UpdateFailureStep::prepareDownload:
        return strings.updateDownloadNotPrepared();
    case UpdateFailureStep::download:
        return strings.updateDownloadFailed();
    case UpdateFailureStep::verify:
        return strings.updateNotVerified();
    // failureText answers a mismatch before it calls here, so this case only keeps the switch
    // complete.
    case UpdateFailureStep::mismatch:
        break;
    case UpdateFailureStep::install:
        return strings.updateInstallFailed();
    }
    return strings.updateInstallFailed();
}

} // namespace

QString failureText(const UpdateFailure &failure, const AppStrings &strings)
{
    // The mismatch is its own reason.
    if (failure.step == UpdateFailureStep::mismatch)
        return strings.updateChecksumMismatch();
    return stepText(failure.step, strings) + QStringLiteral(": ") + reasonText(failure.cause, strings);
}

QWidget *failureBox(const QString &message)
{
    return warningBox(QStringLiteral("updateFailureBox"), QStringLiteral("updateFailureMessage"), message);
}

QWidget *warningBox(const QString &name, const QString &textName, const QString &message)
{
    auto *box = new QFrame;
    box->setObjectName(name);
    // The rule selects by object name because QLabel is itself a QFrame: a rule by type would draw
    // the border around the icon and the text as well. The name must therefore be valid as a style
    // sheet identifier.
    box->setStyleSheet(QStringLiteral("#%1 { background: rgba(239, 68, 68, 25); border: 1px solid "
                                      "rgba(239, 68, 68, 90); border-radius: 10px; }")
                           .arg(name));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto *icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(AppIcon::error, 20, red, box->devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *text = new QLabel(message);
    text->setObjectName(textName);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(red.name()));
    row->addWidget(text, 1);
    return box;
}

// A share of 0.456 gives 45.6 and is shown as "46%".
QString percentText(double progress)
{
    return progress < 0 ? QStringLiteral("...")
                        : QString::number(std::lround(progress * 100)) + QLatin1Char('%');
}

// Wraps the text in U+2066 (left-to-right isolate) and U+2069 (pop directional isolate), so the
// bidirectional algorithm orders it apart from the line around it.
QString leftToRight(const QString &text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}

void setBarProgress(QProgressBar *bar, double progress)
{
    if (progress < 0) {
        // A range of 0 to 0 makes QProgressBar show its busy animation.
        bar->setRange(0, 0);
        return;
    }
    // Set on each call, because an earlier unknown size may have left the range at 0 to 0. A
    // thousand steps move the bar more finely than whole percents: 0.4567 becomes 457.
    bar->setRange(0, 1000);
    bar->setValue(int(std::lround(std::clamp(progress, 0.0, 1.0) * 1000)));
}

QLabel *textLabel(const QString &text, int pixelSize, int weight, const QColor &color)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    QString style = QStringLiteral("font-size: %1px; font-weight: %2;").arg(pixelSize).arg(weight);
    if (color.isValid())
        style += QStringLiteral(" color: %1;").arg(color.name());
    label->setStyleSheet(style);
    return label;
}

} // namespace UpdateViewParts
