/*
 * Shows or hides a bar according to the problem held by LocalStorageStatus, turning its cause and
 * store into a sentence and showing the file's path on a line of its own. Each change of the
 * status runs render. Because the sentence wraps, the needed height depends on the width, so
 * render, width changes and layout requests all lead to fitHeight, which keeps the minimum height
 * in step.
 */
#include "app/shell/local_storage_notice.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"
#include "core/theme/tone_colors.h"
#include "platform/local_storage_status.h"

namespace {

QString pick(QStringView arabic, QStringView english)
{
    return AppStrings::of().pick(arabic, english);
}

QString reasonFor(const LocalStorageStatus::Problem &problem)
{
    using Cause = LocalStorageStatus::Cause;
    const bool isDatabase = problem.store == LocalStorageStatus::Store::database;
    switch (problem.cause) {
    case Cause::noPermission:
        return isDatabase ? pick(u"لا توجد صلاحية للكتابة في ملف قاعدة البيانات أو في مجلده.",
                   u"there is no permission to write to the database file or its folder.")
                          : pick(u"لا توجد صلاحية للكتابة في ملف الإعدادات أو في مجلده.",
                              u"there is no permission to write to the preferences file or its folder.");
    // A full disk gets the same words for both stores; the path line still tells which file was
    // refused.
    case Cause::diskFull:
        return pick(u"القرص ممتلئ.", u"the disk is full.");
    case Cause::diskError:
        // Leaves the switch for the general sentence below, which names only the store.
        break;
    }
    return isDatabase ? pick(u"تعذّرت الكتابة في ملف قاعدة البيانات على القرص.",
               u"the database file could not be written to the disk.")
                      : pick(u"تعذّرت الكتابة في ملف الإعدادات على القرص.",
                          u"the preferences file could not be written to the disk.");
}

} // namespace

LocalStorageNotice::LocalStorageNotice(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("localStorageNotice"));
    setAttribute(Qt::WA_StyledBackground);
    // The colours are read once, for the style sheet and the icon alike, so both stay as they were
    // when the notice was built.
    const ToneColors red = ToneColors::of(Tone::red);
    setStyleSheet(QStringLiteral("#localStorageNotice { background-color: %1; }"
                                 "#localStorageNotice QLabel { color: %2; }")
                      .arg(red.filled.name(), red.onFilled.name()));

    auto *icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(AppIcon::error, 22, red.onFilled, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignTop);
    m_text = new QLabel;
    m_text->setObjectName(QStringLiteral("localStorageNoticeText"));
    m_text->setWordWrap(true);
    m_text->setStyleSheet(QStringLiteral("font-weight: bold;"));
    // A path keeps its own direction: inside an Arabic line its leading "/" would move to its end.
    m_path = new QLabel;
    m_path->setObjectName(QStringLiteral("localStorageNoticePath"));
    m_path->setLayoutDirection(Qt::LeftToRight);
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(m_text);
    lines->addWidget(m_path);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(10);
    row->addWidget(icon);
    row->addLayout(lines, 1);

    // The signal reports only later changes; the call after it picks up a problem recorded before
    // this widget existed.
    connect(&LocalStorageStatus::instance(), &LocalStorageStatus::changed, this, &LocalStorageNotice::render);
    render();
}

LocalStorageNotice::~LocalStorageNotice() = default;

bool LocalStorageNotice::event(QEvent *event)
{
    // The base class goes first, so the height is measured after Qt has handled the event.
    const bool handled = QWidget::event(event);
    // The label learns that its new text wraps only as the layout is asked again.
    if (event->type() == QEvent::LayoutRequest)
        fitHeight(width());
    return handled;
}

void LocalStorageNotice::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Setting the minimum height can itself resize the widget. Reacting to width alone keeps that
    // from starting another round.
    if (event->size().width() != event->oldSize().width())
        fitHeight(event->size().width());
}

void LocalStorageNotice::fitHeight(int width)
{
    // The result is -1 when the layout's height does not depend on its width, and then the minimum
    // is left alone. An equal height is not set again, so a layout request that led here does not
    // cause a further one. The minimum can also fall, as when a wider window needs fewer lines.
    const int needed = heightForWidth(width);
    if (needed > 0 && needed != minimumHeight())
        setMinimumHeight(needed);
}

QString LocalStorageNotice::text() const
{
    return m_text->text();
}

void LocalStorageNotice::render()
{
    const std::optional<LocalStorageStatus::Problem> &problem = LocalStorageStatus::instance().problem();
    // Without a problem the labels are left untouched, so text() still gives the last sentence
    // while the bar is hidden.
    setVisible(problem.has_value());
    if (!problem)
        return;
    m_text->setText(
        pick(u"لا يمكن حفظ التغييرات على هذا الجهاز: ", u"Changes cannot be saved on this machine: ")
        + reasonFor(*problem) + QLatin1Char(' ')
        + pick(u"ما تُدخله الآن قد يضيع عند إغلاق البرنامج؛ أصلح ذلك ثم أعد تشغيل البرنامج.",
            u"What you enter now may be lost when the program closes; fix this, then restart the "
            u"program."));
    m_path->setText(QDir::toNativeSeparators(problem->path));
    // A first fit at the present width; the layout request that follows the new text corrects it
    // through event.
    fitHeight(width());
}
