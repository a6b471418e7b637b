#pragma once

#include <QWidget>

// The collection arc: a grey track of 270 degrees from the upper left, open on the left, and over
// it the collected share of it shaded from green #10B981 to #059669; strokes 12 wide with round
// ends.
class RevenueArc final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RevenueArc)
public:
    static constexpr double startDegrees = -135;
    static constexpr double sweepDegrees = 270;
    static constexpr double strokeWidth = 12;

    explicit RevenueArc(QWidget *parent = nullptr);

    // 0 to 1.
    double progress() const { return m_progress; }
    void setProgress(double progress);
    void setDark(bool isDark);

    // Actual against expected revenue, 0 to 1; 0 without an expected revenue.
    static double progressOf(double expectedRevenue, double actualRevenue);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_progress = 0;
    bool m_isDark = false;
};
