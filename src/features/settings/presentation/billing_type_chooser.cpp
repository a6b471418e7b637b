/*
 * Lays out the chips and paints their surfaces and the one moving highlight behind them. select()
 * freezes what shows now as the starting point and restarts the animation; each tick goes through
 * showProgress(), which blends the chips' texts and asks for a repaint, and paintEvent() then
 * takes the highlight's place from highlightRect(). At rest the progress is 1.
 */
#include "features/settings/presentation/billing_type_chooser.h"

#include <QPainter>
#include <QPainterPath>

#include "features/settings/presentation/billing_type_chip.h"
#include "shared/widgets/flow_layout.h"

namespace {

const QColor accent(0xFF3B82F6);
constexpr qreal radius = 12;

QRectF between(const QRectF &from, const QRectF &to, qreal t)
{
    return { from.x() + (to.x() - from.x()) * t, from.y() + (to.y() - from.y()) * t,
        from.width() + (to.width() - from.width()) * t, from.height() + (to.height() - from.height()) * t };
}

} // namespace

BillingTypeChooser::BillingTypeChooser(bool dark, QWidget *parent)
    : QWidget(parent)
    , m_isDark(dark)
{
    setObjectName(QStringLiteral("billingTypeChips"));
    new FlowLayout(10, 10, this);
    m_movement.setDuration(highlightMs);
    m_movement.setStartValue(0.0);
    m_movement.setEndValue(1.0);
    m_movement.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_movement, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &value) { showProgress(value.toReal()); });
    connect(&m_movement, &QVariantAnimation::finished, this, [this] { showProgress(1); });
}

void BillingTypeChooser::addChip(BillingTypeChip *chip)
{
    m_chips.append(chip);
    layout()->addWidget(chip);
    // The first chip that arrives selected takes the highlight without a movement; later ones
    // start plain.
    if (chip->isSelected() && !m_selected) {
        m_selected = chip;
        chip->showHighlight(1);
    } else {
        chip->showHighlight(0);
    }
}

void BillingTypeChooser::select(BillingTypeChip *chip)
{
    if (chip == m_selected)
        return;
    // From what shows now, also when the last movement has not ended.
    m_from = highlightRect();
    for (const BillingTypeChip *each : std::as_const(m_chips))
        m_textFrom.insert(each, each->shownHighlight());
    m_selected = chip;
    for (BillingTypeChip *each : std::as_const(m_chips))
        each->setSelected(each == chip);
    // Stopping a movement midway does not emit finished, so the old one cannot jump to its end
    // here. Progress goes to 0 before the start, or a repaint in between would already show the
    // highlight at the new chip.
    m_movement.stop();
    showProgress(0);
    m_movement.start();
}

QRectF BillingTypeChooser::highlightRect() const
{
    if (!m_selected)
        return {};
    // The target is read from the chip at each call, so the highlight follows when the row wraps
    // anew. From x 0 to x 100 at progress 0.5 it stands at 50; choosing a chip at x 200 then
    // starts from 50.
    const QRectF target(m_selected->geometry());
    // Nothing showed before: the highlight appears where it belongs.
    if (m_progress >= 1 || m_from.isEmpty())
        return target;
    return between(m_from, target, m_progress);
}

void BillingTypeChooser::showProgress(qreal progress)
{
    m_progress = progress;
    for (BillingTypeChip *chip : std::as_const(m_chips)) {
        // A chip added since the last select() has no stored start and goes on from its present
        // look. From 0.4 to 1 at progress 0.5 gives 0.7.
        const qreal from = m_textFrom.value(chip, chip->shownHighlight());
        const qreal to = chip == m_selected ? 1 : 0;
        chip->showHighlight(from + (to - from) * progress);
    }
    update();
}

void BillingTypeChooser::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor plain(m_isDark ? 0xFF374151 : 0xFFF1F5F9);
    for (const BillingTypeChip *chip : std::as_const(m_chips)) {
        QPainterPath surface;
        surface.addRoundedRect(QRectF(chip->geometry()), radius, radius);
        painter.fillPath(surface, plain);
    }
    const QRectF highlight = highlightRect();
    if (highlight.isEmpty())
        return;
    QColor tint = accent;
    tint.setAlphaF(0.15f);
    QPainterPath shape;
    // A pen of 2 paints 1 to each side of its path, so the inset of 1 keeps the border's outer
    // edge on the chip's edge.
    shape.addRoundedRect(highlight.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    painter.fillPath(shape, tint);
    painter.strokePath(shape, QPen(accent, 2));
}
