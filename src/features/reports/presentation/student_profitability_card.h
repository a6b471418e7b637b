#pragma once

#include <QFrame>

#include "core/theme/app_icons.h"
#include "core/theme/tone_colors.h"
#include "features/reports/domain/student_profitability.h"

class QLabel;
class QProgressBar;

// One student's verdict: outlined and marked in the verdict's colour (a star, a thumb up, a
// warning, or an eye for "monitor" and anything unknown), paid against invoiced, the payment
// reliability as a bar and a figure, and the active courses. A missing figure counts as 0.
class StudentProfitabilityCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StudentProfitabilityCard)
public:
    static constexpr int barSteps = 10000;

    explicit StudentProfitabilityCard(const StudentProfitability &row, QWidget *parent = nullptr);

    Tone tone() const { return m_tone; }
    AppIcon icon() const { return m_icon; }

private:
    void applyTheme();

    Tone m_tone;
    AppIcon m_icon;
    QLabel *m_badge;
    QLabel *m_reliability;
    QProgressBar *m_bar;
};
