/*
 * Builds the card of one team member as plain widgets, with no class and no stored state.
 * _buildMemberCard() takes the look from the catalogue entry and the permission chips from the
 * access table, two separate sources. Choices leave through the two callbacks, which are wired up
 * only when the card is editable; otherwise the role is plain text. The card does not update
 * itself after a change, so the caller has to build a new one.
 */
#include "features/settings/presentation/team_member_card.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/providers/role_access.h"
#include "core/theme/color_alpha.h"
#include "core/theme/theme_manager.h"
#include "features/settings/bloc/staff_account_roles.h"
#include "features/settings/bloc/staff_role_catalog.h"
#include "features/settings/presentation/settings_tiles.h"
#include "features/settings/presentation/staff_role_look.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/popup_choice.h"

namespace {

const QColor red(0xFFEF4444);
const QColor grey(0xFF64748B);

QWidget *roleSelector(
    const TeamMember &member, const StaffRole &entry, std::function<void(const QString &)> onRoleChosen)
{
    auto *combo = new QComboBox;
    combo->setObjectName(QStringLiteral("memberRoleSelector"));
    const AppStrings strings = AppStrings::of();
    // The role key is stored as item data beside the translated name, so lookup and callback work
    // on keys whatever the language.
    for (const StaffRole &role : StaffRoles::staffRoleCatalog())
        combo->addItem(AppIcons::icon(StaffRoleLook::roleIcon(role.key), QColor(role.color)),
            role.nameIn(strings), role.key);
    // A member without a role counts as reception, the same fallback used for the permission
    // chips. findData() gives -1 for a key outside the catalogue, which leaves the selector with
    // nothing selected.
    const int stored = combo->findData(member.role.value_or(StaffRoles::receptionKey));
    combo->setCurrentIndex(stored);
    // Edged in the role's colour; with the keyboard on it, in the accent as a focused text field
    // (a pixel less padding keeps the box its size).
    combo->setStyleSheet(
        QStringLiteral("QComboBox { border: 1px solid %1; border-radius: 8px; padding: 4px 10px; } "
                       "QComboBox:focus { border: 2px solid %2; padding: 3px 9px; }")
            .arg(QColor(entry.color).name(), ThemeManager::instance().theme().components.accent.name()));
    PopupChoice::install(combo);
    // activated is sent for a user's choice and not for setCurrentIndex(), so the reset inside the
    // handler does not call it again. It is also sent when the role already held is picked, so the
    // callback must cope with an unchanged role.
    QObject::connect(combo, &QComboBox::activated, combo,
        [combo, stored, onRoleChosen = std::move(onRoleChosen)](int index) {
            // The selector shows the stored role: a change shows once it is written.
            const QString chosen = combo->itemData(index).toString();
            // The chosen key is already copied and the selector is reset before the callback runs.
            // The callback comes last, since it can lead to the list being rebuilt and this
            // selector replaced.
            combo->setCurrentIndex(stored);
            onRoleChosen(chosen);
        });
    return combo;
}

} // namespace

