/*
 * The code lays one student out as a table row of fixed height and turns clicks on it into signals
 * or a copied phone number. The constructor builds the cells once, and render() then fills them
 * from the stored student, the current language and the theme, so it can run again at any time.
 * Enter and leave events drive an animation whose value paintEvent() uses as the strength of the
 * tint. Clicks on the student and phone cells arrive through eventFilter(), which tells the cells
 * apart by object name. The four action buttons are addressed by their position in one list, which
 * several methods share.
 */
#include "features/students/presentation/student_row.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/l10n/app_strings.h"
#include "core/theme/app_typography.h"
#include "core/theme/theme_manager.h"
#include "core/utils/form_utils.h"
#include "features/students/bloc/students_bloc.h"
#include "features/students/presentation/invitation_codes_dialog.h"
#include "features/students/presentation/widgets/initials_square.h"
#include "features/students/presentation/widgets/roster_columns.h"
#include "features/students/presentation/widgets/roster_style.h"
#include "features/students/presentation/widgets/row_action_button.h"
#include "features/students/presentation/widgets/tinted_pill.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/snack_bar.h"

namespace {

constexpr int rowHeight = 72;
// How long the note about the copied phone is asked to stay, in milliseconds.
constexpr qint64 phoneCopiedMs = 1000;

// A cell that centres one widget.
QWidget *centred(QWidget *content)
{
    auto *cell = new QWidget;
    auto *row = new QHBoxLayout(cell);
    row->setContentsMargins(4, 0, 4, 0);
    // Equal stretches on both sides centre the content. The cell stays in the row when its content
    // is hidden, as the stage pill is for a student without a stage.
    row->addStretch();
    row->addWidget(content);
    row->addStretch();
    return cell;
}

} // namespace

StudentRow::StudentRow(const Student &student, QWidget *parent)
    : QWidget(parent)
    , m_student(student)
    , m_hoverFade(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("studentRow_") + student.id);
    setFixedHeight(rowHeight);
    setAttribute(Qt::WA_Hover);
    m_hoverFade->setDuration(150);
    // Each animation step stores the new strength and asks for a repaint; nothing else changes the
    // hover amount.
    connect(m_hoverFade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_hoverAmount = value.toReal();
        update();
    });

    m_stage = new TintedPill(QStringLiteral("stagePill"));
    m_lastAttendance = new QLabel;
    m_lastAttendance->setObjectName(QStringLiteral("lastAttendanceLabel"));
    m_lastAttendance->setFont(AppTypography::bodyMediumStyle().font());
    m_lastAttendance->setAlignment(Qt::AlignCenter);
    m_lastAttendance->setWordWrap(true);
    m_status = new TintedPill(QStringLiteral("statusPill"));

    auto *row = new QHBoxLayout(this);
    // The widgets are passed in column order. Each builder sets members of its own, so the order
    // in which the arguments are evaluated does not matter.
    RosterColumns::place(row, buildStudentCell(), centred(m_stage), buildPhoneCell(), m_lastAttendance,
        centred(m_status), buildActions());
    // This comes last because it writes to every label, pill and button made above.
    render();
}

// Builds the square with the initials beside the name and email. The stretches above and below
// keep the two lines centred vertically, and also the name alone when render() hides an empty
// email.
QWidget *StudentRow::buildStudentCell()
{
    m_initials = new InitialsSquare;
    m_name = new ElidedLabel(QStringLiteral("nameLabel"));
    m_name->setFont(AppTypography::bodyLargeStyle().withWeight(600).font());
    m_email = new ElidedLabel(QStringLiteral("emailLabel"));
    m_email->setFont(AppTypography::bodySmallStyle().font());

    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addStretch();
    texts->addWidget(m_name);
    texts->addWidget(m_email);
    texts->addStretch();
    auto *cell = new QWidget;
    // A click on the student opens the student, as the view action does.
    cell->setObjectName(QStringLiteral("studentCell"));
    cell->setCursor(Qt::PointingHandCursor);
    cell->installEventFilter(this);
    auto *row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 8, 0);
    row->setSpacing(12);
    row->addWidget(m_initials);
    row->addLayout(texts, 1);
    return cell;
}

