/*
 * Shows the centre's details and the switches for its three teaching stages, and passes what the
 * user changes to the cubit. Typing goes straight to editField(); a click on a switch is first
 * undone on screen and then sent as a full set of three flags. The way back is render(), which
 * keeps the state it was given and writes it into the same controls. Writing from render() must
 * not look like user input, so the connections use signals that only the user's own actions emit.
 */
#include "features/settings/presentation/center_info_section.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/theme/style_role.h"
#include "features/settings/bloc/settings_cubit.h"
#include "features/settings/presentation/settings_tiles.h"
#include "platform/async.h"

namespace {

// These values are positions in m_stages and in the flag arrays below. The order in which the rows
// are built and the order of both arrays must match them.
enum Stage {
    primary,
    preparatory,
    secondary,
};

const QColor offGrey(0xFF94A3B8);

// QLineEdit::setText() moves the cursor to the end and clears the undo history, even when the text
// is the same.
void showText(QLineEdit *field, const QString &text)
{
    // Only a real difference is written, so the cursor of the field being typed in stays put.
    if (field->text() != text)
        field->setText(text);
}

QFrame *divider()
{
    auto *line = new QFrame;
    StyleRole::set(line, StyleRole::divider);
    line->setFixedHeight(1);
    return line;
}

} // namespace

// The fields are made in the initialiser list by field(), which connects to this object; that
// works because the QWidget base is complete by then. They have no parent until their rows enter
// the layout.
CenterInfoSection::CenterInfoSection(SettingsCubit &cubit, bool dark, QWidget *parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_name(field(CenterInfoField::name, QStringLiteral("centerNameField")))
    , m_address(field(CenterInfoField::address, QStringLiteral("centerAddressField")))
    , m_phone(field(CenterInfoField::phone, QStringLiteral("centerPhoneField")))
    , m_email(field(CenterInfoField::email, QStringLiteral("centerEmailField")))
    , m_license(field(CenterInfoField::license, QStringLiteral("centerLicenseField")))
{
    setObjectName(QStringLiteral("centerInfoSection"));
    const AppStrings strings = AppStrings::of();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(SettingsTiles::sectionTitle(strings.centerInfo()));
    layout->addWidget(_buildTextField(strings.centerName(), m_name, AppIcon::business));
    layout->addWidget(_buildTextField(strings.address(), m_address, AppIcon::info));
    auto *contacts = new QHBoxLayout;
    contacts->setSpacing(16);
    contacts->addWidget(_buildTextField(strings.phone(), m_phone, AppIcon::person), 1);
    contacts->addWidget(
        _buildTextField(strings.pick(u"البريد الإلكتروني", u"Email"), m_email, AppIcon::chat), 1);
    layout->addLayout(contacts);
    layout->addWidget(_buildTextField(strings.licenseNumber(), m_license, AppIcon::receipt));
    layout->addSpacing(8);
    layout->addWidget(_buildEnabledStagesCard(dark));
    // This has to come after the stages card is built: render() walks m_stages, and with that list
    // still empty the switches would keep their unchecked default.
    render(cubit.state());
}

QLineEdit *CenterInfoSection::field(CenterInfoField which, const QString &name)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    // textEdited, unlike textChanged, stays silent on setText(), so filling the field from
    // render() does not come back to the cubit as an edit.
    connect(edit, &QLineEdit::textEdited, this,
        [this, which](const QString &text) { m_cubit.editField(which, text); });
    return edit;
}

QWidget *CenterInfoSection::_buildTextField(const QString &label, QLineEdit *field, AppIcon icon)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *caption = new QLabel(label);
    StyleRole::set(caption, StyleRole::fieldLabel);
    layout->addWidget(caption);
    // The caption is not set as the field's buddy, so assistive tools get the field's label from
    // here.
    field->setAccessibleName(label);
    field->setMinimumHeight(40);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    auto *leading = new QLabel;
    // Passing the pixel ratio lets the icon be drawn for the screen's density instead of being
    // scaled up.
    leading->setPixmap(AppIcons::pixmap(icon, 20, offGrey, devicePixelRatioF()));
    row->addWidget(leading);
    row->addWidget(field, 1);
    layout->addLayout(row);
    return box;
}

