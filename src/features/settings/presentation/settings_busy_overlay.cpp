/*
 * Dims its parent widget and accepts the mouse, wheel and key events that reach it while it is
 * visible. The constructor watches the parent through an event filter, so a resize there refits
 * the layer, and showEvent fits it again, lifts it and takes the focus. The owner drives it by
 * visibility alone.
 */
#include "features/settings/presentation/settings_busy_overlay.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "core/theme/style_role.h"
#include "shared/widgets/circular_spinner.h"

SettingsBusyOverlay::SettingsBusyOverlay(QWidget *screen)
    : QWidget(screen)
{
    setObjectName(QStringLiteral("settingsBusyOverlay"));
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    auto *card = new QFrame;
    StyleRole::set(card, StyleRole::card);
    auto *inside = new QVBoxLayout(card);
    inside->setContentsMargins(28, 24, 28, 24);
    inside->setSpacing(14);
    auto *spinner = new CircularSpinner;
    inside->addWidget(spinner, 0, Qt::AlignHCenter);
    auto *text = new QLabel(QStringLiteral("جاري المعالجة... يرجى الانتظار"));
    text->setObjectName(QStringLiteral("busyText"));
    inside->addWidget(text, 0, Qt::AlignHCenter);
    layout->addWidget(card, 0, Qt::AlignCenter);
    // The parent holds this layer in no layout, so the filter is how it learns of a new size.
    screen->installEventFilter(this);
    // An explicit hide keeps the layer hidden when the screen itself is shown.
    hide();
}

bool SettingsBusyOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void SettingsBusyOverlay::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setGeometry(parentWidget()->rect());
    // Children of the screen created after this layer would otherwise stack above it.
    raise();
    // Keys go here, not to the field or button that had the focus.
    setFocus();
}

void SettingsBusyOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 128));
}

void SettingsBusyOverlay::mousePressEvent(QMouseEvent *event)
{
    // An ignored mouse event would travel on to the parent widget; accepting it ends it here.
    event->accept();
}

void SettingsBusyOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void SettingsBusyOverlay::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}

void SettingsBusyOverlay::wheelEvent(QWheelEvent *event)
{
    event->accept();
}

void SettingsBusyOverlay::keyPressEvent(QKeyEvent *event)
{
    event->accept();
}
