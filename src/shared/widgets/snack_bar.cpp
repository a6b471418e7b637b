/*
 * Shows a passing message over a window and removes it by itself. show() clears the bar already
 * there, then builds one as a direct child of the window; the constructor starts the timer and
 * positions the bar. From then on the bar watches its window through an event filter, following
 * its size and staying on top of new children. Timeout, replacement and a tap on the action all
 * end in dismiss(), after which pointers to the bar must no longer be used.
 */
#include "shared/widgets/snack_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "platform/clock.h"

namespace {

constexpr int kMargin = 16;
constexpr int kMaxWidth = 560;

const char *toneOf(SnackBarKind kind)
{
    switch (kind) {
    case SnackBarKind::success:
        return "success";
    case SnackBarKind::failure:
        return "failure";
    case SnackBarKind::warning:
        return "warning";
    case SnackBarKind::info:
        break;
    }
    return "info";
}

} // namespace

SnackBar *SnackBar::show(QWidget *context, const QString &message, SnackBarKind kind, qint64 durationMs)
{
    QWidget *window = context->window();
    if (SnackBar *shown = current(window))
        shown->dismiss();
    auto *bar = new SnackBar(window, message, kind, durationMs);
    // The static show() hides the inherited one, so the base class has to be named.
    bar->QFrame::show();
    bar->raise();
    return bar;
}

SnackBar *SnackBar::current(const QWidget *context)
{
    const QWidget *window = context->window();
    // A dismissed bar can remain a child until its deferred deletion; skipping hidden ones keeps
    // it from being taken for the current message.
    for (SnackBar *bar : window->findChildren<SnackBar *>(Qt::FindDirectChildrenOnly)) {
        if (!bar->isHidden())
            return bar;
    }
    return nullptr;
}

QColor SnackBar::background(SnackBarKind kind)
{
    const RoleColors &roles = ThemeManager::instance().theme().roles;
    switch (kind) {
    case SnackBarKind::success:
        return roles.success;
    case SnackBarKind::failure:
        return roles.failure;
    case SnackBarKind::warning:
        return roles.warning;
    case SnackBarKind::info:
        break;
    }
    return roles.notice;
}

SnackBar::SnackBar(QWidget *window, const QString &message, SnackBarKind kind, qint64 durationMs)
    : QFrame(window)
    , m_kind(kind)
    , m_label(new QLabel(message))
    , m_timer(new ClockTimer(this))
{
    setObjectName(QStringLiteral("snackBar"));
    StyleRole::set(this, StyleRole::snackBar);
    StyleRole::setState(this, "tone", QString::fromLatin1(toneOf(kind)));
    m_label->setObjectName(QStringLiteral("snackBarText"));
    m_label->setWordWrap(true);
    m_label->setFont(AppTypography::bodyMediumStyle().font());
    m_label->setAlignment(Qt::AlignVCenter | Qt::AlignLeading);
    // The inner spacing is the layout's, so the bar's height always holds it and the text.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(paddingX, paddingY, paddingX, paddingY);
    row->addWidget(m_label);

    window->installEventFilter(this);
    connect(m_timer, &ClockTimer::timeout, this, &SnackBar::dismiss);
    m_timer->start(durationMs, false);
    place();
}

QString SnackBar::text() const
{
    return m_label->text();
}

void SnackBar::setAction(const QString &label, std::function<void()> onTap)
{
    auto *action = new QPushButton(label, this);
    action->setObjectName(QStringLiteral("snackBarAction"));
    action->setCursor(Qt::PointingHandCursor);
    action->setFlat(true);
    action->setStyleSheet(
        QStringLiteral("QPushButton { color: #FACC15; background: transparent; border: none; "
                       "font-weight: bold; padding: 0 8px; }"));
    // Dismissing first lets onTap show a new message without meeting this one. The deletion is
    // deferred, so the captured function outlives its own call. It must not be empty, since
    // calling an empty std::function throws.
    connect(action, &QPushButton::clicked, this, [this, onTap = std::move(onTap)] {
        dismiss();
        onTap();
    });
    layout()->addWidget(action);
    // The bar is already on screen: a child added now stays hidden unless shown.
    action->show();
    place();
}

bool SnackBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        place();
    if (watched == parent() && event->type() == QEvent::ChildAdded)
        raise();
    return QFrame::eventFilter(watched, event);
}

void SnackBar::place()
{
    // Measured once the style sheet has had its say on the fonts and frame, from the laid-out
    // label: the text as it wraps at this width, plus the inner spacing.
    ensurePolished();
    const QWidget *window = parentWidget();
    // A 1000 px wide window gives min(560, 968) = 560 and x = 220; a 400 px one gives 368 and x =
    // 16.
    const int width = qMin(kMaxWidth, window->width() - 2 * kMargin);
    const int height = layout()->totalHeightForWidth(width);
    setGeometry((window->width() - width) / 2, window->height() - kMargin - height, width, height);
}

void SnackBar::dismiss()
{
    // May run inside a signal of the bar's own timer or button, so the object is only scheduled
    // for deletion. Hiding it at once makes current() ignore it.
    m_timer->stop();
    hide();
    deleteLater();
}
