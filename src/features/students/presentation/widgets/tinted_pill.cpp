#include "features/students/presentation/widgets/tinted_pill.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "core/theme/app_typography.h"
#include "core/theme/contrast.h"
#include "features/students/presentation/widgets/roster_style.h"
#include "shared/widgets/elided_label.h"

namespace {

constexpr int iconSize = 14;

} // namespace

TintedPill::TintedPill(const QString &objectName, QWidget *parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_text(new ElidedLabel(objectName + QStringLiteral("Text"), this))
{
    setObjectName(objectName);
    m_text->setFont(AppTypography::bodySmallStyle().withWeight(600).font());
    m_text->setAlignment(Qt::AlignCenter);
    // As wide as its text where there is room, down to "…" where there is not.
    m_text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_icon->setFixedSize(iconSize, iconSize);
    m_icon->hide();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 2, 8, 2);
    row->setSpacing(4);
    row->addWidget(m_icon);
    row->addWidget(m_text);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void TintedPill::setContent(const QString &text, const QColor &color, const QString &iconName)
{
    m_text->setFullText(text);
    m_color = color;
    applyTextShade();
    if (iconName != m_iconName || !iconName.isEmpty()) {
        m_iconName = iconName;
        m_icon->setVisible(!iconName.isEmpty());
        if (!iconName.isEmpty())
            m_icon->setPixmap(RosterStyle::iconPixmap(iconName, iconSize, color, devicePixelRatioF()));
    }
    update();
}

QString TintedPill::text() const
{
    return m_text->fullText();
}

// The pill's own colour can be too faint to read on its tint (light page) or too deep (dark page),
// so the text takes the nearest shade of it that reads well on what is behind it, again whenever
// the theme changes the page.
void TintedPill::applyTextShade()
{
    const QColor behind = Contrast::blend(palette().color(QPalette::Window), m_color, 0.14);
    QPalette textPalette = m_text->palette();
    textPalette.setColor(QPalette::WindowText, Contrast::readableShade(m_color, behind));
    m_text->setPalette(textPalette);
}

void TintedPill::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_color.isValid())
        applyTextShade();
}

void TintedPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(RosterStyle::tint(m_color, 0.14));
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
}
