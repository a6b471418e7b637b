#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class ClockTimer;
class QGraphicsOpacityEffect;

// Holds one card and lets it rise into its place: the card fades in while it moves up from a
// little below the slot. The slot takes the card's size, so the list never jumps.
class EntranceSlot final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EntranceSlot)
public:
    explicit EntranceSlot(QWidget *content, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    // 0 hidden and lowered, 1 in place; values past 1 overshoot a little upwards.
    void setValue(double value);
    // In place, without any effect left on the card.
    void settle();
    double value() const { return m_value; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QWidget *m_content;
    QGraphicsOpacityEffect *m_opacity = nullptr;
    double m_value = 1;
};

// The staggered entrance of a list of cards on the program's clock: card i comes in over its own
// part of the run, later cards a little after earlier ones, with an ease-out that overshoots
// slightly. Restarted after every load.
class CardEntrance final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CardEntrance)
public:
    static constexpr qint64 durationMs = 300;
    static constexpr double riseDistance = 30;
    static constexpr qint64 frameMs = 16;

    struct Interval
    {
        double begin = 0;
        double end = 1;
    };

    // The part of the run, as fractions of it, over which card `index` (from 0) comes in:
    // min(0.1 i, 1) to min(0.1 i + 0.3, 1). From the eleventh card on the part is empty and the
    // card appears at the end.
    static Interval intervalOf(int index);
    // Card `index`'s value at `progress` (0 to 1) of the run, curved.
    static double valueAt(int index, double progress);

    explicit CardEntrance(QObject *parent = nullptr);

    void restart(const QList<EntranceSlot *> &cards);
    bool isRunning() const;

private:
    void step();

    ClockTimer *m_timer;
    QDateTime m_startedAt;
    QList<QPointer<EntranceSlot>> m_cards;
};
