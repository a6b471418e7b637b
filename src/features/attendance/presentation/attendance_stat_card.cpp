/*
 * Builds a small card for one figure and paints a coloured strip over its top edge. The labels are
 * laid out once in the constructor; the colour is kept because each repaint needs it. The value is
 * stored nowhere but in its label, which value() reads back.
 */
#include "features/attendance/presentation/attendance_stat_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/theme/style_role.h"

AttendanceStatCard::AttendanceStatCard(const Item &item, QWidget *parent)
    : QFrame(parent)
    , m_color(item.color)
    , m_value(new QLabel(item.value))
{
    StyleRole::set(this, StyleRole::card);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 12);
    column->setSpacing(8);
    auto *head = new QHBoxLayout;
    auto *label = new QLabel(item.label);
    label->setObjectName(QStringLiteral("statLabel"));
    StyleRole::set(label, StyleRole::mutedText);
    label->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 13px;"));
    head->addWidget(label, 1);
    auto *icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(item.icon, 18, item.color, devicePixelRatioF()));
    head->addWidget(icon);
    column->addLayout(head);
    m_value->setObjectName(QStringLiteral("statValue"));
    // The value reads in the theme's text colour; the card's tone is its edge and icon.
    m_value->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 24px;"));
    column->addWidget(m_value);
}

QString AttendanceStatCard::value() const
{
    return m_value->text();
}

void AttendanceStatCard::paintEvent(QPaintEvent *event)
{
    // The base class paints first, so the strip lies over the frame and not under it.
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Clipping to a rounded rectangle of radius 12 makes the ends of the 3px strip follow the
    // corners instead of sticking out square.
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 12, 12);
    painter.setClipPath(clip);
    painter.fillRect(QRect(0, 0, width(), 3), m_color);
}
