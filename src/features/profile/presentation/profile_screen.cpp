/*
 * Shows the user's profile as a cover, a summary card and an edit form, and saves through a cubit.
 * The builders create empty widgets; the constructor then connects them and fills the form once.
 * From there the card follows the cubit's state through render, while the form keeps what the user
 * types. Colours are set apart from the texts, in applyTheme, and arrange switches between a row
 * and a stack as the window's width changes.
 */
#include "features/profile/presentation/profile_screen.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>

#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "core/theme/tone_colors.h"
#include "core/utils/first_character.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/form_field.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/vertical_scroll_area.h"
#include "shared/widgets/window_width_watcher.h"

namespace {

const QString notGiven = QStringLiteral("غير محدد");
constexpr int avatarSize = 96;
constexpr int iconSize = 18;

// The field has no parent yet; the form's layout adopts it.
QLineEdit *textField(const QString &name)
{
    auto *field = new QLineEdit;
    field->setObjectName(name);
    field->setMinimumHeight(44);
    return field;
}

// Two fields beside each other.
QHBoxLayout *pair(QWidget *first, QWidget *second)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    // Equal stretch factors give both fields the same share of the width.
    row->addWidget(first, 1);
    row->addWidget(second, 1);
    return row;
}

} // namespace

// The cubit has loaded its state by the time this body runs, so no state change will announce it;
// the fields, the card and the colours are set by hand at the end. The builders come before the
// connections, which use the widgets they create.
ProfileScreen::ProfileScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("profileScreen"));
    auto *content = new QWidget;
    StyleRole::set(content, StyleRole::page);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildCoverHeader());

    // A plain QBoxLayout, because arrange changes its direction later and QHBoxLayout is meant for
    // one.
    m_body = new QBoxLayout(QBoxLayout::LeftToRight);
    m_body->setContentsMargins(20, 20, 20, 20);
    m_body->setSpacing(20);
    // The card and the form share the width 3 to 7: of 1000 free pixels about 300 and 700, as far
    // as their size limits allow.
    m_body->addWidget(buildProfileCard(), 3, Qt::AlignTop);
    m_body->addWidget(buildDetailedForm(), 7, Qt::AlignTop);
    column->addLayout(m_body);
    column->addStretch(1);

    QScrollArea *scroll = VerticalScrollArea::make(QStringLiteral("profileScroll"));
    scroll->setWidget(content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    m_width = new WindowWidthWatcher(this);
    connect(m_width, &WindowWidthWatcher::wideChanged, this, &ProfileScreen::arrange);
    // The signal tells of changes, so the arrangement for the starting width is applied here.
    arrange(m_width->isWide());

    // The fields are read at the moment of the click.
    connect(m_save, &AppButton::clicked, this, [this] { m_cubit.save(typed()); });
    connect(&m_cubit, &ProfileCubit::stateChanged, this, [this] { render(m_cubit.state()); });
    connect(&m_cubit, &ProfileCubit::saved, this,
        [this] { SnackBar::show(this, AppStrings::of().saveSuccess(), SnackBarKind::success); });
    connect(&m_cubit, &ProfileCubit::saveFailed, this, [this](const QString &error) {
        SnackBar::show(this, AppStrings::of().error() + QStringLiteral(": ") + error, SnackBarKind::failure);
    });
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &ProfileScreen::applyTheme);

    // The fields are filled once; a save does not fill them again.
    const ProfileDetails &loaded = m_cubit.state().details;
    m_fullName->setText(loaded.fullName);
    m_jobTitle->setText(loaded.jobTitle);
    m_phone->setText(loaded.phone);
    m_address->setText(loaded.address);
    m_bio->setPlainText(loaded.bio);
    // Needs the cover, the avatar and the card's icon labels, which have no colours or pixmaps
    // before this call.
    applyTheme();
    render(m_cubit.state());
}

// The background is left to applyTheme, as its gradient depends on the theme.
QFrame *ProfileScreen::buildCoverHeader()
{
    m_cover = new QFrame;
    m_cover->setObjectName(QStringLiteral("profileCover"));
    m_cover->setFixedHeight(200);
    auto *layout = new QVBoxLayout(m_cover);
    layout->setContentsMargins(32, 24, 32, 24);
    layout->addStretch(1);
    auto *title = new QLabel(QStringLiteral("الملف الشخصي"));
    title->setObjectName(QStringLiteral("profileCoverTitle"));
    title->setStyleSheet(
        QStringLiteral("color: white; background: transparent; font-size: 30px; font-weight: bold;"));
    layout->addWidget(title, 0, Qt::AlignLeading | Qt::AlignBottom);
    return m_cover;
}

