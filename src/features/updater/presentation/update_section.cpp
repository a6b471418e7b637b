/*
 * Shows the updater as a page section: the running version, a check button and, depending on the
 * cubit's state, a failure, an install button or the download's progress. The constructor connects
 * to the cubit, draws once and then starts loading the running version, whose arrival draws the
 * section again. A state change goes through onStateChanged(), which moves an existing progress
 * bar in place or rebuilds the content through render(). A newly available release also opens the
 * prompt dialog if the section is visible. The buttons only start work on the cubit, and its next
 * state redraws them.
 */
#include "features/updater/presentation/update_section.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"
#include "features/updater/bloc/update_cubit.h"
#include "features/updater/presentation/update_prompt_dialog.h"
#include "features/updater/presentation/update_view_parts.h"
#include "platform/async.h"
#include "shared/widgets/circular_spinner.h"

using namespace UpdateViewParts;

namespace {

const QColor grey(0xFF94A3B8);

// A full-width coloured button whose face is an icon (or a spinner) and a label.
QPushButton *wideButton(const QString &name, const QColor &color, QWidget *mark, const QString &text)
{
    auto *button = new QPushButton;
    // The style sheet below selects the button by this name, so that its background and border do
    // not spread to the labels inside.
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(46);
    // Its face is labels: a reader announces the text.
    button->setAccessibleName(text);
    // lighter(125) makes the disabled face a quarter brighter than the normal one.
    button->setStyleSheet(QStringLiteral("#%1 { background: %2; border: none; border-radius: 10px; }"
                                         " #%1:disabled { background: %3; }")
                              .arg(name, color.name(), color.lighter(125).name()));
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);
    // This stretch and the one after the label share the spare width, which keeps the icon and the
    // text centred.
    row->addStretch(1);
    row->addWidget(mark);
    auto *label = new QLabel(text);
    label->setObjectName(name + QStringLiteral("Label"));
    label->setStyleSheet(
        QStringLiteral("color: white; font-size: 15px; font-weight: 700; background: transparent;"));
    row->addWidget(label);
    row->addStretch(1);
    // A push button sizes itself by its own text, which is empty here, and not by a layout inside
    // it. Without this minimum a narrow column could cut the label; it is measured once the row is
    // complete.
    button->setMinimumWidth(row->sizeHint().width());
    return button;
}

QLabel *iconLabel(AppIcon icon, int size, const QColor &color)
{
    auto *label = new QLabel;
    label->setPixmap(AppIcons::pixmap(icon, size, color, label->devicePixelRatioF()));
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    return label;
}

} // namespace

UpdateSection::UpdateSection(UpdateCubit &cubit, bool dark, QWidget *parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_dark(dark)
    , m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("updateSection"));
    m_column->setContentsMargins(0, 0, 0, 0);
    connect(&m_cubit, &StateHolderBase::stateChanged, this, &UpdateSection::onStateChanged);
    connect(&m_cubit, &UpdateCubit::runningVersionChanged, this, &UpdateSection::render);
    render();
    // Started after the connections are made, so that runningVersionChanged is heard however soon
    // the version arrives.
    Async::start(m_cubit.loadRunningVersion());
}

// The bar's pointers are null until a downloading state has been drawn, so the first one rebuilds
// the section and the following ones only move the bar.
void UpdateSection::onStateChanged()
{
    // A download's every chunk moves the bar in place; the section is built anew only on a new state.
    const auto *downloading = std::get_if<UpdateDownloading>(&m_cubit.state());
    if (downloading && m_progressBar && m_progressText) {
        UpdateViewParts::setBarProgress(m_progressBar, downloading->progress);
        m_progressText->setText(percentText(downloading->progress));
        return;
    }
    render();
    const auto *available = std::get_if<UpdateAvailable>(&m_cubit.state());
    // A hidden section opens no dialog: the release is then offered by the drawn content alone.
    if (!available || !isVisible())
        return;
    // The dialog of an earlier release gives way to the new one.
    if (m_dialog) {
        // The dialog already open for this release stays as it is, so a second check that finds
        // the same release does not open another. This needs m_dialog to read as null once a
        // closed dialog has deleted itself.
        if (m_dialog->release() == available->info)
            return;
        // Deleted rather than closed, because the dialog of a mandatory release ignores close().
        m_dialog->deleteLater();
    }
    m_dialog = UpdatePromptDialog::show(this, m_cubit, available->info);
}

// Throws the whole content away and builds it anew. A change of the running version leads here
// too, even during a download; the new bar then starts from the progress in the state.
void UpdateSection::render()
{
    if (m_content) {
        // Hidden at once so that it takes no room beside its successor, and deleted later because
        // the click that led here may come from a button inside it.
        m_content->hide();
        m_content->deleteLater();
    }
    // Must come before the build, which sets both again during a download; done afterwards it
    // would wipe the new pointers, and done not at all it would leave the old bar in use until its
    // deletion.
    m_progressBar = nullptr;
    m_progressText = nullptr;
    m_content = _buildUpdateSection();
    m_column->addWidget(m_content);
}

