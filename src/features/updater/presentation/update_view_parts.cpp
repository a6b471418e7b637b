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

QString failureText(const UpdateFailure &failure, const AppStrings &strings)
{
    switch (failure.step) {
    case UpdateFailureStep::check:
        return strings.pick(
            u"خطأ أثناء التحقق من التحديثات", u"An error occurred while checking for updates");
    case UpdateFailureStep::prepareDownload:
        return strings.pick(u"خطأ أثناء تهيئة تحميل التحديث", u"The update download could not be prepared");
    case UpdateFailureStep::download:
        return strings.pick(u"فشل تحميل الملف", u"The update file could not be downloaded");
    case UpdateFailureStep::verify:
        return strings.pick(u"فشل التحقق من صحة الملف", u"The update file could not be verified");
    case UpdateFailureStep::mismatch:
        return strings.pick(u"ملف التحديث غير صالح أو تالف (Checksum mismatch)",
            u"The update file is invalid or damaged (checksum mismatch)");
    case UpdateFailureStep::install:
        return strings.pick(u"خطأ أثناء تثبيت التحديث", u"An error occurred while installing the update");
    }
    return strings.pick(u"حدث خطأ غير متوقع", u"An unexpected error occurred");
}

QWidget *failureBox(const QString &message)
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("updateFailureBox"));
    box->setStyleSheet(
        QStringLiteral("#updateFailureBox { background: rgba(239, 68, 68, 25); border: 1px solid "
                       "rgba(239, 68, 68, 90); border-radius: 10px; }"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto *icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(AppIcon::error, 20, red, box->devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *text = new QLabel(message);
    text->setObjectName(QStringLiteral("updateFailureMessage"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(red.name()));
    row->addWidget(text, 1);
    return box;
}

QString percentText(double progress)
{
    return progress < 0 ? QStringLiteral("...")
                        : QString::number(std::lround(progress * 100)) + QLatin1Char('%');
}

QString leftToRight(const QString &text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}

void setBarProgress(QProgressBar *bar, double progress)
{
    if (progress < 0) {
        bar->setRange(0, 0);
        return;
    }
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
