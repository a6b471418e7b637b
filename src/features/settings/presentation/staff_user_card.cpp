/*
 * Lays out one account as a row of avatar, details and role chip, all inside the constructor. The
 * user is read once and not stored, so a changed account needs a new card. Optional contact lines
 * go through infoLine(), which adds nothing to the card itself but returns a widget for the
 * details column to take over.
 */
#include "features/settings/presentation/staff_user_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"
#include "core/utils/first_character.h"
#include "features/settings/bloc/staff_account_roles.h"
#include "shared/widgets/elided_label.h"

namespace {

constexpr int avatarSize = 44;
constexpr int iconSize = 16;

// A line of the card: a small icon and the text, cut with an ellipsis when too long.
QWidget *infoLine(AppIcon icon, const QString &text, const QString &name, const QColor &colour, qreal ratio)
{
    auto *line = new QWidget;
    line->setObjectName(name);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *mark = new QLabel;
    mark->setPixmap(AppIcons::pixmap(icon, iconSize, colour, ratio));
    row->addWidget(mark);
    // The text is named after its line, so "staffUserEmail" contains "staffUserEmailText" and the
    // two can be looked up separately.
    auto *label = new ElidedLabel(name + QStringLiteral("Text"));
    StyleRole::set(label, StyleRole::mutedText);
    label->setFullText(text);
    row->addWidget(label, 1);
    return line;
}

} // namespace

StaffUserCard::StaffUserCard(const CenterUser &user, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("staffUserCard_") + user.id);
    StyleRole::set(this, StyleRole::card);
    const ToneColors blue = ToneColors::of(Tone::blue);
    const ToneColors grey = ToneColors::of(Tone::grey);
    // infoLine() is a free function with no card to ask, so the ratio is read here and passed in.
    const qreal ratio = devicePixelRatioF();

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);

    auto *avatar = new QLabel(firstCharacter(user.fullName).toUpper());
    avatar->setObjectName(QStringLiteral("staffUserAvatar"));
    avatar->setFixedSize(avatarSize, avatarSize);
    avatar->setAlignment(Qt::AlignCenter);
    // The first arg() turns %1 into 22, half of the 44 pixel side, which makes the label round.
    // The lowest markers left are then %2 and %3, which the two-argument call fills with
    // background and text colour.
    avatar->setStyleSheet(
        QStringLiteral("QLabel { border-radius: %1px; background: %2; color: %3; font-weight: bold; "
                       "font-size: 18px; }")
            .arg(avatarSize / 2)
            .arg(blue.tint.name(), blue.strong.name()));
    row->addWidget(avatar, 0, Qt::AlignTop);

    auto *details = new QVBoxLayout;
    details->setSpacing(4);
    auto *name = new ElidedLabel(QStringLiteral("staffUserName"));
    name->setFullText(user.fullName);
    name->setStyleSheet(QStringLiteral("font-weight: bold;"));
    details->addWidget(name);
    // The e-mail is optional, so its presence is tested before it is dereferenced. An absent and
    // an empty address both leave the line out, with no gap in the column.
    if (user.email && !user.email->isEmpty())
        details->addWidget(
            infoLine(AppIcon::inbox, *user.email, QStringLiteral("staffUserEmail"), grey.strong, ratio));
    if (!user.phone.isEmpty())
        details->addWidget(
            infoLine(AppIcon::phone, user.phone, QStringLiteral("staffUserPhone"), grey.strong, ratio));
    row->addLayout(details, 1);

    const bool highlighted = StaffAccountRoles::isHighlighted(user.role);
    auto *chip = new QLabel(StaffAccountRoles::cardLabel(user.role, AppStrings::of()));
    chip->setObjectName(QStringLiteral("staffUserRole"));
    // The property records the state on the widget, but the style below does not select on it: the
    // colours are picked from the bool, so changing the property later would not recolour the
    // chip.
    chip->setProperty("highlighted", highlighted);
    chip->setStyleSheet(
        QStringLiteral("QLabel { border-radius: 12px; padding: 4px 12px; background: %1; color: %2; "
                       "font-weight: 600; }")
            .arg(highlighted ? blue.tint.name() : grey.tint.name(),
                highlighted ? blue.deep.name() : grey.deep.name()));
    row->addWidget(chip, 0, Qt::AlignVCenter);
}