// Builds a complete new content widget from the current state. The title, the version card and the
// check button are there in every state; the failure box, the install button and the progress part
// depend on it.
QWidget *UpdateSection::_buildUpdateSection()
{
    const AppStrings strings = AppStrings::of();
    const UpdateState &state = m_cubit.state();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    QLabel *title = textLabel(strings.pick(u"تحديث التطبيق", u"App Update"), 22, 700);
    title->setObjectName(QStringLiteral("updateSectionTitle"));
    column->addWidget(title);
    // The card shows its "available" badge whenever the state carries a release, not only in the
    // available state.
    column->addWidget(buildVersionCard(releaseOf(state) != nullptr));
    if (const auto *failure = std::get_if<UpdateFailure>(&state))
        column->addWidget(UpdateViewParts::failureBox(UpdateViewParts::failureText(*failure, strings)));
    column->addWidget(buildCheckButton(std::holds_alternative<UpdateChecking>(state)));

    if (const auto *ready = std::get_if<UpdateReadyToInstall>(&state)) {
        QPushButton *install = wideButton(QStringLiteral("updateInstallButton"), green,
            iconLabel(AppIcon::checkCircle, 20, Qt::white),
            strings.pick(u"تثبيت التحديث الآن", u"Install Update Now"));
        // Copied because `ready` points into the cubit's state, which the next state replaces,
        // while the click can come much later.
        const AppVersionInfo release = ready->info;
        const QString path = ready->filePath;
        connect(install, &QPushButton::clicked, this,
            [this, release, path] { Async::start(m_cubit.installUpdate(release, path)); });
        column->addWidget(install);
    }
    if (const auto *downloading = std::get_if<UpdateDownloading>(&state)) {
        column->addWidget(
            textLabel(strings.pick(u"جاري تنزيل التحديث...", u"Downloading update..."), 14, 400, grey));
        auto *bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("updateProgressBar"));
        bar->setTextVisible(false);
        bar->setFixedHeight(8);
        bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 4px; }"
                                          " QProgressBar::chunk { background: %2; border-radius: 4px; }")
                               .arg(QColor(m_dark ? 0xFF334155 : 0xFFE2E8F0).name(), blue.name()));
        UpdateViewParts::setBarProgress(bar, downloading->progress);
        // Stored together with the percentage label below, so that onStateChanged() can move both
        // without a rebuild.
        m_progressBar = bar;
        column->addWidget(bar);
        QLabel *percent = textLabel(percentText(downloading->progress), 14, 700, blue);
        percent->setObjectName(QStringLiteral("updateProgressText"));
        m_progressText = percent;
        column->addWidget(percent);
    }
    column->addStretch(1);
    return content;
}

QWidget *UpdateSection::buildVersionCard(bool offered)
{
    const AppStrings strings = AppStrings::of();
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("updateVersionCard"));
    card->setStyleSheet(
        QStringLiteral("#updateVersionCard { background: %1; border: 1px solid %2; border-radius: 14px; }")
            .arg(QColor(m_dark ? 0xFF1E293B : 0xFFF8FAFC).name(),
                QColor(m_dark ? 0xFF334155 : 0xFFE2E8F0).name()));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    QLabel *badge = iconLabel(AppIcon::checkCircle, 26, blue);
    // The radius of 24 in the style is half of this side, which makes the background a circle.
    badge->setFixedSize(48, 48);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: rgba(59, 130, 246, 36); border-radius: 24px;"));
    row->addWidget(badge);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(textLabel(strings.pick(u"الإصدار الحالي", u"Current Version"), 13, 400, grey));
    // Read anew at each build; when the version is loaded later, runningVersionChanged rebuilds
    // the card with it.
    QLabel *version = textLabel(QStringLiteral("v") + m_cubit.runningVersion(), 18, 700);
    version->setObjectName(QStringLiteral("updateCurrentVersion"));
    lines->addWidget(version);
    row->addLayout(lines, 1);
    if (offered) {
        auto *available = new QLabel(strings.pick(u"تحديث متاح!", u"Update available!"));
        available->setObjectName(QStringLiteral("updateAvailableBadge"));
        available->setStyleSheet(
            QStringLiteral("color: white; background: %1; border-radius: 10px; padding: 4px 12px;"
                           " font-size: 12px; font-weight: 700;")
                .arg(blue.name()));
        row->addWidget(available, 0, Qt::AlignVCenter);
    }
    return card;
}

// The mark is created without a parent; wideButton() puts it into the button's row, which makes
// the button its owner.
QWidget *UpdateSection::buildCheckButton(bool checking)
{
    const AppStrings strings = AppStrings::of();
    QWidget *mark = nullptr;
    if (checking) {
        auto *spinner = new CircularSpinner;
        spinner->setColor(Qt::white);
        spinner->setDiameter(18);
        spinner->setStrokeWidth(2.5);
        mark = spinner;
    } else {
        mark = iconLabel(AppIcon::search, 20, Qt::white);
    }
    QPushButton *button = wideButton(QStringLiteral("updateCheckButton"), blue, mark,
        checking ? strings.pick(u"جاري الفحص...", u"Checking...")
                 : strings.pick(u"فحص التحديثات", u"Check for Updates"));
    // Prevents a second check from here while one runs. Nothing enables this button again: the
    // state after checking builds a new one.
    button->setEnabled(!checking);
    connect(button, &QPushButton::clicked, this, [this] { Async::start(m_cubit.checkForUpdates()); });
    return button;
}
