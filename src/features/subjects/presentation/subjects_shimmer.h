#pragma once

#include <QWidget>

class ClockTimer;
class MaxExtentGrid;

// The subjects page while its first list loads: six blank rounded cards under a light band that
// sweeps across them on the program's clock, in grey tones of the current theme.
class SubjectsShimmer final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SubjectsShimmer)
public:
    static constexpr int cardCount = 6;
    static constexpr qint64 sweepMs = 1500;

    explicit SubjectsShimmer(QWidget *parent = nullptr);

    // Where the sweep is, 0 to 1.
    qreal phase() const { return m_phase; }

private:
    void tick();

    MaxExtentGrid *m_grid;
    ClockTimer *m_timer;
    qreal m_phase = 0;
};
