/*
 * Builds the form once, then lets two handlers restyle it: chooseRole repaints the role chips and
 * the description box, and followCubit turns the submit button on or off. The chosen role lives in
 * m_role, not in the chips, and submit sends it with the typed texts and the password drawn at
 * construction. The cubit answers through signals: a state change refreshes the button, and a
 * success accepts the dialog. Nothing here closes the dialog on a failure, so the entries stay for
 * another try.
 */
#include "features/settings/presentation/add_member_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/color_alpha.h"
#include "features/settings/bloc/staff_role_catalog.h"
#include "features/settings/bloc/team_management_cubit.h"
#include "features/settings/presentation/settings_tiles.h"
#include "features/settings/presentation/staff_role_look.h"
#include "platform/async.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_fit.h"
#include "shared/widgets/flow_layout.h"

namespace {

const QColor accentBlue(0xFF3B82F6);

// Makes a line edit whose label is its placeholder, with a leading icon. It has no parent yet; the
// layout it is added to gives it one.
QLineEdit *field(const QString &name, const QString &label, AppIcon icon)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setPlaceholderText(label);
    // The placeholder goes once something is typed; a screen reader keeps the name.
    edit->setAccessibleName(label);
    edit->addAction(AppIcons::icon(icon, QColor(0xFF64748B)), QLineEdit::LeadingPosition);
    return edit;
}

} // namespace

