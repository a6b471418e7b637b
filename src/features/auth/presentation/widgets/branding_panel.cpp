#include "features/auth/presentation/widgets/branding_panel.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include "core/theme/app_fonts.h"

BrandingPanel::BrandingPanel(QWidget *parent)
    : QWidget(parent)
    , m_content(new QVBoxLayout)
{
    setObjectName(QStringLiteral("brandingPanel"));
    m_content->setSpacing(16);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(48, 48, 48, 48);
    outer->addStretch(1);
    outer->addLayout(m_content);
    outer->addStretch(1);
}

QWidget *BrandingPanel::text(const QString &text, int pixelSize, int weight, qreal opacity)
{
    auto *label = new QLabel(text);
    QFont font(AppFonts::cairo);
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QColor colour(Qt::white);
    colour.setAlphaF(opacity);
    label->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb)));
    return label;
}

void BrandingPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    QLinearGradient gradient(area.topLeft(), area.bottomRight());
    gradient.setColorAt(0, QColor(0x3B82F6));
    gradient.setColorAt(1, QColor(0x1E40AF));
    painter.fillRect(area, gradient);

    // The panel clips the circles, so only the parts inside its corners show.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 20));
    painter.drawEllipse(QPointF(area.right() - 20, area.top() + 40), 160, 160);
    painter.setBrush(QColor(255, 255, 255, 13));
    painter.drawEllipse(QPointF(area.left() + 30, area.bottom() - 30), 120, 120);
}
