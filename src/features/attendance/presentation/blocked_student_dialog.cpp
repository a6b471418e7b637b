/*
 * Covers the owner's window with a red notice that a student's attendance was refused, giving the
 * debt limit and the current debt. ask() creates the dialog, opens it without blocking and returns
 * at once. The pay button accepts and the close button rejects; either way finished fires, and the
 * caller's callback receives true only for pay. The dialog then deletes itself, so callers keep no
 * pointer to it.
 */
#include "features/attendance/presentation/blocked_student_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"

namespace {

const QColor darkRed(0xD3, 0x2F, 0x2F);
const QColor amber(0xFF, 0xCA, 0x28);

// Makes a centred, wrapping label. Its transparent background lets the red ground or the lighter
// box show through.
QLabel *whiteText(const QString &text, int pixelSize, bool bold, const QString &name)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent; font-size: %1px; %2")
                             .arg(pixelSize)
                             .arg(bold ? QStringLiteral("font-weight: bold;") : QString()));
    return label;
}

QPushButton *pillButton(
    const QString &text, const QString &name, const QColor &background, const QColor &foreground)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    // The height of 56 is repeated in the style sheet, and the corner radius of 28 is half of it,
    // which gives the round ends. All of these have to change together.
    button->setFixedHeight(56);
    button->setMinimumWidth(180);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 28px;"
                       " font-size: 18px; font-weight: bold; padding: 0 28px; min-height: 56px;"
                       " max-height: 56px; }")
            .arg(background.name(), foreground.name()));
    return button;
}

} // namespace

BlockedStudentDialog::BlockedStudentDialog(
    const QString &studentName, qint64 maxDebtSessions, qint64 sessionsDebt, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("blockedStudentDialog"));
    setModal(true);
    // Every text is Arabic whatever the language, so it reads right to left.
    setLayoutDirection(Qt::RightToLeft);
    setAutoFillBackground(true);
    // The id selector limits the red to the dialog itself, so it is not inherited by the box and
    // buttons.
    setStyleSheet(QStringLiteral("#blockedStudentDialog { background: %1; }").arg(darkRed.name()));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(18);
    // This stretch and the one at the end share the spare height, keeping the block vertically
    // centred.
    column->addStretch(1);

    auto *icon = new QLabel;
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background: transparent;"));
    icon->setPixmap(AppIcons::pixmap(AppIcon::close, 96, Qt::white, devicePixelRatioF()));
    column->addWidget(icon);
    column->addWidget(
        whiteText(QStringLiteral("تسجيل حضور مرفوض!"), 34, true, QStringLiteral("blockedTitle")));
    column->addWidget(whiteText(
        QStringLiteral("الطالب \"%1\"").arg(studentName), 22, false, QStringLiteral("blockedStudentName")));

    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("blockedReasonBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    // White at alpha 38 of 255, about 15 percent, lightens the red behind the text without hiding
    // it.
    box->setStyleSheet(
        QStringLiteral("#blockedReasonBox { background: rgba(255, 255, 255, 38); border-radius: 16px; }"));
    // A fixed width lets the wrapped lines take the height they need.
    box->setFixedWidth(560);
    auto *boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(24, 18, 24, 18);
    boxColumn->setSpacing(10);
    boxColumn->addWidget(whiteText(QStringLiteral("لقد تجاوز هذا الطالب الحد الأقصى للديون المسموح بها."), 18,
        false, QStringLiteral("blockedReason")));
    boxColumn->addWidget(whiteText(QStringLiteral("• الحد الأقصى المسموح به: %1 حصص").arg(maxDebtSessions),
        18, true, QStringLiteral("blockedMaximum")));
    boxColumn->addWidget(whiteText(QStringLiteral("• ديون الطالب الحالية: %1 حصص").arg(sessionsDebt), 18,
        true, QStringLiteral("blockedDebt")));
    column->addWidget(box, 0, Qt::AlignHCenter);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(16);
    buttons->addStretch(1);
    QPushButton *pay = pillButton(
        QStringLiteral("تسديد سريع"), QStringLiteral("quickPayButton"), amber, QColor(0x21, 0x21, 0x21));
    pay->setIcon(AppIcons::icon(AppIcon::money, QColor(0x21, 0x21, 0x21)));
    pay->setIconSize(QSize(22, 22));
    // Accept and reject only set the result; what happens next is decided by the callback given to
    // ask(). Escape also rejects, so it counts as close.
    connect(pay, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(pay);
    QPushButton *close
        = pillButton(QStringLiteral("إغلاق"), QStringLiteral("closeBlockedButton"), Qt::white, darkRed);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
}

// The callback runs later from the event loop, so whatever it captures must still be valid then,
// or be checked. A null context gives a dialog without a parent, which coverWindow leaves at its
// own size.
void BlockedStudentDialog::ask(QWidget *context, const QString &studentName, qint64 maxDebtSessions,
    qint64 sessionsDebt, std::function<void(bool pay)> done)
{
    auto *dialog = new BlockedStudentDialog(
        studentName, maxDebtSessions, sessionsDebt, context ? context->window() : nullptr);
    // The dialog is on the heap with no other owner keeping track of it, so closing it has to free
    // it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, dialog, [done = std::move(done)](int result) {
        if (done)
            done(result == QDialog::Accepted);
    });
    dialog->open();
}

void BlockedStudentDialog::showEvent(QShowEvent *event)
{
    // The geometry is set on each show, before the base class handles the event, so it matches the
    // window's position and size at that moment.
    coverWindow();
    QDialog::showEvent(event);
}

void BlockedStudentDialog::coverWindow()
{
    // A dialog is a top-level window placed in screen coordinates, so the owner's corner is mapped
    // to global first. An owner whose content starts at (100, 50) and measures 1280 by 800 gives
    // exactly that rectangle.
    if (QWidget *owner = parentWidget())
        setGeometry(QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size()));
}