// Leaves the labels empty: render writes the texts, applyTheme draws the avatar's background and
// the icons.
QFrame *ProfileScreen::buildProfileCard()
{
    m_card = new QFrame;
    m_card->setObjectName(QStringLiteral("profileCard"));
    StyleRole::set(m_card, StyleRole::card);
    auto *column = new QVBoxLayout(m_card);
    column->setContentsMargins(20, 24, 20, 24);
    column->setSpacing(10);

    m_avatar = new QLabel;
    m_avatar->setObjectName(QStringLiteral("profileAvatar"));
    // Has to be a square, so that the radius of half its side in applyTheme, 96 / 2 = 48, makes a
    // circle.
    m_avatar->setFixedSize(avatarSize, avatarSize);
    m_avatar->setAlignment(Qt::AlignCenter);
    column->addWidget(m_avatar, 0, Qt::AlignHCenter);

    m_cardName = new QLabel;
    m_cardName->setObjectName(QStringLiteral("profileCardName"));
    m_cardName->setAlignment(Qt::AlignCenter);
    m_cardName->setWordWrap(true);
    m_cardName->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    column->addWidget(m_cardName);

    m_cardJobTitle = new QLabel;
    m_cardJobTitle->setObjectName(QStringLiteral("profileCardJobTitle"));
    m_cardJobTitle->setAlignment(Qt::AlignCenter);
    m_cardJobTitle->setWordWrap(true);
    StyleRole::set(m_cardJobTitle, StyleRole::mutedText);
    column->addWidget(m_cardJobTitle);

    auto *divider = new QFrame;
    StyleRole::set(divider, StyleRole::divider);
    divider->setFixedHeight(1);
    column->addSpacing(6);
    column->addWidget(divider);
    column->addSpacing(6);

    // Adds a line with an icon and a text to the card and returns the text label for render to
    // fill. The icon label goes to m_cardIcons without a pixmap.
    const auto infoRow = [this, column](AppIcon icon, const QString &name) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        auto *mark = new QLabel;
        mark->setFixedSize(iconSize, iconSize);
        // Remembers which icon this is, so that applyTheme can draw it again in new colours.
        mark->setProperty("appIcon", int(icon));
        m_cardIcons.append(mark);
        auto *text = new ElidedLabel(name);
        row->addWidget(mark);
        row->addWidget(text, 1);
        column->addLayout(row);
        return text;
    };
    m_cardEmail = infoRow(AppIcon::inbox, QStringLiteral("profileCardEmail"));
    m_cardPhone = infoRow(AppIcon::phone, QStringLiteral("profileCardPhone"));
    m_cardAddress = infoRow(AppIcon::business, QStringLiteral("profileCardAddress"));
    return m_card;
}

// Creates the fields and the save button, but neither fills nor connects them; the constructor
// does both.
QFrame *ProfileScreen::buildDetailedForm()
{
    const AppStrings strings = AppStrings::of();
    m_form = new QFrame;
    m_form->setObjectName(QStringLiteral("profileForm"));
    StyleRole::set(m_form, StyleRole::card);
    auto *column = new QVBoxLayout(m_form);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    auto *title = new QLabel(QStringLiteral("تعديل البيانات"));
    title->setObjectName(QStringLiteral("profileFormTitle"));
    StyleRole::set(title, StyleRole::dialogTitle);
    column->addWidget(title);

    m_fullName = textField(QStringLiteral("profileFullNameField"));
    m_jobTitle = textField(QStringLiteral("profileJobTitleField"));
    m_phone = textField(QStringLiteral("profilePhoneField"));
    m_address = textField(QStringLiteral("profileAddressField"));
    m_bio = new QPlainTextEdit;
    m_bio->setObjectName(QStringLiteral("profileBioField"));
    // Tab moves on to the next widget instead of typing a tab character into the text.
    m_bio->setTabChangesFocus(true);
    // Room for three lines and 20 pixels for frame and margins: a line spacing of 16 gives 68.
    // Longer texts scroll.
    m_bio->setFixedHeight(QFontMetrics(m_bio->font()).lineSpacing() * 3 + 20);

    column->addLayout(pair(FormField::labelled(strings.fullName(), m_fullName),
        FormField::labelled(QStringLiteral("المسمى الوظيفي"), m_jobTitle)));
    column->addLayout(pair(FormField::labelled(QStringLiteral("رقم الهاتف"), m_phone),
        FormField::labelled(QStringLiteral("العنوان"), m_address)));
    column->addWidget(FormField::labelled(QStringLiteral("نبذة عني"), m_bio));

    m_save = new AppButton(strings.saveChanges(), AppButtonType::primary, AppButtonSize::medium);
    m_save->setObjectName(QStringLiteral("profileSaveButton"));
    m_save->setFullWidth(true);
    m_save->setFixedHeight(50);
    column->addSpacing(8);
    column->addWidget(m_save);
    return m_form;
}

