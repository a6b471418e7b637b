#pragma once

#include <QColor>
#include <QDateTime>
#include <QFrame>
#include <QObject>
#include <QSizeF>
#include <QString>

#include "features/dashboard/domain/center_pulse.h"

class ClockTimer;
class PulseGaugeCanvas;
class QLabel;
class QPainter;
class QVBoxLayout;
class QVariantAnimation;

// The gauge: a track of 270 degrees from the lower left clockwise to the lower right, and over it
// the score's share of the track in the score's colour with a soft glow.
struct CenterPulsePainter
{
    // The animated score, 0 to 100.
    double progress = 0;
    QColor scoreColor;
    bool isDark = false;

    void paint(QPainter &painter, const QSizeF &size) const;
    // Only a new progress or theme is drawn; a new colour alone waits for the next of them.
    bool shouldRepaint(const CenterPulsePainter &old) const;
};

// The count-up of the gauge: a 1500 ms ease-out-cubic tween of the score. Its frames come from a
// timer on the program's clock, so a test moves it by moving the clock.
class CenterPulseWidgetState final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CenterPulseWidgetState)
public:
    static constexpr int durationMs = 1500;
    // About sixty frames a second; the last one falls on the end of the count.
    static constexpr int frameMs = 16;

    explicit CenterPulseWidgetState(QObject *parent = nullptr);
    ~CenterPulseWidgetState() override;

    // Counts from 0 to `score`, starting at once.
    void initState(int score);
    // The card got a new pulse in place: a different score counts from the old score (not from the
    // value shown) to the new one; an equal score leaves a running count alone.
    void didUpdateWidget(int oldScore, int newScore);

    double animatedScore() const;
    bool isRunning() const;

signals:
    // The animated score moved.
    void ticked();

private:
    void run(double from, double to);
    void onFrame();

    QVariantAnimation *m_animation;
    ClockTimer *m_frames;
    QDateTime m_startedAt;
};

// The centre's pulse card: its health score counting up on a gauge with its verdict, the backend's
// message for the centre and, for a centre still being set up, its four setup steps.
class CenterPulseWidget final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CenterPulseWidget)
public:
    // `pulse`: the dashboard summary's (the defaults before any summary).
    CenterPulseWidget(const CenterPulse &pulse, bool isDark, QWidget *parent = nullptr);

    // The card rebuilt in place with a new pulse or theme.
    void setData(const CenterPulse &pulse, bool isDark);

    // Green from 80; an established centre orange from 60, else red; a new one blue from 40,
    // else orange.
    static QColor _getScoreColor(double score, bool isNewCenter);
    // An established centre's verdict by the score; a new centre's by its setup status.
    static QString _getScoreLabel(int score, bool isNewCenter, const QString &status);

private:
    void build();
    void showFrame();
    QWidget *_buildChecklist(const CenterSetupChecklist &checklist) const;

    CenterPulse m_pulse;
    bool m_isDark;
    CenterPulseWidgetState *m_state;
    QLabel *m_title;
    PulseGaugeCanvas *m_gauge;
    QLabel *m_number;
    QLabel *m_label;
    QVBoxLayout *m_extras;
};
