/*
 * Paints a diagonal two-colour gradient with two faint circles behind a vertically centred column.
 * The constructor leaves the column empty, and a screen fills it through content(). Labels from
 * text() are made without a parent and are taken over by the layout they are added to. The
 * gradient and the circles read the theme's colours anew on each paint.
 */
#include "features/auth/presentation/widgets/branding_panel.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include "core/fonts/app_fonts.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"

BrandingPanel::BrandingPanel(QWidget *parent)
    : QWidget(parent)
    , m_content(new QVBoxLayout)
{
    setObjectName(QStringLiteral("brandingPanel"));
    m_content->setSpacing(16);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(48, 48, 48, 48);
    // Equal stretches above and below share the spare height, which keeps the content in the
    // middle.
    outer->addStretch(1);
    outer->addLayout(m_content);
    outer->addStretch(1);
}

QWidget *BrandingPanel::text(const QString &text, int pixelSize, int weight, bool isSoft)
{
    auto *label = new QLabel(text);
    QFont font(AppFonts::cairo);
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    StyleRole::set(label, isSoft ? StyleRole::onColorSoftText : StyleRole::onColorText);
    return label;
}

void BrandingPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    QLinearGradient gradient(area.topLeft(), area.bottomRight());
    const RoleColors &roles = ThemeManager::instance().theme().roles;
    gradient.setColorAt(0, roles.brandStart);
    gradient.setColorAt(1, roles.brandEnd);
    painter.fillRect(area, gradient);

    // The panel clips the circles, so only the parts inside its corners show.
    painter.setPen(Qt::NoPen);
    QColor glow = roles.onFilled;
    glow.setAlpha(20);
    painter.setBrush(glow);
    // Centred 20 px inside the right edge with a radius of 160, this circle runs 140 px past that
    // edge and 120 px above the top.
    painter.drawEllipse(QPointF(area.right() - 20, area.top() + 40), 160, 160);
    glow.setAlpha(13);
    painter.setBrush(glow);
    painter.drawEllipse(QPointF(area.left() + 30, area.bottom() - 30), 120, 120);
}
