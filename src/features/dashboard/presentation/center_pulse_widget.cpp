/*
 * Draws the pulse card and counts its score up on a round gauge. Data enters through the
 * constructor or setData(): build() lays out what depends on the pulse and theme, while the state
 * object runs the count and emits ticked, on which showFrame() reads the animated value and
 * refreshes number, verdict and gauge. The gauge canvas keeps a painter value and repaints when
 * that value reports a visible change. The pulse must be stored before a count starts, because
 * starting one emits ticked at once.
 */
#include "features/dashboard/presentation/center_pulse_widget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

#include "core/fonts/app_fonts.h"
#include "core/theme/app_icons.h"
#include "core/theme/contrast.h"
#include "core/widgets/screen_util.h"
#include "features/dashboard/presentation/dashboard_palette.h"
#include "platform/clock.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/layout_clearing.h"

// The square the gauge is drawn in; it repaints only when its painter says so.
class PulseGaugeCanvas final : public QWidget
{
public:
    using QWidget::QWidget;

    void setPainter(const CenterPulsePainter &painter)
    {
        // Compared before the stored painter is overwritten, or the two would be equal. The new
        // one is kept even without a repaint, so a changed colour shows at the next paint.
        const bool repaint = painter.shouldRepaint(m_painter);
        m_painter = painter;
        if (repaint)
            update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_painter.paint(painter, size());
    }

private:
    CenterPulsePainter m_painter;
};

namespace {

// Angles as QPainter counts them: sixteenths of a degree, counter-clockwise from three o'clock.
constexpr int trackStart = 225 * 16;
// Negative, so the arc runs clockwise: from 225 degrees over the top to -45, leaving a 90 degree
// gap at the bottom.
constexpr int trackSpan = -270 * 16;

const QColor greenAccent(0x69F0AE);
const QColor blueAccent(0x448AFF);
const QColor orangeAccent(0xFFAB40);
const QColor redAccent(0xFF5252);

struct ChecklistStep
{
    QString objectName;
    QString label;
    AppIcon icon;
    bool CenterSetupChecklist::*done;
};

} // namespace