// Builds the copy icon and the number as one clickable cell. The icon has no member of its own, so
// render() finds it again by its object name.
QWidget *StudentRow::buildPhoneCell()
{
    auto *cell = new QWidget;
    cell->setObjectName(QStringLiteral("phoneCell"));
    cell->setCursor(Qt::PointingHandCursor);
    // Phone numbers read left to right in every language.
    cell->setLayoutDirection(Qt::LeftToRight);
    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("phoneCopyIcon"));
    icon->setFixedSize(14, 14);
    m_phone = new QLabel;
    m_phone->setObjectName(QStringLiteral("phoneText"));
    m_phone->setFont(AppTypography::bodySmallStyle().font());
    auto *row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addStretch();
    row->addWidget(icon);
    row->addWidget(m_phone);
    row->addStretch();
    cell->installEventFilter(this);
    // Without this the icon or the number would be the target of the click, while the event filter
    // watches only the cell.
    for (QWidget *child : { static_cast<QWidget *>(icon), static_cast<QWidget *>(m_phone) })
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    return cell;
}

// Creates the buttons in a loop and keeps them in the order of the array, which is a contract: 0
// is the codes, 1 view, 2 edit and 3 delete. The connections below, setChangesOffered() and the
// tooltips in render() all rely on these positions, so a new or moved action must be changed in
// all of them.
QWidget *StudentRow::buildActions()
{
    struct Action
    {
        const char *name;
        const char *icon;
        QColor color;
    };
    const Action actions[] = {
        { "invitationCodesButton", "key", RosterStyle::blue },
        { "viewButton", "eye", RosterStyle::blue },
        { "editButton", "edit", RosterStyle::amber },
        { "deleteButton", "delete", RosterStyle::red },
    };
    auto *cell = new QWidget;
    auto *row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addStretch();
    for (const Action &action : actions) {
        auto *button = new RowActionButton(
            QString::fromLatin1(action.name), QString::fromLatin1(action.icon), action.color);
        row->addWidget(button);
        m_actionButtons.append(button);
    }
    row->addStretch();
    // The list holds plain widgets, so each is cast back to the type it was created with in the
    // loop above to reach its clicked signal.
    connect(static_cast<RowActionButton *>(m_actionButtons[0]), &QAbstractButton::clicked, this,
        &StudentRow::invitationCodesRequested);
    connect(static_cast<RowActionButton *>(m_actionButtons[1]), &QAbstractButton::clicked, this,
        &StudentRow::viewRequested);
    connect(static_cast<RowActionButton *>(m_actionButtons[2]), &QAbstractButton::clicked, this,
        &StudentRow::editRequested);
    connect(static_cast<RowActionButton *>(m_actionButtons[3]), &QAbstractButton::clicked, this,
        &StudentRow::deleteRequested);
    return cell;
}

// Codes and view stay offered in every case. render() leaves the visibility of the buttons alone,
// so the choice outlasts a new student, language or theme.
void StudentRow::setChangesOffered(bool edit, bool remove)
{
    m_actionButtons[2]->setVisible(edit);
    m_actionButtons[3]->setVisible(remove);
}

void StudentRow::setColumnWidths(const RosterColumns::Widths &widths)
{
    // The cast relies on the constructor having installed a horizontal box as this widget's
    // layout.
    RosterColumns::resize(static_cast<QHBoxLayout *>(layout()), widths);
}

void StudentRow::setStudent(const Student &student)
{
    m_student = student;
    render();
}

QString StudentRow::_getStatusText(StudentStatus status)
{
    return RosterStyle::statusText(status);
}

QColor StudentRow::_getStatusColor(StudentStatus status)
{
    return RosterStyle::statusColor(status);
}

