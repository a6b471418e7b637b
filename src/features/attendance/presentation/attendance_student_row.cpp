/*
 * Shows one student with billing and status chips, and turns clicks, chips and swipes into marks.
 * Each of these inputs ends in _handleStatusChange, which checks the payment status and then calls
 * the owner's callback. The setters store new data and call render, which redraws the widgets from
 * the stored state and the centre's billing settings. For swipes, the visible row is a child
 * widget moved by m_offset, and paintEvent fills the strip it uncovers. A mark does not change
 * m_currentStatus here; the chips follow when setCurrentStatus is called.
 */
#include "features/attendance/presentation/attendance_student_row.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/providers/center_provider.h"
#include "core/routing/app_router.h"
#include "core/routing/route_table.h"
#include "core/theme/app_icons.h"
#include "core/theme/tone_colors.h"
#include "core/widgets/alert_sound.h"
#include "features/attendance/data/student_billing_source.h"
#include "features/attendance/presentation/attendance_status_look.h"
#include "features/attendance/presentation/blocked_student_dialog.h"
#include "features/attendance/presentation/status_chip.h"
#include "platform/async.h"
#include "shared/widgets/circular_spinner.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/snack_bar.h"

namespace {

constexpr int avatarSize = 40;
const QColor blockedRed(0xD3, 0x2F, 0x2F);
const QColor lockGround(0xFF, 0xCD, 0xD2);

// A padlock: a rounded body under an arched shackle.
QPixmap lockPixmap(int size, const QColor &color, qreal ratio)
{
    // The pixmap is allocated in device pixels but drawn in logical ones: size 22 at ratio 2 gives
    // 44 by 44 pixels, while the coordinates below still run from 0 to 22.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    painter.setPen(QPen(color, s * 0.1, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    shackle.moveTo(s * 0.32, s * 0.48);
    shackle.lineTo(s * 0.32, s * 0.34);
    // Starts at the left (180 degrees) and sweeps clockwise over the top to the right leg; a
    // positive sweep would bend the shackle downward.
    shackle.arcTo(QRectF(s * 0.32, s * 0.14, s * 0.36, s * 0.36), 180, -180);
    shackle.lineTo(s * 0.68, s * 0.48);
    painter.drawPath(shackle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // The body starts at 0.46 of the size and the legs end at 0.48, so the overlap leaves no gap
    // between them.
    painter.drawRoundedRect(QRectF(s * 0.2, s * 0.46, s * 0.6, s * 0.42), s * 0.08, s * 0.08);
    return pixmap;
}

struct BillingLook
{
    QString text;
    AppIcon icon;
    Tone tone;
};

// Blocked and warning show the sessions owed, while grace and the rest show the sessions left. Any
// status not named here, "ok" included, falls through to the green active label.
BillingLook billingLook(const AttendanceStudentRowState &state)
{
    if (state.paymentStatus == u"blocked")
        return { QStringLiteral("موقف للدين (%1 حصص)").arg(state.sessionsDebt), AppIcon::error, Tone::red };
    if (state.paymentStatus == u"warning")
        return { QStringLiteral("تحذير مهلة (%1 حصص)").arg(state.sessionsDebt), AppIcon::info, Tone::orange };
    if (state.paymentStatus == u"grace")
        return { QStringLiteral("مهلة دفع (%1 حصص)").arg(state.sessionsRemaining), AppIcon::clock,
            Tone::blue };
    return { QStringLiteral("نشط (%1 حصص)").arg(state.sessionsRemaining), AppIcon::check, Tone::green };
}

// Present and late both mean the student attended, so these are the two marks that billing can
// refuse or warn about.
bool cameIn(AttendanceStatus status)
{
    return status == AttendanceStatus::present || status == AttendanceStatus::late;
}

} // namespace

AttendanceStudentRow::AttendanceStudentRow(Student student, std::optional<AttendanceStatus> currentStatus,
    std::optional<StudentBillingStatus> billing, CenterProvider &center, StatusCallback onStatusChanged,
    QWidget *parent)
    : QWidget(parent)
    , m_student(std::move(student))
    , m_currentStatus(currentStatus)
    , m_center(center)
    , m_onStatusChanged(std::move(onStatusChanged))
    , m_slide(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("swipe_student_") + m_student.id);
    setCursor(Qt::PointingHandCursor);
    m_slide->setDuration(200);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    // Each animation step goes through setOffset, the same path a drag uses, so the content and
    // the painted ground stay in step.
    connect(m_slide, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &value) { setOffset(value.toInt()); });
    // Has to come before render, which uses the widgets created here.
    buildUi();
    // The billing type and its settings live in the centre context, so a change there can show or
    // hide the billing line and the blocked look.
    connect(&m_center, &CenterProvider::changed, this, &AttendanceStudentRow::render);
    // Assigned directly and not through setBilling, which would skip the drawing if the state
    // equalled the default one.
    m_state = AttendanceStudentRowState::of(billing);
    render();
}

