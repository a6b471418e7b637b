/*
 * Animates a list of cards into place by time. CardEntrance turns the elapsed part of the run into
 * a value per card and hands it to that card's EntranceSlot, which maps it to an opacity and a
 * vertical offset. The last step settles the slots, stops the timer and forgets them.
 */
#include "features/groups/presentation/groups_management/card_entrance.h"

#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsOpacityEffect>

#include <algorithm>

#include "platform/clock.h"

EntranceSlot::EntranceSlot(QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_content(content)
{
    m_content->setParent(this);
    setSizePolicy(m_content->sizePolicy());
}

// The curve passes 1 before it ends, so the opacity is clamped while m_value keeps the raw number
// for the offset.
void EntranceSlot::setValue(double value)
{
    m_value = value;
    if (!m_opacity) {
        m_opacity = new QGraphicsOpacityEffect(m_content);
        m_content->setGraphicsEffect(m_opacity);
    }
    m_opacity->setOpacity(std::clamp(value, 0.0, 1.0));
    place();
}

void EntranceSlot::settle()
{
    m_value = 1;
    if (m_opacity) {
        // Deletes the effect.
        m_content->setGraphicsEffect(nullptr);
        m_opacity = nullptr;
    }
    place();
}

QSize EntranceSlot::sizeHint() const
{
    return m_content->sizeHint();
}

QSize EntranceSlot::minimumSizeHint() const
{
    return m_content->minimumSizeHint();
}

bool EntranceSlot::hasHeightForWidth() const
{
    return m_content->hasHeightForWidth();
}

int EntranceSlot::heightForWidth(int width) const
{
    return m_content->heightForWidth(width);
}

bool EntranceSlot::event(QEvent *event)
{
    // The card asks for another size: the list lays the slot out again.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place();
    }
    return QWidget::event(event);
}

void EntranceSlot::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void EntranceSlot::place()
{
    // Value 0 puts the card 30 pixels low, 0.5 puts it 15 low, and 1.1 lifts it 3 above its place.
    const int offset = int((1 - m_value) * CardEntrance::riseDistance);
    m_content->setGeometry(0, offset, width(), height());
}

CardEntrance::Interval CardEntrance::intervalOf(int index)
{
    // Card 2 runs from 0.2 to 0.5. Card 8 starts at 0.8 and is cut off at 1, so it has a fifth of
    // the run instead of 0.3.
    return { std::min(0.1 * index, 1.0), std::min(0.1 * index + 0.3, 1.0) };
}

double CardEntrance::valueAt(int index, double progress)
{
    // For card 2 at progress 0.35 the local progress is (0.35 - 0.2) / 0.3 = 0.5. An empty part is
    // handled apart, as it would divide by zero.
    const Interval part = intervalOf(index);
    double local = 0;
    if (part.end <= part.begin)
        local = progress >= 1 ? 1 : 0;
    else
        local = std::clamp((progress - part.begin) / (part.end - part.begin), 0.0, 1.0);
    return QEasingCurve(QEasingCurve::OutBack).valueForProgress(local);
}

CardEntrance::CardEntrance(QObject *parent)
    : QObject(parent)
    , m_timer(new ClockTimer(this))
{
    connect(m_timer, &ClockTimer::timeout, this, &CardEntrance::step);
}

void CardEntrance::restart(const QList<EntranceSlot *> &cards)
{
    m_cards.clear();
    for (EntranceSlot *card : cards)
        m_cards.append(card);
    m_startedAt = Clock::instance().now();
    // Puts the cards at their starting values at once, so they are not seen in place before the
    // first tick.
    step();
    m_timer->start(frameMs, true);
}

bool CardEntrance::isRunning() const
{
    return m_timer->isActive();
}

void CardEntrance::step()
{
    // Progress comes from the clock and not from counted ticks, so a late tick skips ahead and the
    // run still lasts 300 ms.
    const double progress
        = std::clamp(double(m_startedAt.msecsTo(Clock::instance().now())) / durationMs, 0.0, 1.0);
    for (int i = 0; i < m_cards.size(); ++i) {
        if (EntranceSlot *card = m_cards[i]) {
            if (progress >= 1)
                card->settle();
            else
                card->setValue(valueAt(i, progress));
        }
    }
    if (progress >= 1) {
        m_timer->stop();
        m_cards.clear();
    }
}