// Rewrites every text, colour and icon from the stored student, without creating widgets or
// touching the hover state. Optional values have a fallback: a missing email becomes an empty text
// and hides its label, a missing last attendance becomes a fixed phrase.
void StudentRow::render()
{
    const AppTheme &theme = ThemeManager::instance().theme();
    const Student &s = m_student;
    m_initials->setName(s.name);
    m_name->setFullText(s.name);
    const QString email = s.email.value_or(QString());
    m_email->setFullText(email);
    m_email->setVisible(!email.isEmpty());
    QPalette muted = m_email->palette();
    muted.setColor(QPalette::WindowText, theme.components.muted);
    m_email->setPalette(muted);

    m_stage->setContent(s.stage, RosterStyle::blue);
    m_stage->setVisible(!s.stage.isEmpty());

    // Only the display is formatted; copyPhone() takes the number as stored.
    m_phone->setText(FormUtils::formatPhone(s.phone));
    if (auto *icon = findChild<QLabel *>(QStringLiteral("phoneCopyIcon")))
        icon->setPixmap(
            RosterStyle::iconPixmap(QStringLiteral("copy"), 14, theme.components.muted, devicePixelRatioF()));

    m_lastAttendance->setText(s.lastAttendance ? FormUtils::timeAgo(*s.lastAttendance)
                                               : AppStrings::of().pick(u"لم يحضر", u"No attendance"));
    m_status->setContent(_getStatusText(s.status), _getStatusColor(s.status));

    // The order must match the buttons in buildActions(), since both are read with the same index.
    // A fifth button would need a fifth text here, or the loop would read past the array.
    const QString tooltips[] = { QStringLiteral("أكواد الدعوة"), AppStrings::of().pick(u"عرض", u"View"),
        AppStrings::of().pick(u"تعديل", u"Edit"), AppStrings::of().pick(u"حذف", u"Delete") };
    for (int i = 0; i < m_actionButtons.size(); ++i) {
        m_actionButtons[i]->setToolTip(tooltips[i]);
        // The buttons show only an icon: screen readers read the tooltip's word.
        m_actionButtons[i]->setAccessibleName(tooltips[i]);
    }
    // The tint and the bottom line are painted from the theme, so they need a repaint of their
    // own.
    update();
}

void StudentRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const AppTheme &theme = ThemeManager::instance().theme();
    // The strength grows with the fade: fully hovered it is 0.08 on a dark theme and 0.04 on a
    // light one, so halfway through the fade a dark row has 0.04.
    if (m_hoverAmount > 0)
        painter.fillRect(
            rect(), RosterStyle::tint(RosterStyle::blue, (theme.isDark() ? 0.08 : 0.04) * m_hoverAmount));
    // The separator is the last pixel row, y = 71 at a height of 72, drawn after the tint so that
    // it stays visible on a hovered row.
    painter.fillRect(QRect(0, height() - 1, width(), 1), theme.components.line);
}

void StudentRow::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    QWidget::enterEvent(event);
}

void StudentRow::leaveEvent(QEvent *event)
{
    setHovered(false);
    QWidget::leaveEvent(event);
}

// Starts the fade from the strength reached so far, which avoids a jump when the pointer leaves
// early: at 0.6 the tint runs from 0.6 down to 0. A call that repeats the current state returns
// first and does not restart the animation.
void StudentRow::setHovered(bool hovered)
{
    if (hovered == m_isHovered)
        return;
    m_isHovered = hovered;
    m_hoverFade->stop();
    m_hoverFade->setStartValue(m_hoverAmount);
    m_hoverFade->setEndValue(hovered ? 1.0 : 0.0);
    m_hoverFade->start();
}

// Acts on the release of the button and returns true to end the event there. The phone cell
// answers to any mouse button, the student cell to the left one only. The names compared here must
// match those set in the two builders.
bool StudentRow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && watched->objectName() == u"phoneCell") {
        copyPhone();
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && watched->objectName() == u"studentCell"
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        emit viewRequested();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void StudentRow::copyPhone()
{
    QGuiApplication::clipboard()->setText(m_student.phone);
    SnackBar::show(
        this, AppStrings::of().pick(u"تم نسخ الرقم", u"Phone copied"), SnackBarKind::info, phoneCopiedMs);
}

// A message takes precedence: when one is set the codes are not looked at, and the failure flag
// only selects the kind of snack bar.
void StudentRow::showInvitationCodes(const InvitationCodesOutcome &outcome)
{
    if (outcome.message) {
        SnackBar::show(
            this, *outcome.message, outcome.isFailure ? SnackBarKind::failure : SnackBarKind::warning);
        return;
    }
    InvitationCodesDialog::open(this, outcome.codes.studentCode, outcome.codes.parentCode);
}