AttendanceStudentRowState AttendanceStudentRowState::of(const std::optional<StudentBillingStatus> &billing)
{
    // No billing means a read is under way. The status stays "ok" meanwhile, so the row is neither
    // styled as blocked nor held back by the payment check.
    if (!billing)
        return { QStringLiteral("ok"), 0, 0, true };
    return { billing->paymentStatus, billing->sessionsRemaining, billing->sessionsDebt, false };
}

void AttendanceStudentRow::buildUi()
{
    // The content is a plain child outside any layout of the row; a layout would put it back in
    // place and undo the swipe offset.
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("studentRowContent"));
    m_content->setAttribute(Qt::WA_StyledBackground);
    // Over the swipe's coloured ground the row keeps the page's own colour.
    m_content->setAutoFillBackground(true);
    auto *row = new QHBoxLayout(m_content);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);

    m_avatar = new QLabel;
    m_avatar->setObjectName(QStringLiteral("studentAvatar"));
    m_avatar->setFixedSize(avatarSize, avatarSize);
    m_avatar->setAlignment(Qt::AlignCenter);
    row->addWidget(m_avatar);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_name = new ElidedLabel(QStringLiteral("studentName"));
    texts->addWidget(m_name);
    // Spinner, icon and text share one container, so render can hide the whole billing line at
    // once and switch between spinner and label inside it.
    m_billing = new QWidget;
    auto *billing = new QHBoxLayout(m_billing);
    billing->setContentsMargins(0, 0, 0, 0);
    billing->setSpacing(4);
    m_spinner = new CircularSpinner;
    m_spinner->setDiameter(12);
    billing->addWidget(m_spinner);
    m_billingIcon = new QLabel;
    billing->addWidget(m_billingIcon);
    m_billingText = new QLabel;
    m_billingText->setObjectName(QStringLiteral("billingLabel"));
    billing->addWidget(m_billingText);
    billing->addStretch(1);
    texts->addWidget(m_billing);
    row->addLayout(texts, 1);

    // Creates a chip, wires it and adds it to the row. The click handler captures the status by
    // value because it runs long after this function has returned. The chip's wording comes from
    // AttendanceStatusLook, but its icon and tone are given here.
    const auto chip = [this, row](AppIcon icon, Tone tone, AttendanceStatus status, const char *name) {
        auto *button
            = new StatusChip(icon, ToneColors::of(tone).strong, AttendanceStatusLook::of(status).text);
        button->setObjectName(QString::fromLatin1(name));
        connect(button, &StatusChip::clicked, this, [this, status] { _handleStatusChange(status); });
        row->addWidget(button);
        return button;
    };
    m_present = chip(AppIcon::check, Tone::green, AttendanceStatus::present, "presentChip");
    m_absent = chip(AppIcon::close, Tone::red, AttendanceStatus::absent, "absentChip");
    m_late = chip(AppIcon::clock, Tone::orange, AttendanceStatus::late, "lateChip");
    m_excused = chip(AppIcon::person, Tone::purple, AttendanceStatus::excused, "excusedChip");
}

void AttendanceStudentRow::setStudent(Student student)
{
    m_student = std::move(student);
    // The object name carries the student's id and so has to follow a change of student.
    setObjectName(QStringLiteral("swipe_student_") + m_student.id);
    render();
}

void AttendanceStudentRow::setBilling(const std::optional<StudentBillingStatus> &billing)
{
    // The comparison is made on the row's own view of the billing, so a repeated read with the
    // same figures causes no redraw.
    const AttendanceStudentRowState next = AttendanceStudentRowState::of(billing);
    if (next == m_state)
        return;
    m_state = next;
    render();
}

void AttendanceStudentRow::setCurrentStatus(std::optional<AttendanceStatus> status)
{
    if (status == m_currentStatus)
        return;
    m_currentStatus = status;
    render();
}

// Decides the blocked look: padlock, struck-out name and greyed chips. It needs both per-session
// billing and a blocked status, so under another billing type the row keeps its normal look.
bool AttendanceStudentRow::isPerSessionBlocked() const
{
    return m_center.billingConfig().billingType == BillingType::perSession
        && m_state.paymentStatus == u"blocked";
}

