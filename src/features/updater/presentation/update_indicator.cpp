/*
 * Turns the update cubit's state into a mark, a text and colours on a button, and hides the button
 * when the state has nothing to show. follow() runs once at construction and then on stateChanged;
 * it redraws through render() and, for a rollback, sets a flag that tellRollbackWhenShown() clears
 * once the message is out. That method runs again when the badge or the outermost widget around it
 * gets a new parent, or when that widget shows, so the message waits for a visible window. A click
 * opens the dialog for the release the state carries.
 */
#include "features/updater/presentation/update_indicator.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <cmath>

#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"
#include "core/theme/color_alpha.h"
#include "features/updater/bloc/update_cubit.h"
#include "features/updater/presentation/update_prompt_dialog.h"
#include "features/updater/presentation/update_view_parts.h"
#include "shared/widgets/circular_spinner.h"
#include "shared/widgets/snack_bar.h"

using namespace UpdateViewParts;

namespace {

constexpr int ringSide = 14;

// The share of a download as an arc that fills clockwise.
class ProgressRing final : public QWidget
{
public:
    explicit ProgressRing(double share)
        : m_share(share)
    {
        setFixedSize(ringSide, ringSide);
    }
    void setShare(double share)
    {
        m_share = share;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen is 2 wide and reaches 1 to each side of the line, so the inset of 1.5 keeps the
        // stroke inside the widget: a side of 14 leaves a box of 11.
        const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        QColor track = sky;
        track.setAlphaF(0.2);
        painter.setPen(QPen(track, 2));
        painter.drawEllipse(box);
        painter.setPen(QPen(sky, 2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree from three o'clock, counter-clockwise: 90 * 16
        // starts at the top and the minus sign turns it clockwise. A share of 0.25 gives -1440, a
        // quarter turn; shares outside 0 to 1 are clamped.
        painter.drawArc(box, 90 * 16, -int(std::lround(std::clamp(m_share, 0.0, 1.0) * 360 * 16)));
    }

private:
    double m_share;
};

} // namespace

UpdateIndicator::UpdateIndicator(UpdateCubit &cubit, QWidget *parent)
    : QPushButton(parent)
    , m_cubit(cubit)
    , m_row(new QHBoxLayout(this))
    , m_label(new QLabel)
{
    setObjectName(QStringLiteral("updateIndicator"));
    setCursor(Qt::PointingHandCursor);
    m_row->setContentsMargins(10, 5, 10, 5);
    m_row->setSpacing(6);
    m_label->setObjectName(QStringLiteral("updateIndicatorLabel"));
    m_row->addWidget(m_label);
    connect(&m_cubit, &StateHolderBase::stateChanged, this, &UpdateIndicator::follow);
    connect(this, &QPushButton::clicked, this, &UpdateIndicator::openDialog);
    // The signal reports changes only, so the state the cubit already holds is drawn here.
    follow();
}

void UpdateIndicator::follow()
{
    render();
    if (std::holds_alternative<UpdateRollbackDetected>(m_cubit.state())) {
        m_rollbackToTell = true;
        tellRollbackWhenShown();
    }
}

QString UpdateIndicator::label() const
{
    return isHidden() ? QString() : m_label->text();
}

QSize UpdateIndicator::sizeHint() const
{
    // The button's own text is empty, so the inherited hint would not count the mark and the
    // label; the row's hint does. Hidden, it asks for no room.
    return isHidden() ? QSize(0, 0) : m_row->sizeHint();
}

QSize UpdateIndicator::minimumSizeHint() const
{
    return isHidden() ? QSize(0, 0) : m_row->minimumSize();
}

bool UpdateIndicator::event(QEvent *event)
{
    const bool handled = QPushButton::event(event);
    // Without a parent the badge is its own window and has nowhere to show the message, so only a
    // real parent leads to another try.
    if (event->type() == QEvent::ParentChange && parentWidget()) {
        render();
        tellRollbackWhenShown();
    }
    return handled;
}

bool UpdateIndicator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedTop && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange))
        tellRollbackWhenShown();
    return QPushButton::eventFilter(watched, event);
}