void CenterPulsePainter::paint(QPainter &painter, const QSizeF &size) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(size.width() / 2, size.height() / 2);
    // The inset leaves room for half the pen: at side 160 the radius is 70 and the widest glow pen
    // is 16, so the paint reaches 78 of the 80 available.
    const qreal radius = std::min(size.width(), size.height()) / 2 - 10;
    const QRectF arc(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // 12 wide on the gauge's 160 design units, whatever size the gauge is drawn at.
    const qreal stroke = 12 * std::min(size.width(), size.height()) / 160;

    painter.setPen(QPen(isDark ? QColor(0x424242) : QColor(0xEEEEEE), stroke, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(arc, trackStart, trackSpan);

    // A score outside 0 to 100 fills none or all of the track. For 50 the span is half of -4320,
    // so -2160, or 135 degrees clockwise.
    const int span = qRound(std::clamp(progress / 100, 0.0, 1.0) * trackSpan);
    // At zero nothing is drawn, as the round caps could leave a dot at the start of the track.
    if (span != 0) {
        // A soft glow: the arc drawn wider and fainter beneath itself.
        for (const auto &[extra, opacity] : { std::pair { 4.0, 0.18 }, std::pair { 2.0, 0.32 } }) {
            QColor glow = scoreColor;
            glow.setAlphaF(opacity);
            painter.setPen(QPen(glow, stroke + extra, Qt::SolidLine, Qt::RoundCap));
            painter.drawArc(arc, trackStart, span);
        }
        painter.setPen(QPen(scoreColor, stroke, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(arc, trackStart, span);
    }
    painter.restore();
}

bool CenterPulsePainter::shouldRepaint(const CenterPulsePainter &old) const
{
    return progress != old.progress || isDark != old.isDark;
}

CenterPulseWidgetState::CenterPulseWidgetState(QObject *parent)
    : QObject(parent)
    , m_animation(new QVariantAnimation(this))
    , m_frames(new ClockTimer(this))
{
    // The animation is never started: it serves as an interpolator whose time is set by hand,
    // while the timer sets the pace.
    m_animation->setDuration(durationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(0.0);
    connect(m_frames, &ClockTimer::timeout, this, &CenterPulseWidgetState::onFrame);
}

CenterPulseWidgetState::~CenterPulseWidgetState()
{
    m_frames->stop();
}

void CenterPulseWidgetState::initState(int score)
{
    run(0.0, score);
}

void CenterPulseWidgetState::didUpdateWidget(int oldScore, int newScore)
{
    if (oldScore != newScore)
        run(oldScore, newScore);
}

double CenterPulseWidgetState::animatedScore() const
{
    return m_animation->currentValue().toDouble();
}

bool CenterPulseWidgetState::isRunning() const
{
    return m_frames->isActive();
}

void CenterPulseWidgetState::run(double from, double to)
{
    m_animation->setStartValue(from);
    m_animation->setEndValue(to);
    // A run that replaces an unfinished one must go back to time 0, or the value would start part
    // of the way along.
    m_animation->setCurrentTime(0);
    m_startedAt = Clock::instance().now();
    m_frames->start(frameMs, false);
    // Emitted before the first frame, so the card shows the starting value at once.
    emit ticked();
}

void CenterPulseWidgetState::onFrame()
{
    // Time comes from the clock, not from counting frames, so late frames skip ahead instead of
    // stretching the count; a clock set back gives 0. Halfway, at 750 ms, the cubic easing stands
    // at 1 - 0.5³ = 0.875, so a count from 0 to 80 shows 70.
    const qint64 elapsed = std::clamp<qint64>(m_startedAt.msecsTo(Clock::instance().now()), 0, durationMs);
    m_animation->setCurrentTime(int(elapsed));
    // The last wait is shortened: at 1490 ms the next frame is due after 10 ms. At the full
    // duration the timer is not started again, which ends the count.
    if (elapsed < durationMs)
        m_frames->start(std::min<qint64>(frameMs, durationMs - elapsed), false);
    emit ticked();
}

CenterPulseWidget::CenterPulseWidget(const CenterPulse &pulse, bool isDark, QWidget *parent)
    : QFrame(parent)
    , m_pulse(pulse)
    , m_isDark(isDark)
    , m_state(new CenterPulseWidgetState(this))
    , m_title(new QLabel)
    , m_gauge(new PulseGaugeCanvas)
    , m_number(new QLabel)
    , m_label(new QLabel)
    , m_extras(new QVBoxLayout)
{
    // The style sheet in build() selects by these names, so they must change together.
    setObjectName(QStringLiteral("centerPulseCard"));
    m_title->setObjectName(QStringLiteral("pulseTitle"));
    m_number->setObjectName(QStringLiteral("pulseScore"));
    m_label->setObjectName(QStringLiteral("pulseLabel"));
    m_title->setAlignment(Qt::AlignCenter);
    m_number->setAlignment(Qt::AlignCenter);
    m_label->setAlignment(Qt::AlignCenter);

    // The number and its verdict stand on the middle of the gauge, which grows with their type
    // so that they always fit inside it.
    auto *dial = new QWidget;
    const int side = qRound(ScreenUtil::sp(160));
    dial->setFixedSize(side, side);
    auto *stack = new QGridLayout(dial);
    stack->setContentsMargins(0, 0, 0, 0);
    // The gauge and the figures share one grid cell, which lays the text over the arc; the gauge
    // is added first and so lies below.
    stack->addWidget(m_gauge, 0, 0);
    auto *figures = new QVBoxLayout;
    figures->setSpacing(0);
    figures->addWidget(m_number);
    figures->addWidget(m_label);
    stack->addLayout(figures, 0, 0, Qt::AlignCenter);

    m_extras->setContentsMargins(0, 0, 0, 0);
    m_extras->setSpacing(10);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    column->addWidget(m_title);
    column->addWidget(dial, 0, Qt::AlignHCenter);
    column->addLayout(m_extras);

    // Connected before initState(), whose first ticked fills in the number, verdict and gauge;
    // connected later, they would stay blank until the first frame.
    connect(m_state, &CenterPulseWidgetState::ticked, this, &CenterPulseWidget::showFrame);
    build();
    m_state->initState(m_pulse.score);
}

void CenterPulseWidget::setData(const CenterPulse &pulse, bool isDark)
{
    const int oldScore = m_pulse.score;
    const bool changed = pulse != m_pulse || isDark != m_isDark;
    m_pulse = pulse;
    m_isDark = isDark;
    if (changed)
        build();
    m_state->didUpdateWidget(oldScore, m_pulse.score);
    // An equal score emits no ticked, yet a new theme, status or kind of centre still changes
    // colour or verdict, so the frame is refreshed here too.
    showFrame();
}

QColor CenterPulseWidget::_getScoreColor(double score, bool isNewCenter)
{
    if (score >= 80)
        return greenAccent;
    if (isNewCenter)
        return score >= 40 ? blueAccent : orangeAccent;
    return score >= 60 ? orangeAccent : redAccent;
}

QString CenterPulseWidget::_getScoreLabel(int score, bool isNewCenter, const QString &status)
{
    if (isNewCenter) {
        if (status == u"setup_required")
            return QStringLiteral("ابدأ الإعداد 🆕");
        if (status == u"setting_up")
            return QStringLiteral("جارٍ الإعداد 🔧");
        if (status == u"almost_ready")
            return QStringLiteral("اقتربت! ⭐");
        if (status == u"ready")
            return QStringLiteral("جاهز 🚀");
        // A status outside the four, such as the default "healthy", gets the neutral word for new.
        return QStringLiteral("جديد");
    }
    if (score >= 90)
        return QStringLiteral("ممتاز 🚀");
    if (score >= 80)
        return QStringLiteral("جيد جداً ✨");
    if (score >= 60)
        return QStringLiteral("متوسط ⚠️");
    return QStringLiteral("يحتاج تحسين 🚨");
}

void CenterPulseWidget::build()
{
    const QColor card = DashboardPalette::card(m_isDark);
    // The score's colour is absent here because showFrame() sets it as the count moves. The
    // placeholders are filled in number order, so an added one must keep the arg calls in step.
    setStyleSheet(
        QStringLiteral("QFrame#centerPulseCard { background: %1; border: 1px solid %2; border-radius: 20px; }"
                       "QLabel#pulseTitle { color: %3; font-weight: bold; font-size: %4px; }"
                       "QLabel#pulseScore { font-family: '%5'; font-weight: bold; font-size: %6px; }"
                       "QLabel#pulseLabel { color: %7; font-weight: 600; font-size: %8px; }")
            .arg(card.name(), DashboardPalette::cardBorder(m_isDark).name(),
                DashboardPalette::strongText(m_isDark).name())
            .arg(qRound(ScreenUtil::sp(16)))
            .arg(AppFonts::outfit)
            .arg(qRound(ScreenUtil::sp(38)))
            .arg(DashboardPalette::mutedText(m_isDark).name())
            .arg(qRound(ScreenUtil::sp(12))));
    m_title->setText(m_pulse.isNewCenter ? QStringLiteral("تقدم الإعداد 🔧")
                                         : QStringLiteral("نبض النشاط ❤️"));

    // The extras are rebuilt from nothing; without clearing, a changed pulse would stack a second
    // message or footnote.
    LayoutClearing::clearNow(m_extras);
    if (!m_pulse.message.isEmpty()) {
        // Coloured by the final score, not the animated one, so the message keeps its colour
        // during the count.
        const QColor scoreColor = _getScoreColor(m_pulse.score, m_pulse.isNewCenter);
        auto *message = new QLabel(m_pulse.message);
        message->setObjectName(QStringLiteral("pulseMessage"));
        message->setWordWrap(true);
        message->setAlignment(Qt::AlignCenter);
        message->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px; padding: 6px 12px; "
                                              "font-weight: 600; font-size: %2px;")
                                   .arg(DashboardPalette::css(scoreColor, 0.15))
                                   .arg(qRound(ScreenUtil::sp(11))));
        // The label's tint is 15% translucent, so the background passed on is what the eye sees:
        // that tint blended over the card.
        DashboardPalette::setStateTextColor(message, scoreColor, Contrast::blend(card, scoreColor, 0.15));
        m_extras->addWidget(message);
    }
    // A new centre without a checklist gets neither chips nor footnote.
    if (m_pulse.isNewCenter && m_pulse.checklist) {
        m_extras->addWidget(_buildChecklist(*m_pulse.checklist));
    } else if (!m_pulse.isNewCenter) {
        auto *footnote = new QLabel(QStringLiteral("يعتمد على التحصيل والربحية والنمو"));
        footnote->setObjectName(QStringLiteral("pulseFootnote"));
        footnote->setAlignment(Qt::AlignCenter);
        footnote->setWordWrap(true);
        footnote->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;")
                                    .arg(DashboardPalette::mutedText(m_isDark).name())
                                    .arg(qRound(ScreenUtil::sp(10))));
        m_extras->addWidget(footnote);
    }
}

void CenterPulseWidget::showFrame()
{
    const double value = m_state->animatedScore();
    // Cut off, not rounded: 79.9 shows 79%, and its verdict and colour both stay below the 80
    // mark. A score of 120 is written as 120% though the gauge stops at full.
    const int whole = int(value);
    const QColor color = _getScoreColor(value, m_pulse.isNewCenter);
    m_number->setText(QString::number(whole) + u'%');
    DashboardPalette::setStateTextColor(m_number, color, DashboardPalette::card(m_isDark));
    m_label->setText(_getScoreLabel(whole, m_pulse.isNewCenter, m_pulse.status));
    m_gauge->setPainter({ value, color, m_isDark });
}

QWidget *CenterPulseWidget::_buildChecklist(const CenterSetupChecklist &checklist) const
{
    static const ChecklistStep steps[] = {
        { QStringLiteral("checklistCourses"), QStringLiteral("مواد"), AppIcon::book,
            &CenterSetupChecklist::hasCourses },
        { QStringLiteral("checklistGroups"), QStringLiteral("مجموعات"), AppIcon::groups,
            &CenterSetupChecklist::hasGroups },
        { QStringLiteral("checklistStudents"), QStringLiteral("طلاب"), AppIcon::person,
            &CenterSetupChecklist::hasStudents },
        { QStringLiteral("checklistInvoices"), QStringLiteral("فواتير"), AppIcon::receipt,
            &CenterSetupChecklist::hasInvoices },
    };
    const QColor green(0x22C55E);
    const QColor grey = DashboardPalette::mutedText(m_isDark);
    auto *chips = new QWidget;
    chips->setObjectName(QStringLiteral("pulseChecklist"));
    auto *flow = new FlowLayout(8, 8, chips);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const ChecklistStep &step : steps) {
        const bool done = checklist.*step.done;
        auto *chip = new QFrame;
        chip->setObjectName(step.objectName);
        chip->setProperty("done", done);
        // An opaque blend rather than a translucent green, because the label's text colour is set
        // against this same fill.
        const QColor fill = done ? Contrast::blend(DashboardPalette::card(m_isDark), green, 0.2)
                                 : (m_isDark ? QColor(0x374151) : QColor(0xF3F4F6));
        // Selected by object name because QLabel is a QFrame too, and a plain QFrame rule would
        // also box the icon and text.
        chip->setStyleSheet(
            QStringLiteral("QFrame#%1 { background: %2; border: %3; border-radius: 12px; }")
                .arg(step.objectName, fill.name(),
                    done ? QStringLiteral("1px solid ") + green.name() : QStringLiteral("none")));
        auto *row = new QHBoxLayout(chip);
        row->setContentsMargins(8, 4, 10, 4);
        row->setSpacing(4);
        auto *icon = new QLabel;
        icon->setPixmap(AppIcons::pixmap(done ? AppIcon::checkCircle : step.icon, qRound(ScreenUtil::sp(14)),
            done ? green : grey, devicePixelRatioF()));
        auto *label = new QLabel(step.label);
        label->setObjectName(step.objectName + QStringLiteral("Label"));
        QFont font = label->font();
        font.setBold(done);
        font.setStrikeOut(done);
        font.setPixelSize(qRound(ScreenUtil::sp(11)));
        label->setFont(font);
        DashboardPalette::setStateTextColor(label, done ? green : grey, fill);
        row->addWidget(icon);
        row->addWidget(label);
        flow->addWidget(chip);
    }
    return chips;
}