// The card, as of the last load or the start of the last save.
void ProfileScreen::render(const ProfileState &state)
{
    const ProfileDetails &shown = state.details;
    // The avatar shows the name's first character in upper case, so "ali" gives "A"; with an empty
    // name it shows "U".
    const QString initial = firstCharacter(shown.fullName).toUpper();
    m_avatar->setText(initial.isEmpty() ? QStringLiteral("U") : initial);
    m_cardName->setText(shown.fullName);
    m_cardJobTitle->setText(shown.jobTitle.isEmpty() ? QStringLiteral("معلم مستقل") : shown.jobTitle);
    m_cardEmail->setFullText(state.email);
    m_cardPhone->setFullText(shown.phone.isEmpty() ? notGiven : shown.phone);
    m_cardAddress->setFullText(shown.address.isEmpty() ? notGiven : shown.address);
    // The button follows the state, so it stops loading after a failed save as well as after a
    // good one.
    m_save->setLoading(state.saving);
}

// Runs at construction and at each theme change. The colours are written into style sheets and
// pixmaps as fixed values, so they have to be made anew for another theme.
void ProfileScreen::applyTheme()
{
    const ToneColors blue = ToneColors::of(Tone::blue);
    const ToneColors purple = ToneColors::of(Tone::purple);
    // darker(160) divides the colour's brightness by 1.6, so a value of 240 ends at 150 in the far
    // corner.
    m_cover->setStyleSheet(
        QStringLiteral("QFrame#profileCover { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
                       "stop:0 %1, stop:1 %2); }")
            .arg(blue.filled.name(), blue.filled.darker(160).name()));
    // The first arg call fills %1 with the radius; the second fills %2 and %3 together with the
    // two colours.
    m_avatar->setStyleSheet(
        QStringLiteral("QLabel#profileAvatar { color: white; border-radius: %1px; font-size: 40px; "
                       "font-weight: bold; "
                       "background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %2, stop:1 %3); }")
            .arg(avatarSize / 2)
            .arg(blue.filled.name(), purple.filled.name()));
    // Turns the number stored by buildProfileCard back into the icon and draws it at the screen's
    // current pixel ratio.
    for (QLabel *mark : std::as_const(m_cardIcons)) {
        mark->setPixmap(AppIcons::pixmap(
            AppIcon(mark->property("appIcon").toInt()), iconSize, blue.strong, devicePixelRatioF()));
    }
}

// Both frames must already be in m_body, since the stretch factors and alignments are looked up by
// widget. Side by side they share the width 3 to 7 and stay at the top, so the shorter one is not
// stretched to the height of the other. Stacked, the factors would divide the height instead, so
// they go to 0, and the cleared alignment lets each frame fill its cell.
void ProfileScreen::arrange(bool wide)
{
    m_body->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_body->setStretchFactor(m_card, wide ? 3 : 0);
    m_body->setStretchFactor(m_form, wide ? 7 : 0);
    m_body->setAlignment(m_card, wide ? Qt::AlignTop : Qt::Alignment());
    m_body->setAlignment(m_form, wide ? Qt::AlignTop : Qt::Alignment());
}

// The values follow the member order of ProfileDetails, where the job title comes fourth, not the
// order on the screen, where it is second. All five are strings, so a swap would compile and store
// texts under the wrong keys. Trimming is left to the cubit.
ProfileDetails ProfileScreen::typed() const
{
    return { m_fullName->text(), m_phone->text(), m_address->text(), m_jobTitle->text(),
        m_bio->toPlainText() };
}