// Redraws everything from the current state and can be called any number of times. Both branches
// set every property the other one touches, so no trace of a former blocked look remains.
void AttendanceStudentRow::render()
{
    const bool perSession = m_center.billingConfig().billingType == BillingType::perSession;
    const bool blocked = isPerSessionBlocked();
    const qreal ratio = devicePixelRatioF();
    const ToneColors blue = ToneColors::of(Tone::blue);
    if (blocked) {
        // A QLabel holds either text or a pixmap, and setting one drops the other. The wanted
        // content is therefore set last, here and in the other branch.
        m_avatar->setText({});
        m_avatar->setPixmap(lockPixmap(22, blockedRed, ratio));
        m_avatar->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                                    .arg(lockGround.name())
                                    .arg(avatarSize / 2));
    } else {
        m_avatar->setPixmap({});
        // The first character of the name stands in for a picture, with a question mark for an
        // empty name.
        m_avatar->setText(m_student.name.isEmpty() ? QStringLiteral("?") : m_student.name.left(1));
        m_avatar->setStyleSheet(
            QStringLiteral("background: %1; color: %2; border-radius: %3px; font-weight: bold;")
                .arg(blue.tint.name(), blue.deep.name())
                .arg(avatarSize / 2));
    }
    m_name->setFullText(m_student.name);
    m_name->setStyleSheet(blocked
            ? QStringLiteral("font-weight: bold; text-decoration: line-through; color: %1;")
                  .arg(blockedRed.name())
            : QStringLiteral("font-weight: bold;"));

    // The billing line has a meaning only when the centre bills per session.
    m_billing->setVisible(perSession);
    m_spinner->setVisible(m_state.isLoading);
    m_billingIcon->setVisible(!m_state.isLoading);
    m_billingText->setVisible(!m_state.isLoading);
    // While loading, the icon and text keep their old content, which is hidden by the lines above.
    if (!m_state.isLoading) {
        const BillingLook look = billingLook(m_state);
        const QColor colour = ToneColors::of(look.tone).strong;
        m_billingIcon->setPixmap(AppIcons::pixmap(look.icon, 14, colour, ratio));
        m_billingText->setText(look.text);
        m_billingText->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(colour.name()));
    }

    const QColor grey = ToneColors::of(Tone::grey).strong;
    // Only present and late turn grey for a blocked student; absent and excused can still be
    // recorded and keep their colours.
    m_present->setColor(blocked ? grey : ToneColors::of(Tone::green).strong);
    m_late->setColor(blocked ? grey : ToneColors::of(Tone::orange).strong);
    m_absent->setColor(ToneColors::of(Tone::red).strong);
    m_excused->setColor(ToneColors::of(Tone::purple).strong);
    // An empty m_currentStatus equals none of the four values, so an unmarked student has no chip
    // selected.
    m_present->setSelected(m_currentStatus == AttendanceStatus::present);
    m_absent->setSelected(m_currentStatus == AttendanceStatus::absent);
    m_late->setSelected(m_currentStatus == AttendanceStatus::late);
    m_excused->setSelected(m_currentStatus == AttendanceStatus::excused);
    // The size hints come from the content, whose size may have changed with the texts, so the
    // parent layout has to ask again.
    updateGeometry();
}

// Gate for every mark. Late with "blocked" opens the dialog and returns, so the callback is not
// called; late with "warning" shows the notice and is still passed on; absent goes straight to the
// callback whatever the billing says.
void AttendanceStudentRow::_handleStatusChange(AttendanceStatus status)
{
    if (cameIn(status) && m_state.paymentStatus == u"blocked") {
        _showBlockedDialog();
        return;
    }
    if (cameIn(status) && m_state.paymentStatus == u"warning")
        _showWarningSnackBar();
    // An empty std::function would throw when called, hence the test. The call comes last, so
    // nothing here touches the row after the owner's code has run.
    if (m_onStatusChanged)
        m_onStatusChanged(status);
}

void AttendanceStudentRow::_showWarningSnackBar()
{
    SnackBar::show(this,
        QStringLiteral(
            "⚠️ تنبيه: الطالب \"%1\" تجاوز فترة المهلة وبحوزته دين بقيمة %2 حصص. يرجى تذكيره بالدفع.")
            .arg(m_student.name)
            .arg(m_state.sessionsDebt),
        SnackBarKind::warning);
}

void AttendanceStudentRow::_showBlockedDialog()
{
    AlertSound::instance().play();
    // The dialog answers later, when the row may already be gone. The weak pointer detects that,
    // and the student is copied so that the payment page gets the one who was refused even if
    // setStudent has since changed the row.
    QPointer<AttendanceStudentRow> alive(this);
    const Student student = m_student;
    BlockedStudentDialog::ask(this, student.name, m_center.billingConfig().maxDebtSessions,
        m_state.sessionsDebt, [alive, student](bool pay) {
            if (!pay || !alive)
                return;
            // The payment route opens only if a router is found from the row; the student travels
            // along as the route's argument.
            if (AppRouter *router = AppRouter::of(alive))
                Async::start(router->push(AppRoutes::recordPayment, QVariant::fromValue(student)));
        });
}

QSize AttendanceStudentRow::sizeHint() const
{
    // The row has no layout of its own, so its size has to be taken from the content.
    return m_content->sizeHint();
}

