/*
 * Paints placeholder cards with one light band running across them. A timer calls tick(), which
 * turns the clock into a phase from 0 to 1 and asks for a repaint; each card then reads that
 * shared phase from its owner and draws its own part of the band.
 */
#include "features/subjects/presentation/subjects_shimmer.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/theme/theme_manager.h"
#include "core/widgets/screen_util.h"
#include "platform/clock.h"
#include "shared/widgets/max_extent_grid.h"

namespace {

// One blank card; the sweep's position comes from the placeholder.
class BlankCard final : public QWidget
{
public:
    explicit BlankCard(const SubjectsShimmer *owner)
        : m_owner(owner)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const bool dark = ThemeManager::instance().isDark();
        const QColor base = dark ? QColor(Qt::darkGray).darker(160) : QColor(Qt::lightGray).lighter(112);
        const QColor highlight = dark ? QColor(Qt::darkGray).darker(120) : QColor(Qt::white).darker(103);
        // The band runs over the whole row of cards, so it is placed in the parent's coordinates.
        const QWidget *row = parentWidget();
        const qreal span = row ? row->width() : width();
        // Subtracting x() turns the row position into this card's own. In a row 1000 wide the
        // centre goes from -300 to 1300 and the band reaches 300 to each side, so it is out of
        // sight at both ends and its restart does not show.
        const qreal centre = -span * 0.3 + m_owner->phase() * span * 1.6 - x();
        QLinearGradient sweep(centre - span * 0.3, 0, centre + span * 0.3, 0);
        sweep.setColorAt(0, base);
        sweep.setColorAt(0.5, highlight);
        sweep.setColorAt(1, base);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 16, 16);
        painter.fillPath(shape, sweep);
    }

private:
    const SubjectsShimmer *m_owner;
};

} // namespace

SubjectsShimmer::SubjectsShimmer(QWidget *parent)
    : QWidget(parent)
    , m_grid(new MaxExtentGrid(ScreenUtil::w(280), ScreenUtil::w(12), 1.1))
    , m_timer(new ClockTimer(this))
{
    setObjectName(QStringLiteral("subjectsShimmer"));
    QList<QWidget *> cards;
    for (int i = 0; i < cardCount; ++i)
        cards.append(new BlankCard(this));
    m_grid->setCards(cards);
    auto *column = new QVBoxLayout(this);
    const int margin = int(ScreenUtil::w(24));
    column->setContentsMargins(margin, margin, margin, margin);
    column->addWidget(m_grid);
    column->addStretch(1);
    connect(m_timer, &ClockTimer::timeout, this, &SubjectsShimmer::tick);
    m_timer->start(40, true);
    // Sets a phase from the clock at once, without waiting for the first timeout.
    tick();
}

void SubjectsShimmer::tick()
{
    const qint64 now = Clock::instance().now().toMSecsSinceEpoch();
    // The remainder makes the sweep repeat: 750 ms into a sweep of 1500 gives 0.5. Since it comes
    // from the time and not from counted ticks, a late tick does not slow the band.
    m_phase = qreal(now % sweepMs) / qreal(sweepMs);
    for (QWidget *card : m_grid->cards())
        card->update();
}