QWidget *CenterInfoSection::_buildEnabledStagesCard(bool dark)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("enabledStagesCard"));
    // The selector matters because labels and dividers are QFrames too: a border without it would
    // be drawn around each of them inside the card.
    card->setStyleSheet(QStringLiteral("#enabledStagesCard { border: 1px solid %1; border-radius: 14px; }")
                            .arg(QColor(dark ? 0xFF374151 : 0xFFE2E8F0).name()));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);

    auto *header = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(AppIcon::school, 22, QColor(0xFF6366F1), devicePixelRatioF()));
    header->addWidget(icon);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(SettingsTiles::label(QStringLiteral("المراحل التعليمية المفعلة"), 15, 700));
    titles->addWidget(
        SettingsTiles::label(QStringLiteral("تحكم في الصفوف الظاهرة بكل القوائم"), 12, 400, offGrey));
    header->addLayout(titles, 1);
    layout->addLayout(header);
    layout->addWidget(divider());

    // The three rows are added in the order of Stage, since each takes its index from its place.
    // Swapping two of them here alone would tie a switch to the wrong flag.
    layout->addWidget(
        _buildStageToggleRow(QColor(0xFF43A047), QStringLiteral("الصفوف 1ب ← 6ب"), QStringLiteral("📚"), dark,
            QStringLiteral("المرحلة الابتدائية"), QStringLiteral("primaryStageSwitch")));
    layout->addWidget(divider());
    layout->addWidget(_buildStageToggleRow(QColor(0xFF1E88E5), QStringLiteral("الصفوف 1إ ← 3إ"),
        QStringLiteral("📖"), dark, QStringLiteral("المرحلة الإعدادية"), QStringLiteral("prepStageSwitch")));
    layout->addWidget(divider());
    layout->addWidget(
        _buildStageToggleRow(QColor(0xFF8E24AA), QStringLiteral("الصفوف 1ث ← 3ث"), QStringLiteral("🎓"), dark,
            QStringLiteral("المرحلة الثانوية"), QStringLiteral("secondaryStageSwitch")));
    layout->addWidget(divider());

    auto *footer = new QHBoxLayout;
    auto *info = new QLabel;
    info->setPixmap(AppIcons::pixmap(AppIcon::info, 16, offGrey, devicePixelRatioF()));
    footer->addWidget(info, 0, Qt::AlignTop);
    footer->addWidget(
        SettingsTiles::label(
            QStringLiteral("يجب تفعيل مرحلة واحدة على الأقل. التغييرات تنعكس فوراً على جميع القوائم."), 11,
            400, offGrey),
        1);
    layout->addLayout(footer);
    return card;
}

// Builds one stage's row and records its controls in m_stages, so that render() can reach them
// later. The colour given here marks the checked indicator and, while the stage is on, the line of
// grades.
QWidget *CenterInfoSection::_buildStageToggleRow(const QColor &color, const QString &grades,
    const QString &emoji, bool dark, const QString &title, const QString &name)
{
    Q_UNUSED(dark);
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(12);
    layout->addWidget(SettingsTiles::label(emoji, 22));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    StageRow stage { new QCheckBox, SettingsTiles::label(title, 13, 600), SettingsTiles::label(grades, 11),
        color };
    texts->addWidget(stage.title);
    texts->addWidget(stage.grades);
    layout->addLayout(texts, 1);
    stage.toggle->setObjectName(name);
    stage.toggle->setAccessibleName(title);
    stage.toggle->setStyleSheet(
        QStringLiteral("QCheckBox::indicator:checked { background: %1; border-radius: 3px; }")
            .arg(color.name()));
    layout->addWidget(stage.toggle);
    // The size before the append is this row's own index: 0 for the first row, 2 for the third.
    // The handler keeps the number and not a reference, because the list may move its entries as
    // it grows.
    const int index = int(m_stages.size());
    // clicked comes from the user's action and not from setChecked(), so render() can set the
    // switch without starting a save.
    connect(stage.toggle, &QCheckBox::clicked, this, [this, index](bool on) { _onStageToggled(index, on); });
    m_stages.append(stage);
    return row;
}

void CenterInfoSection::_onStageToggled(int stage, bool on)
{
    // The switch shows the saved flag until the centre context says it changed.
    render(m_state);
    // The new set starts from the saved flags and changes only the clicked one. With only primary
    // saved as on, a click on secondary gives true, false, true.
    bool flags[] = { m_state.primaryStage, m_state.prepStage, m_state.secondaryStage };
    flags[stage] = on;
    // The call takes the preparatory flag first, unlike the enum, so that same click is sent as
    // false, true, true. All three are plain bools, and the compiler would not notice a mix-up.
    Async::start(m_cubit._onStageToggled(flags[preparatory], flags[primary], flags[secondary]));
}

void CenterInfoSection::render(const SettingsState &state)
{
    // The copy is what _onStageToggled() later goes back to and builds its new flags from.
    m_state = state;
    showText(m_name, state.fields.name);
    showText(m_address, state.fields.address);
    showText(m_phone, state.fields.phone);
    showText(m_email, state.fields.email);
    showText(m_license, state.fields.license);
    const bool flags[] = { state.primaryStage, state.prepStage, state.secondaryStage };
    for (int i = 0; i < m_stages.size(); ++i) {
        const StageRow &stage = m_stages[i];
        // Holds back the toggled signal while the stored value is written; the block ends with
        // each turn of the loop.
        const QSignalBlocker quiet(stage.toggle);
        stage.toggle->setChecked(flags[i]);
        // An empty style sheet takes the grey off the title again when its stage is on.
        stage.title->setStyleSheet(flags[i] ? QString() : QStringLiteral("color: %1;").arg(offGrey.name()));
        stage.grades->setStyleSheet(
            QStringLiteral("color: %1;").arg((flags[i] ? stage.color : offGrey).name()));
    }
}