QSize AttendanceStudentRow::minimumSizeHint() const
{
    return m_content->minimumSizeHint();
}

void AttendanceStudentRow::resizeEvent(QResizeEvent *)
{
    // Uses the current offset, so a resize in the middle of a swipe does not snap the content
    // back.
    m_content->setGeometry(m_offset, 0, width(), height());
}

// The one place that changes m_offset. It moves the content and asks for a repaint, because the
// uncovered strip belongs to the row itself.
void AttendanceStudentRow::setOffset(int offset)
{
    m_offset = offset;
    m_content->setGeometry(m_offset, 0, width(), height());
    update();
}

// In a left-to-right layout +50 means present and -50 absent; right to left swaps them. Zero would
// read as absent, but the callers do not ask for a mark without movement.
AttendanceStatus AttendanceStudentRow::swipeStatus(int dx) const
{
    const bool towardEnd = layoutDirection() == Qt::RightToLeft ? dx < 0 : dx > 0;
    return towardEnd ? AttendanceStatus::present : AttendanceStatus::absent;
}

void AttendanceStudentRow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Stops a slide still running, or the animation and the new drag would both be setting the
    // offset.
    m_slide->stop();
    m_pressedAt = event->position().toPoint();
    m_dragging = false;
}

void AttendanceStudentRow::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressedAt)
        return QWidget::mouseMoveEvent(event);
    const int dx = event->position().toPoint().x() - m_pressedAt->x();
    // Smaller movements still count as a click. Once set, the flag stays until release, so
    // dragging out and back to the start cancels the gesture instead of marking the student
    // present.
    if (!m_dragging && std::abs(dx) >= QApplication::startDragDistance())
        m_dragging = true;
    if (m_dragging)
        setOffset(dx);
}

void AttendanceStudentRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressedAt || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const int dx = event->position().toPoint().x() - m_pressedAt->x();
    const bool dragged = m_dragging;
    // The gesture state is cleared before any mark is handled, since that can open a dialog or run
    // the owner's code.
    m_pressedAt.reset();
    m_dragging = false;
    if (!dragged) {
        _handleStatusChange(AttendanceStatus::present);
        return;
    }
    // The row returns whether or not the swipe counts. In a row 400 wide, 160 pixels in either
    // direction make a mark and 159 do not.
    slideBack();
    // A swipe counts once it has uncovered 40 % of the row.
    if (std::abs(dx) >= width() * 0.4)
        _handleStatusChange(swipeStatus(dx));
}

void AttendanceStudentRow::slideBack()
{
    m_slide->stop();
    // Starts from where the content is now, so the return has no jump.
    m_slide->setStartValue(m_offset);
    m_slide->setEndValue(0);
    m_slide->start();
}

void AttendanceStudentRow::paintEvent(QPaintEvent *)
{
    // At rest the opaque content covers the whole row and there is nothing to paint.
    if (m_offset == 0)
        return;
    // Uses the same rule as the release, so the colour and wording announce the mark the swipe
    // would make.
    const bool present = swipeStatus(m_offset) == AttendanceStatus::present;
    const ToneColors tone = ToneColors::of(present ? Tone::green : Tone::red);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The ground the row uncovers, with the mark on the uncovered side.
    const QRect uncovered
        = m_offset > 0 ? QRect(0, 0, m_offset, height()) : QRect(width() + m_offset, 0, -m_offset, height());
    // With a width of 400, an offset of 100 fills x from 0 to 100, and an offset of -100 fills the
    // last 100 pixels from x 300.
    painter.fillRect(uncovered, tone.tint);
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    const QString text = present ? QStringLiteral("تسجيل حضور") : QStringLiteral("تسجيل غياب");
    const QRect area = uncovered.adjusted(12, 0, -12, 0);
    const int iconSize = 22;
    // The side follows the sign of the offset, not the reading direction, because the strip opens
    // on the side the content moved away from.
    const Qt::Alignment side = m_offset > 0 ? Qt::AlignLeft : Qt::AlignRight;
    const int textWidth = painter.fontMetrics().horizontalAdvance(text);
    // Icon, 8 pixels of gap and text form one block, pushed to the outer edge. On the right, with
    // area.right() at 387 and a text 80 wide, the icon starts at 277 and the text at 307. While
    // the strip is still narrow, the rest of the block lies hidden under the content.
    const int start = side == Qt::AlignLeft ? area.left() : area.right() - textWidth - iconSize - 8;
    const QRectF iconRect(start, height() / 2.0 - iconSize / 2.0, iconSize, iconSize);
    AppIcons::paint(painter, present ? AppIcon::check : AppIcon::close, iconRect, tone.strong);
    painter.setPen(tone.strong);
    painter.drawText(QRect(start + iconSize + 8, 0, textWidth + 2, height()), Qt::AlignVCenter, text);
}
