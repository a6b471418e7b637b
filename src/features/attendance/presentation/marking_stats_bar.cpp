/*
 * Draws the figures above the marking list from the attendance state it is handed. The constructor
 * builds the labels and the bar once and leaves their texts empty, and render then fills them, so
 * the widget keeps no figures of its own between calls. Colours, icon and texts are all set again
 * in render, which lets a call after a theme change repaint the card.
 */
#include "features/attendance/presentation/marking_stats_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"
#include "core/utils/form_utils.h"
#include "features/attendance/bloc/attendance_state.h"

namespace {

QLabel *countChip(const QString &name)
{
    auto *chip = new QLabel;
    chip->setObjectName(name);
    return chip;
}

// Colours come from the theme in force, so they are set on every render.
void paintTag(QLabel *label, Tone tone, bool bold = false)
{
    const ToneColors colors = ToneColors::of(tone);
    label->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 3px 10px;"
                                        " font-weight: %3;")
                             .arg(colors.tint.name(), colors.deep.name(),
                                 bold ? QStringLiteral("bold") : QStringLiteral("600")));
}

} // namespace

// The labels and the bar are created without a parent and are owned by this frame once the layouts
// take them, because the outer column is installed on it. The icon label is made in the body, and
// its pixmap waits for render, where the theme's colour and the screen's pixel ratio are read.
MarkingStatsBar::MarkingStatsBar(QWidget *parent)
    : QFrame(parent)
    , m_title(new QLabel)
    , m_rate(new QLabel)
    , m_progress(new QProgressBar)
    , m_present(countChip(QStringLiteral("presentCountChip")))
    , m_absent(countChip(QStringLiteral("absentCountChip")))
    , m_late(countChip(QStringLiteral("lateCountChip")))
    , m_remaining(countChip(QStringLiteral("remainingChip")))
{
    setObjectName(QStringLiteral("markingStatsBar"));
    StyleRole::set(this, StyleRole::card);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);

    auto *head = new QHBoxLayout;
    m_icon = new QLabel;
    head->addWidget(m_icon);
    m_title->setObjectName(QStringLiteral("statsTitle"));
    m_title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    head->addWidget(m_title, 1);
    m_rate->setObjectName(QStringLiteral("rateTag"));
    head->addWidget(m_rate);
    column->addLayout(head);

    m_progress->setObjectName(QStringLiteral("markedProgress"));
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(8);
    column->addWidget(m_progress);

    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    for (QLabel *chip : { m_present, m_absent, m_late, m_remaining })
        chips->addWidget(chip);
    chips->addStretch(1);
    column->addLayout(chips);
}

void MarkingStatsBar::render(const AttendanceState &state)
{
    m_icon->setPixmap(
        AppIcons::pixmap(AppIcon::analytics, 20, ToneColors::of(Tone::blue).strong, devicePixelRatioF()));
    paintTag(m_rate, Tone::blue, true);
    paintTag(m_present, Tone::green);
    paintTag(m_absent, Tone::red);
    paintTag(m_late, Tone::orange);
    paintTag(m_remaining, Tone::grey);
    const int total = int(state.students.size());
    const int marked = int(state.attendanceMap.size());
    m_title->setText(QStringLiteral("الإحصائيات الذكية (%1 / %2 طالب)").arg(marked).arg(total));
    // Multiplying by 100.0 keeps the division out of integers: 7 present of 9 gives 77.8, where
    // integer steps would already have lost the fraction. An empty group takes the literal "0" and
    // so avoids dividing by zero.
    const QString rate
        = total > 0 ? FormUtils::fixedHalfUp(state.presentCount() * 100.0 / total, 0) : QStringLiteral("0");
    m_rate->setText(QStringLiteral("نسبة الحضور: ") + rate + QStringLiteral("%"));

    // A range of 0 to 0 would turn the bar into Qt's busy indicator, so an empty group gets 0 to 1
    // with the value at 0. The value is capped at the total because QProgressBar ignores one
    // outside its range.
    m_progress->setRange(0, qMax(total, 1));
    m_progress->setValue(total > 0 ? qMin(marked, total) : 0);
    const bool complete = total > 0 && marked >= total;
    const QColor fill = complete ? ToneColors::of(Tone::green).strong : QColor(0x3B, 0x82, 0xF6);
    m_progress->setProperty("complete", complete);
    m_progress->setStyleSheet(
        QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 4px; }"
                       " QProgressBar::chunk { background: %2; border-radius: 4px; }")
            .arg(ToneColors::of(Tone::grey).tint.name(), fill.name()));

    m_present->setText(QStringLiteral("✅ الحضور: %1").arg(state.presentCount()));
    m_absent->setText(QStringLiteral("❌ الغياب: %1").arg(state.absentCount()));
    m_late->setText(QStringLiteral("⏳ تأخير: %1").arg(state.lateCount()));
    // With 20 students and 15 marks the chip says 5. At zero or below it is hidden.
    m_remaining->setText(QStringLiteral("❓ متبقي: %1").arg(total - marked));
    m_remaining->setVisible(total - marked > 0);
}
