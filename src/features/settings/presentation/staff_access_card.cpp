/*
 * Builds a dialog that hands over an account's sign-in details and leaves by a single button.
 * show() constructs it, marks it for deletion on close and opens it without blocking, so control
 * returns straight to the caller. The constructor puts name, role, phone and password into labels,
 * and keeps the last two as members because copyAccess() needs them later. The done button closes
 * through accept(), while reject() is emptied so that Qt's other closing routes have no effect.
 */
#include "features/settings/presentation/staff_access_card.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "features/settings/presentation/settings_tiles.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_fit.h"
#include "shared/widgets/snack_bar.h"

namespace {

const QColor accentBlue(0xFF3B82F6);
const QColor successGreen(0xFF22C55E);
const QColor mutedGrey(0xFF64748B);

} // namespace

// The returned pointer is valid only until the card closes, because the card then deletes itself.
// A parent also owns it as a Qt child and takes an open card with it when destroyed.
StaffAccessCard *StaffAccessCard::show(QWidget *parent, const QString &name, const QString &phone,
    const QString &password, const QString &roleLabel)
{
    auto *card = new StaffAccessCard(name, phone, password, roleLabel, parent);
    card->setAttribute(Qt::WA_DeleteOnClose);
    // open() shows the card window-modal and returns at once, whereas exec() would hold the caller
    // here until it closed.
    card->open();
    return card;
}

QString StaffAccessCard::accessText(const QString &phone, const QString &password)
{
    // The two-argument arg() fills both markers in one pass, so a value that itself looks like a
    // marker is left alone. Phone "0100" with password "ab%1" gives a second line ending in
    // "ab%1". The phone must come first, since %1 stands on the phone line.
    return QStringLiteral("رقم الدخول: %1\nكلمة المرور: %2").arg(phone, password);
}

StaffAccessCard::StaffAccessCard(const QString &name, const QString &phone, const QString &password,
    const QString &roleLabel, QWidget *parent)
    : QDialog(parent)
    , m_phone(phone)
    , m_password(password)
{
    setObjectName(QStringLiteral("staffAccessCard"));
    setWindowTitle(QStringLiteral("تم إنشاء الحساب بنجاح!"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(14);

    auto *title = new QHBoxLayout;
    auto *done = new QLabel;
    done->setPixmap(AppIcons::pixmap(AppIcon::checkCircle, 28, successGreen, devicePixelRatioF()));
    title->addWidget(done);
    title->addWidget(SettingsTiles::label(QStringLiteral("تم إنشاء الحساب بنجاح!"), 18, 700), 1);
    layout->addLayout(title);

    auto *frame = new QFrame;
    // The style below selects by this name. QLabel derives from QFrame, so a selector on the
    // QFrame type would draw the border around the labels inside as well.
    frame->setObjectName(QStringLiteral("staffAccessFrame"));
    frame->setMinimumWidth(350);
    frame->setStyleSheet(QStringLiteral("#staffAccessFrame { border: 1px solid %1; border-radius: 12px; }")
                             .arg(QColor(0xFFCBD5E1).name()));
    auto *body = new QVBoxLayout(frame);
    body->setContentsMargins(20, 16, 20, 16);
    body->setSpacing(8);
    const QString initial = name.isEmpty() ? QString() : name.left(1).toUpper();
    QLabel *avatar = SettingsTiles::label(initial, 24, 700, Qt::white);
    avatar->setObjectName(QStringLiteral("staffAccessAvatar"));
    avatar->setWordWrap(false);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(56, 56);
    // A radius of 28 is half the fixed side of 56, which turns the square label into a circle;
    // change the two together.
    avatar->setStyleSheet(
        QStringLiteral("color: white; background: %1; border-radius: 28px;").arg(accentBlue.name()));
    body->addWidget(avatar, 0, Qt::AlignHCenter);
    QLabel *shownName = SettingsTiles::label(name, 17, 700);
    shownName->setObjectName(QStringLiteral("staffAccessName"));
    shownName->setAlignment(Qt::AlignCenter);
    body->addWidget(shownName);
    QLabel *role = SettingsTiles::label(roleLabel, 13, 500, mutedGrey);
    role->setObjectName(QStringLiteral("staffAccessRole"));
    role->setAlignment(Qt::AlignCenter);
    body->addWidget(role);
    body->addSpacing(6);
    body->addWidget(_buildInfoRow(
        AppIcon::phone, QStringLiteral("رقم الهاتف"), phone, QStringLiteral("staffAccessPhone")));
    body->addWidget(_buildInfoRow(
        AppIcon::lock, QStringLiteral("كلمة المرور"), password, QStringLiteral("staffAccessPassword")));
    layout->addWidget(frame);

    auto *copy
        = new AppButton(QStringLiteral("نسخ البيانات"), AppButtonType::outlined, AppButtonSize::medium);
    copy->setObjectName(QStringLiteral("staffAccessCopy"));
    copy->setIcon(AppIcons::icon(AppIcon::copy, accentBlue));
    connect(copy, &AppButton::clicked, this, &StaffAccessCard::copyAccess);
    layout->addWidget(copy);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *close = new AppButton(QStringLiteral("تم"), AppButtonType::primary, AppButtonSize::medium);
    close->setObjectName(QStringLiteral("staffAccessDone"));
    // accept() is not overridden here, so it still closes the card, and the delete-on-close
    // attribute then frees it.
    connect(close, &AppButton::clicked, this, &QDialog::accept);
    actions->addWidget(close);
    layout->addLayout(actions);
    DialogFit::resizeWithin(this, QSize(420, 560));
}

// QDialog sends both Escape and a window close request through reject(). The body must stay free
// of a call to QDialog::reject(), or both would dismiss the card.
void StaffAccessCard::reject()
{
    // The password cannot be shown again once the card is gone, so only "تم" closes it.
}

QWidget *StaffAccessCard::_buildInfoRow(
    AppIcon icon, const QString &label, const QString &value, const QString &valueName)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *shownIcon = new QLabel;
    // This method is static and has no card to ask for a pixel ratio, so the icon is drawn with
    // the default of the pixmap call.
    shownIcon->setPixmap(AppIcons::pixmap(icon, 18, mutedGrey));
    layout->addWidget(shownIcon);
    QLabel *caption = SettingsTiles::label(label + QStringLiteral(": "), 14, 400, mutedGrey);
    caption->setWordWrap(false);
    layout->addWidget(caption);
    QLabel *shownValue = SettingsTiles::label(value, 15, 700);
    shownValue->setObjectName(valueName);
    shownValue->setWordWrap(false);
    shownValue->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A phone number or a password reads left to right even inside an Arabic screen.
    shownValue->setLayoutDirection(Qt::LeftToRight);
    shownValue->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(shownValue, 1);
    return row;
}

void StaffAccessCard::copyAccess()
{
    // The text comes from the stored members, not from the labels, so a change to how the rows are
    // drawn cannot alter what is copied.
    QGuiApplication::clipboard()->setText(accessText(m_phone, m_password));
    SnackBar::show(this, QStringLiteral("تم نسخ البيانات"), SnackBarKind::success);
}