// The first role is receptionKey, so a role is chosen even when no chip is pressed. The widgets
// are made before the cubit is connected, because chooseRole and followCubit use them without
// checking that they exist.
AddMemberDialog::AddMemberDialog(TeamManagementCubit &cubit, QWidget *parent)
    : QDialog(parent)
    , m_cubit(cubit)
    , m_password(TeamManagementCubit::newInitialPassword())
    , m_role(StaffRoles::receptionKey)
{
    setObjectName(QStringLiteral("addMemberDialog"));
    setWindowTitle(QStringLiteral("إضافة عضو جديد"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);

    auto *title = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(AppIcon::personAdd, 24, accentBlue));
    title->addWidget(icon);
    title->addWidget(SettingsTiles::label(QStringLiteral("إضافة عضو جديد"), 18, 700), 1);
    layout->addLayout(title);

    m_name = field(QStringLiteral("addMemberName"), QStringLiteral("الاسم الكامل"), AppIcon::person);
    layout->addWidget(m_name);
    m_phone = field(QStringLiteral("addMemberPhone"), QStringLiteral("رقم الهاتف"), AppIcon::phone);
    // A hint for on-screen keyboards; it does not validate, so other characters can still be typed
    // or pasted and reach submit.
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    layout->addWidget(m_phone);

    layout->addWidget(SettingsTiles::label(QStringLiteral("اختر الدور:"), 14, 600));
    auto *chips = new QWidget;
    auto *flow = new FlowLayout(8, 8, chips);
    for (const StaffRole &role : StaffRoles::staffRoleCatalog()) {
        auto *chip = new QPushButton(
            AppIcons::icon(StaffRoleLook::roleIcon(role.key), QColor(role.color)), role.nameAr);
        // All chips share this name on purpose: chooseRole collects them by it. The roleKey
        // property below then tells them apart.
        chip->setObjectName(QStringLiteral("addMemberRoleChip"));
        chip->setProperty("roleKey", role.key);
        chip->setCursor(Qt::PointingHandCursor);
        // The key is copied into the lambda, since the loop's role reference is gone by the time a
        // chip is clicked.
        connect(chip, &QPushButton::clicked, this, [this, key = role.key] { chooseRole(key); });
        flow->addWidget(chip);
    }
    layout->addWidget(chips);

    m_description = new QFrame;
    m_description->setObjectName(QStringLiteral("addMemberDescriptionBox"));
    auto *descriptionRow = new QHBoxLayout(m_description);
    descriptionRow->setContentsMargins(12, 10, 12, 10);
    auto *info = new QLabel;
    info->setObjectName(QStringLiteral("addMemberDescriptionIcon"));
    descriptionRow->addWidget(info, 0, Qt::AlignTop);
    // Left empty here; chooseRole writes the text, and finds this label and the icon beside it by
    // their object names.
    QLabel *description = SettingsTiles::label(QString(), 13);
    description->setObjectName(QStringLiteral("addMemberDescription"));
    descriptionRow->addWidget(description, 1);
    layout->addWidget(m_description);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new AppButton(QStringLiteral("إلغاء"), AppButtonType::text, AppButtonSize::medium);
    cancel->setObjectName(QStringLiteral("addMemberCancel"));
    connect(cancel, &AppButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    m_submit = new AppButton(QStringLiteral("إضافة"), AppButtonType::primary, AppButtonSize::medium);
    m_submit->setObjectName(QStringLiteral("addMemberSubmit"));
    m_submit->setIcon(AppIcons::icon(AppIcon::check, Qt::white));
    connect(m_submit, &AppButton::clicked, this, &AddMemberDialog::submit);
    actions->addWidget(m_submit);
    layout->addLayout(actions);

    connect(&m_cubit, &TeamManagementCubit::stateChanged, this, &AddMemberDialog::followCubit);
    // Success closes the dialog as accepted, while Cancel above rejects it, so a caller can tell
    // the two apart by the result.
    connect(&m_cubit, &TeamManagementCubit::creationSucceeded, this, &QDialog::accept);
    // Both run once by hand: the first paints the chips and the description for the initial role,
    // the second catches a creation that was already running before the signal was connected.
    chooseRole(m_role);
    followCubit();
    DialogFit::resizeWithin(this, QSize(400, 560));
}

// Stores the role and repaints every chip, not just the two that changed, so exactly the chip
// whose key matches is drawn as selected. It is used for the initial role as well as for clicks.
void AddMemberDialog::chooseRole(const QString &key)
{
    m_role = key;
    for (auto *chip : findChildren<QPushButton *>(QStringLiteral("addMemberRoleChip"))) {
        // The result is dereferenced at once, so a chip's roleKey must be one that find knows; the
        // constructor takes the keys from the catalogue.
        const StaffRole *role = StaffRoles::find(chip->property("roleKey").toString());
        const bool chosen = role->key == key;
        chip->setProperty("selected", chosen);
        const QColor color(role->color);
        // The chosen chip gets a 20% tint of the role's colour and a 2px border, the others a
        // transparent ground and a 1px grey one. Each branch sets the whole style, so nothing of
        // the previous look remains.
        chip->setStyleSheet(chosen
                ? QStringLiteral("QPushButton { background: %1; border: 2px solid %2; border-radius: 16px; "
                                 "padding: 6px 12px; font-weight: 700; color: %2; }")
                      .arg(ColorAlpha::hexArgb(color, 0.2), color.name())
                : QStringLiteral(
                    "QPushButton { background: transparent; border: 1px solid %1; border-radius: 16px; "
                    "padding: 6px 12px; color: palette(window-text); }")
                      .arg(QColor(0xFFCBD5E1).name()));
    }
    const StaffRole &role = StaffRoles::entryFor(key);
    const QColor color(role.color);
    // The selector names the box itself, so the tint and the rounding are not inherited by the
    // icon and the text inside it.
    m_description->setStyleSheet(
        QStringLiteral("#addMemberDescriptionBox { background: %1; border-radius: 10px; }")
            .arg(ColorAlpha::hexArgb(color, 0.1)));
    findChild<QLabel *>(QStringLiteral("addMemberDescriptionIcon"))
        ->setPixmap(AppIcons::pixmap(AppIcon::info, 18, color));
    findChild<QLabel *>(QStringLiteral("addMemberDescription"))->setText(role.description);
}

// Ignores a press while a creation runs, even if it arrives before the button is disabled. The
// texts go to the cubit as typed, without a check here, and the dialog stays open until
// creationSucceeded.
void AddMemberDialog::submit()
{
    if (m_cubit.state().isCreating)
        return;
    QCoro::Task<> creating = m_cubit._createMember(m_name->text(), m_phone->text(), m_role, m_password);
    Async::start(std::move(creating));
}

void AddMemberDialog::followCubit()
{
    m_submit->setEnabled(!m_cubit.state().isCreating);
}
