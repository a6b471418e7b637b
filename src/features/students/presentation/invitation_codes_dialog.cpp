/*
 * Shows a student's invitation codes in a dialog and copies them to the clipboard on request. The
 * constructor adds a section for each code it is given; _buildCodeItem makes the tinted box with
 * its copy button and section puts a caption above it. The static open is the way to show the
 * dialog without blocking, and it also arranges for the dialog's deletion. Copying leaves the
 * dialog open, so both codes can be taken in turn.
 */
#include "features/students/presentation/invitation_codes_dialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"
#include "features/students/presentation/widgets/roster_style.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/snack_bar.h"

namespace {

// The box behind a code: its colour faintly, with a border of it.
class CodeBox final : public QWidget
{
public:
    CodeBox(const QColor &color)
        : m_color(color)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(RosterStyle::tint(m_color, 0.5), 1));
        painter.setBrush(RosterStyle::tint(m_color, 0.08));
        // Insetting by half a pixel centres the one-pixel pen inside the edge pixels: a box 300
        // wide is outlined from 0.5 to 299.5. On the bare rectangle, half of the line would fall
        // outside and be clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }

private:
    QColor m_color;
};

} // namespace

InvitationCodesDialog::InvitationCodesDialog(
    const std::optional<QString> &studentCode, const std::optional<QString> &parentCode, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("invitationCodesDialog"));
    setWindowTitle(QStringLiteral("أكواد الدعوة"));
    setMinimumWidth(380);

    auto *title = new QLabel(QStringLiteral("أكواد الدعوة"));
    title->setObjectName(QStringLiteral("invitationCodesTitle"));
    StyleRole::set(title, StyleRole::dialogTitle);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);
    column->addWidget(title);
    // Tests whether a code is present, not whether it has text, so an empty string would still get
    // its section. With neither code, only the title and the close button remain.
    if (studentCode) {
        column->addWidget(section(QStringLiteral("studentCodeSection"), QStringLiteral("كود الطالب:"),
            _buildCodeItem(QStringLiteral("studentCode"), *studentCode, QStringLiteral("school"),
                RosterStyle::blue, QStringLiteral("كود الدعوة للطالب"))));
    }
    if (parentCode) {
        column->addWidget(section(QStringLiteral("parentCodeSection"), QStringLiteral("كود ولي الأمر:"),
            _buildCodeItem(QStringLiteral("parentCode"), *parentCode, QStringLiteral("family"),
                RosterStyle::green, QStringLiteral("كود دعوة ولي الأمر"))));
    }
    auto *close = new AppButton(QStringLiteral("إغلاق"), AppButtonType::text, AppButtonSize::medium);
    close->setObjectName(QStringLiteral("invitationCodesCloseButton"));
    connect(close, &QAbstractButton::clicked, this, &QDialog::accept);
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    actions->addWidget(close);
    column->addLayout(actions);
}

InvitationCodesDialog *InvitationCodesDialog::open(
    QWidget *parent, const std::optional<QString> &studentCode, const std::optional<QString> &parentCode)
{
    auto *dialog = new InvitationCodesDialog(studentCode, parentCode, parent);
    // Closing destroys the dialog, so a caller must not use the returned pointer after that; a
    // QPointer would notice the deletion.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The qualified name is needed because the static open of this class hides QDialog::open. The
    // call makes the dialog window modal and returns at once.
    dialog->QDialog::open();
    return dialog;
}

// Takes `codeItem` into the new box's layout, which makes it a child of that box.
QWidget *InvitationCodesDialog::section(const QString &objectName, const QString &caption, QWidget *codeItem)
{
    auto *box = new QWidget;
    box->setObjectName(objectName);
    auto *label = new QLabel(caption);
    label->setFont(AppTypography::bodyMediumStyle().withWeight(700).font());
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(label);
    column->addWidget(codeItem);
    return box;
}

QWidget *InvitationCodesDialog::_buildCodeItem(const QString &objectName, const QString &code,
    const QString &iconName, const QColor &color, const QString &copyLabel)
{
    auto *box = new CodeBox(color);
    auto *icon = new QLabel;
    icon->setPixmap(RosterStyle::iconPixmap(iconName, 22, color, devicePixelRatioF()));
    auto *text = new QLabel(code);
    text->setObjectName(objectName + QStringLiteral("Text"));
    // Shows the code character for character; by default QLabel guesses the format and could read
    // a code with markup in it as rich text.
    text->setTextFormat(Qt::PlainText);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setFont(AppTypography::titleMediumStyle().withWeight(700).font());
    // The code stands beside its icon, also in a right-to-left dialog.
    text->setAlignment(
        Qt::AlignAbsolute | Qt::AlignVCenter | (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft));
    auto *copy = new QToolButton;
    copy->setObjectName(objectName + QStringLiteral("CopyButton"));
    copy->setIcon(RosterStyle::icon(QStringLiteral("copy"), color));
    copy->setIconSize(QSize(20, 20));
    copy->setAutoRaise(true);
    copy->setToolTip(copyLabel);
    // The button has an icon and no text, so this name is what a screen reader can announce.
    copy->setAccessibleName(copyLabel);
    copy->setCursor(Qt::PointingHandCursor);
    // `code` and `copyLabel` are captured by value, because the references passed in may be gone
    // by the time of a click. With `this` as context, the connection ends together with the
    // dialog.
    connect(copy, &QToolButton::clicked, this, [this, code, copyLabel] {
        QGuiApplication::clipboard()->setText(code);
        // Said in the roster's window, which the dialog stands over.
        SnackBar::show(parentWidget() ? parentWidget() : this, QStringLiteral("تم نسخ ") + copyLabel,
            SnackBarKind::success);
    });

    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(10);
    // A horizontal layout mirrors in a right-to-left dialog, so the icon then stands at the right
    // and the copy button at the left.
    row->addWidget(icon);
    row->addWidget(text, 1);
    row->addWidget(copy);
    return box;
}
