/*
 * Builds an icon and a text label once, side by side, and lets setLook() replace their contents
 * and colours together; until its first call the chip has no picture, text or fill.
 */
#include "features/dashboard/presentation/dashboard_chip.h"

#include <QHBoxLayout>
#include <QLabel>

#include "core/widgets/screen_util.h"

DashboardChip::DashboardChip(const QString &objectName, QWidget *parent)
    : QFrame(parent)
    , m_icon(new QLabel)
    , m_text(new QLabel)
{
    setObjectName(objectName);
    m_text->setObjectName(objectName + QStringLiteral("Text"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 5, 12, 5);
    row->setSpacing(6);
    row->addWidget(m_icon);
    row->addWidget(m_text);
}

void DashboardChip::setLook(AppIcon icon, const QString &text, const QColor &foreground, const QColor &fill)
{
    const int side = qRound(ScreenUtil::sp(16));
    m_icon->setPixmap(AppIcons::pixmap(icon, side, foreground, devicePixelRatioF()));
    m_text->setText(text);
    // QLabel is itself a QFrame, so the frame rule is tied to the chip's object name; without it
    // both labels would match that selector too.
    setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 14px; } QLabel { color: %3; "
                                 "font-weight: 600; background: transparent; }")
                      .arg(objectName(), fill.name(QColor::HexArgb), foreground.name()));
}

QString DashboardChip::text() const
{
    return m_text->text();
}