namespace TeamMemberCard {

QWidget *_buildPermissionChip(const QString &area)
{
    const StaffRoleLook::AreaLook look = StaffRoleLook::area(area);
    auto *chip = new QFrame;
    chip->setObjectName(QStringLiteral("permissionChip"));
    // The fill and the edge are one colour at opacities 0.1 and 0.3. QColor::name() would drop the
    // alpha, hence the ARGB form. Selecting by object name keeps the border off the icon and text
    // labels inside, which are QFrames too.
    chip->setStyleSheet(
        QStringLiteral("#permissionChip { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(ColorAlpha::hexArgb(look.color, 0.1), ColorAlpha::hexArgb(look.color, 0.3)));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 3, 8, 3);
    row->setSpacing(4);
    auto *icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(look.icon, 14, look.color));
    row->addWidget(icon);
    QLabel *label = SettingsTiles::label(look.label, 12, 500, look.color);
    label->setObjectName(QStringLiteral("permissionChipLabel"));
    label->setWordWrap(false);
    row->addWidget(label);
    return chip;
}

QWidget *_buildMemberCard(const TeamMember &member, bool editable, bool dark,
    std::function<void(const QString &)> onRoleChosen, std::function<void()> onDelete)
{
    // The entry decides the colour and the icon, while the role text and the chips further down
    // are worked out from member.role itself.
    const StaffRole &entry = StaffRoles::entryFor(member.role);
    const QColor color(entry.color);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("teamMemberCard"));
    // The cards share one object name, so this property is what tells one member's card from
    // another's.
    card->setProperty("memberId", member.id);
    card->setStyleSheet(QStringLiteral("#teamMemberCard { border: 1px solid %1; border-radius: 14px; }")
                            .arg(QColor(dark ? 0xFF374151 : 0xFFE2E8F0).name()));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(10);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    auto *avatar = new QLabel;
    avatar->setFixedSize(44, 44);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setPixmap(AppIcons::pixmap(StaffRoleLook::roleIcon(entry.key), 22, color));
    // The radius of 22 is half the 44 pixel side, giving a circle, here tinted with the role
    // colour at opacity 0.2.
    avatar->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 22px;").arg(ColorAlpha::hexArgb(color, 0.2)));
    top->addWidget(avatar);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    // The fallback text covers a member whose name is absent, matching the one used in the delete
    // question.
    QLabel *name = SettingsTiles::label(member.fullName.value_or(QStringLiteral("بدون اسم")), 15, 700);
    name->setObjectName(QStringLiteral("memberName"));
    nameRow->addWidget(name);
    if (!member.isActive) {
        QLabel *badge = SettingsTiles::label(QStringLiteral("غير نشط"), 11, 600, Qt::white);
        badge->setObjectName(QStringLiteral("memberInactiveBadge"));
        badge->setWordWrap(false);
        badge->setStyleSheet(
            QStringLiteral("color: white; background: %1; border-radius: 8px; padding: 2px 8px;")
                .arg(red.name()));
        nameRow->addWidget(badge);
    }
    nameRow->addStretch(1);
    texts->addLayout(nameRow);
    auto *phoneRow = new QHBoxLayout;
    phoneRow->setSpacing(6);
    auto *phoneIcon = new QLabel;
    phoneIcon->setPixmap(AppIcons::pixmap(AppIcon::phone, 14, grey));
    phoneRow->addWidget(phoneIcon);
    QLabel *phone = SettingsTiles::label(member.phone, 13, 400, grey);
    phone->setObjectName(QStringLiteral("memberPhone"));
    // Keeps the digits and a leading plus in reading order when the surrounding screen runs right
    // to left.
    phone->setLayoutDirection(Qt::LeftToRight);
    phone->setWordWrap(false);
    phoneRow->addWidget(phone);
    phoneRow->addStretch(1);
    texts->addLayout(phoneRow);
    top->addLayout(texts, 1);

    if (editable) {
        // Moving the callback is fine because this is its last use; the selector's handler owns it
        // from here on.
        top->addWidget(roleSelector(member, entry, std::move(onRoleChosen)));
        auto *remove = new QToolButton;
        remove->setObjectName(QStringLiteral("memberDelete"));
        const QString removeName = AppStrings::of().pick(u"حذف العضو", u"Delete member");
        remove->setToolTip(removeName);
        remove->setAccessibleName(removeName);
        remove->setIcon(AppIcons::icon(AppIcon::remove, red));
        remove->setAutoRaise(true);
        // The button is the context object, so the callback and all it captured are released with
        // the button. Confirmation is left to the callback: a click calls it directly.
        QObject::connect(
            remove, &QToolButton::clicked, remove, [onDelete = std::move(onDelete)] { onDelete(); });
        top->addWidget(remove);
    } else {
        // Not a staff role this section gives: shown by its name, never written over from here.
        QLabel *role = SettingsTiles::label(
            StaffAccountRoles::cardLabel(member.role.value_or(QString()), AppStrings::of()), 13, 600, grey);
        role->setObjectName(QStringLiteral("memberRoleReadOnly"));
        role->setWordWrap(false);
        top->addWidget(role);
    }
    layout->addLayout(top);

    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    // The divider uses the same pair of greys as the card's border, so a change to one theme
    // colour belongs in both places.
    line->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(dark ? 0xFF374151 : 0xFFE2E8F0).name()));
    layout->addWidget(line);
    auto *permissions = new QHBoxLayout;
    permissions->setSpacing(8);
    auto *shield = new QLabel;
    shield->setPixmap(AppIcons::pixmap(AppIcon::shield, 16, grey));
    // Icon and caption are aligned to the top so that they stay beside the first line of chips
    // when the chips wrap.
    permissions->addWidget(shield, 0, Qt::AlignTop);
    QLabel *caption = SettingsTiles::label(QStringLiteral("الصلاحيات: "), 12, 500, grey);
    caption->setWordWrap(false);
    permissions->addWidget(caption, 0, Qt::AlignTop);
    auto *chips = new QWidget;
    // The layout is created on the chips widget, which therefore owns it and becomes the parent of
    // the chips added below. With no areas the widget stays empty beside the caption.
    auto *flow = new FlowLayout(6, 6, chips);
    // What the account opens, from the access table: a role outside the catalogue draws the
    // reception's look, never its reach.
    for (const QString &area : RoleAccess::areasOf(member.role.value_or(StaffRoles::receptionKey)))
        flow->addWidget(_buildPermissionChip(area));
    permissions->addWidget(chips, 1);
    layout->addLayout(permissions);
    return card;
}

} // namespace TeamMemberCard
