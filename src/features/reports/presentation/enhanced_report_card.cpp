#include "features/reports/presentation/enhanced_report_card.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "shared/widgets/elided_label.h"

namespace {

QString rgba(const QColor &color, int alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

} // namespace

EnhancedReportCard::EnhancedReportCard(Look look, QWidget *parent)
    : QFrame(parent)
    , m_look(std::move(look))
    , m_title(new ElidedLabel(QStringLiteral("reportCardTitle")))
    , m_description(new QLabel)
    , m_badge(new QLabel)
    , m_check(new QLabel)
{
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(120);
    m_title->setFullText(m_look.title);
    m_description->setObjectName(QStringLiteral("reportCardDescription"));
    m_description->setWordWrap(true);
    m_badge->setObjectName(QStringLiteral("reportCardBadge"));
    m_badge->setText(m_look.lastValue.value_or(QString()));
    m_badge->setVisible(m_look.lastValue.has_value());
    m_check->setPixmap(AppIcons::pixmap(AppIcon::checkCircle, 20, m_look.color, devicePixelRatioF()));
    m_check->setVisible(m_look.isSelected);

    auto *icon = new QLabel;
    icon->setPixmap(AppIcons::tinted(m_look.icon, 26, m_look.color, devicePixelRatioF()));
    auto *top = new QHBoxLayout;
    top->addWidget(icon);
    top->addStretch(1);
    top->addWidget(m_check);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(6);
    column->addLayout(top);
    column->addWidget(m_title);
    column->addWidget(m_description);
    column->addWidget(m_badge, 0, Qt::AlignLeading);
    column->addStretch(1);
    applyLook();
    elide();
}

QString EnhancedReportCard::badgeText() const
{
    return m_look.lastValue.value_or(QString());
}

void EnhancedReportCard::enterEvent(QEnterEvent *event)
{
    m_isHovered = true;
    applyLook();
    QFrame::enterEvent(event);
}

void EnhancedReportCard::leaveEvent(QEvent *event)
{
    m_isHovered = false;
    applyLook();
    QFrame::leaveEvent(event);
}

void EnhancedReportCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
    QFrame::mouseReleaseEvent(event);
}

void EnhancedReportCard::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    elide();
}

void EnhancedReportCard::elide()
{
    const int width = qMax(40, contentsRect().width() - 28);
    // Two lines at most: whatever does not fit in twice the width is cut.
    m_description->setText(m_description->fontMetrics().elidedText(m_look.description, Qt::ElideRight, width * 3 / 2));
}

void EnhancedReportCard::applyLook()
{
    const QColor &accent = m_look.color;
    const QColor surface = m_look.isDark ? QColor(0x1E, 0x29, 0x3B) : QColor(Qt::white);
    const QColor text = m_look.isDark ? QColor(0xF1, 0xF5, 0xF9) : QColor(0x1F, 0x29, 0x37);
    const QColor muted = m_look.isDark ? QColor(0x9C, 0xA3, 0xAF) : QColor(0x64, 0x74, 0x8B);
    const QString background = m_look.isSelected ? rgba(accent, 26) : surface.name();
    const QString border = m_look.isSelected ? QStringLiteral("3px solid ") + accent.name()
                         : m_isHovered      ? QStringLiteral("2px solid ") + rgba(accent, 128)
                                            : QStringLiteral("1px solid ") + rgba(muted, 60);
    setStyleSheet(QStringLiteral("EnhancedReportCard { background: %1; border: %2; border-radius: 14px; }"
                                 " QLabel { background: transparent; }"
                                 " QLabel#reportCardTitle { color: %3; font-weight: bold; font-size: 15px; }"
                                 " QLabel#reportCardDescription { color: %4; font-size: 12px; }"
                                 " QLabel#reportCardBadge { color: %5; background: %6; border-radius: 8px;"
                                 " padding: 2px 8px; font-weight: 600; font-size: 12px; }")
                      .arg(background, border, text.name(), muted.name(), accent.name(), rgba(accent, 30)));
    if (m_look.isSelected || m_isHovered) {
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(14);
        shadow->setOffset(0, 4);
        shadow->setColor(QColor(accent.red(), accent.green(), accent.blue(), 70));
        setGraphicsEffect(shadow);
    } else {
        setGraphicsEffect(nullptr);
    }
}