void UpdateIndicator::tellRollbackWhenShown()
{
    // Starts by dropping the earlier watch, so at most one widget carries the filter, even when
    // the outermost widget has changed since the last call.
    if (m_watchedTop)
        m_watchedTop->removeEventFilter(this);
    m_watchedTop = nullptr;
    if (!m_rollbackToTell)
        return;
    QWidget *top = window();
    if (top != this && top->isVisible()) {
        // Cleared before the message goes out, so later show events do not repeat it.
        m_rollbackToTell = false;
        SnackBar::show(this, AppStrings::of().updateRolledBack(), SnackBarKind::failure);
        return;
    }
    // No widget to watch yet: event() tries again when the badge gets a parent.
    if (top == this)
        return;
    m_watchedTop = top;
    top->installEventFilter(this);
}

void UpdateIndicator::render()
{
    const UpdateState &state = m_cubit.state();
    QColor tone;
    QString text;
    QWidget *mark = nullptr;
    const auto icon = [this](AppIcon shape, const QColor &color) {
        auto *label = new QLabel;
        label->setPixmap(AppIcons::pixmap(shape, 16, color, devicePixelRatioF()));
        return label;
    };
    const auto *downloading = std::get_if<UpdateDownloading>(&state);
    const auto downloadText = [](double progress) {
        return QStringLiteral("جاري تحميل التحديث (")
            + QString::number(progress < 0 ? 0 : std::lround(progress * 100)) + QStringLiteral("%)");
    };
    // A download's every chunk moves the ring in place once it shows a share.
    if (auto *ring = dynamic_cast<ProgressRing *>(m_mark); ring && downloading && downloading->progress > 0) {
        // Reached only while a ring is the mark, so colour and style already fit a download and
        // just the share and texts change. If the progress falls back to 0, the code below swaps
        // the ring for a spinner.
        ring->setShare(downloading->progress);
        m_label->setText(downloadText(downloading->progress));
        setAccessibleName(m_label->text());
        return;
    }
    if (const auto *available = std::get_if<UpdateAvailable>(&state)) {
        tone = available->info.isMandatory ? red : blue;
        text = QStringLiteral("تحديث جديد v") + available->info.version;
        mark = icon(AppIcon::refresh, tone);
    } else if (downloading) {
        tone = sky;
        const double progress = downloading->progress;
        text = downloadText(progress);
        if (progress > 0) {
            mark = new ProgressRing(progress);
        } else {
            auto *spinner = new CircularSpinner;
            spinner->setColor(sky);
            spinner->setDiameter(ringSide);
            spinner->setStrokeWidth(2);
            mark = spinner;
        }
    } else if (std::holds_alternative<UpdateReadyToInstall>(state)) {
        tone = green;
        text = QStringLiteral("اكتمل التنزيل! اضغط للتثبيت");
        mark = icon(AppIcon::checkCircle, tone);
    }
    // The old mark leaves the row at once but is deleted later, from the event loop; the pointer
    // is cleared so that the hidden case below keeps no stale mark.
    if (m_mark) {
        m_row->removeWidget(m_mark);
        m_mark->deleteLater();
        m_mark = nullptr;
    }
    // An invalid tone means that no case above matched, and then `mark` is null too; the lines
    // after this block rely on both being set.
    if (!tone.isValid()) {
        hide();
        // The size hints depend on isHidden(), so the surrounding layout has to ask for them again
        // after the change.
        updateGeometry();
        return;
    }
    m_mark = mark;
    m_mark->setObjectName(QStringLiteral("updateIndicatorMark"));
    m_row->insertWidget(0, m_mark);
    m_label->setText(text);
    // Its face is a label: a reader announces what it shows.
    setAccessibleName(text);
    m_label->setStyleSheet(
        QStringLiteral("color: %1; font-size: 12px; font-weight: 700; background: transparent;")
            .arg(tone.name()));
    // 30 of 255: the fill the badge has always had (12%, rounded down).
    setStyleSheet(
        QStringLiteral("#updateIndicator { background: %1; border: 1.2px solid %2; border-radius: 10px; }")
            .arg(ColorAlpha::hexArgb(tone, 30 / 255.0), ColorAlpha::hexArgb(tone, 0.4)));
    show();
    updateGeometry();
}

void UpdateIndicator::openDialog()
{
    // A state without a release gives null, and the click then does nothing.
    if (const AppVersionInfo *release = releaseOf(m_cubit.state()))
        UpdatePromptDialog::show(this, m_cubit, *release);
}
