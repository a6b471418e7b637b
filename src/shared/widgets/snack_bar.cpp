#include "shared/widgets/snack_bar.h"

#include <QEvent>

#include "core/theme/app_typography.h"
#include "platform/clock.h"

namespace {

constexpr int kMargin = 16;
constexpr int kMaxWidth = 560;

} // namespace

SnackBar *SnackBar::show(QWidget *context, const QString &message, SnackBarKind kind, qint64 durationMs)
{
    QWidget *window = context->window();
    if (SnackBar *shown = current(window))
        shown->dismiss();
    auto *bar = new SnackBar(window, message, kind, durationMs);
    bar->QLabel::show();
    bar->raise();
    return bar;
}

SnackBar *SnackBar::current(const QWidget *context)
{
    const QWidget *window = context->window();
    for (SnackBar *bar : window->findChildren<SnackBar *>(Qt::FindDirectChildrenOnly)) {
        if (!bar->isHidden())
            return bar;
    }
    return nullptr;
}

QColor SnackBar::background(SnackBarKind kind)
{
    switch (kind) {
    case SnackBarKind::success:
        return QColor(0x16A34A);
    case SnackBarKind::failure:
        return QColor(0xDC2626);
    case SnackBarKind::warning:
        return QColor(0xEA580C);
    case SnackBarKind::info:
        break;
    }
    return QColor(0x323232);
}

SnackBar::SnackBar(QWidget *window, const QString &message, SnackBarKind kind, qint64 durationMs)
    : QLabel(message, window)
    , m_kind(kind)
    , m_timer(new ClockTimer(this))
{
    setObjectName(QStringLiteral("snackBar"));
    setWordWrap(true);
    setFont(AppTypography::bodyMediumStyle().font());
    setAlignment(Qt::AlignVCenter | Qt::AlignLeading);
    setStyleSheet(QStringLiteral("QLabel#snackBar { background: %1; color: white; border-radius: 6px;"
                                 " padding: 14px 16px; }")
                      .arg(background(kind).name()));
    window->installEventFilter(this);
    connect(m_timer, &ClockTimer::timeout, this, &SnackBar::dismiss);
    m_timer->start(durationMs, false);
    place();
}

bool SnackBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        place();
    if (watched == parent() && event->type() == QEvent::ChildAdded)
        raise();
    return QLabel::eventFilter(watched, event);
}

void SnackBar::place()
{
    const QWidget *window = parentWidget();
    const int width = qMin(kMaxWidth, window->width() - 2 * kMargin);
    const int height = heightForWidth(width);
    setGeometry((window->width() - width) / 2, window->height() - kMargin - height, width, height);
}

void SnackBar::dismiss()
{
    m_timer->stop();
    hide();
    deleteLater();
}
