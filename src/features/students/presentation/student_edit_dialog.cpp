/*
 * The code builds a modal form for a student's name, phone and address and turns a valid entry
 * into an edited copy of that student. The constructor fills the fields from its own copy of the
 * student and hides the two error labels. A click on save clears the earlier marks, checks the
 * name and then the phone, and either stops at the first problem or closes the dialog and calls
 * the caller's function. Cancelling closes it without that call.
 */
#include "features/students/presentation/student_edit_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "core/utils/form_validators.h"
#include "features/students/presentation/widgets/roster_style.h"
#include "shared/widgets/app_button.h"

namespace {

// The label shown above `field`, by which a screen reader names the field.
QLabel *fieldLabel(const QString &text, QWidget *field)
{
    // The label is made without a parent; the dialog's layout takes it over when it is added.
    auto *label = new QLabel(text);
    StyleRole::set(label, StyleRole::fieldLabel);
    label->setBuddy(field);
    return label;
}

// Makes the message line that stands under a field. Its colour is read from the theme once, here,
// and refuse() later fills in the text and shows it.
QLabel *errorLabel(const QString &objectName)
{
    auto *label = new QLabel;
    label->setObjectName(objectName);
    label->setFont(AppTypography::bodySmallStyle().font());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ThemeManager::instance().theme().colorScheme.error);
    label->setPalette(palette);
    // An explicit hide keeps the label hidden when the dialog itself is shown, and a hidden widget
    // takes no room in the layout.
    label->hide();
    return label;
}

} // namespace

// The student is copied, so later changes to the caller's object do not reach an open dialog. The
// copy also gives onSaveClicked() the stored phone to compare with and the fields that are not
// edited here.
StudentEditDialog::StudentEditDialog(const Student &student, Save save, QWidget *parent)
    : QDialog(parent)
    , m_student(student)
    , m_save(std::move(save))
    , m_name(field(QStringLiteral("editNameField"), student.name))
    , m_phone(field(QStringLiteral("editPhoneField"), student.phone))
    , m_address(field(QStringLiteral("editAddressField"), student.address))
    , m_nameError(errorLabel(QStringLiteral("editNameError")))
    , m_phoneError(errorLabel(QStringLiteral("editPhoneError")))
{
    const AppStrings strings = AppStrings::of();
    setObjectName(QStringLiteral("editStudentDialog"));
    setWindowTitle(strings.editStudent());
    // The 48 covers the left and right margins of 24 each set below, which leaves 450 for the
    // fields.
    setFixedWidth(450 + 48);

    auto *icon = new QLabel;
    icon->setPixmap(
        RosterStyle::iconPixmap(QStringLiteral("edit"), 22, RosterStyle::amber, devicePixelRatioF()));
    auto *title = new QLabel(strings.editStudent() + QStringLiteral(": ") + student.name);
    title->setObjectName(QStringLiteral("editStudentTitle"));
    title->setWordWrap(true);
    StyleRole::set(title, StyleRole::dialogTitle);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    // Top alignment keeps the icon beside the first line when a long name wraps the title.
    titleRow->addWidget(icon, 0, Qt::AlignTop);
    titleRow->addWidget(title, 1);

    auto *cancel = new AppButton(AppStrings::of().pick(u"إلغاء", u"Cancel"), AppButtonType::text);
    cancel->setObjectName(QStringLiteral("editCancelButton"));
    auto *saveButton = new AppButton(AppStrings::of().pick(u"حفظ", u"Save"), AppButtonType::primary);
    saveButton->setObjectName(QStringLiteral("editSaveButton"));
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(saveButton, &QAbstractButton::clicked, this, &StudentEditDialog::onSaveClicked);
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    actions->addWidget(cancel);
    actions->addWidget(saveButton);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(8);
    column->addLayout(titleRow);
    column->addSpacing(8);
    column->addWidget(fieldLabel(AppStrings::of().pick(u"اسم الطالب", u"Student Name"), m_name));
    column->addWidget(m_name);
    column->addWidget(m_nameError);
    column->addWidget(fieldLabel(AppStrings::of().pick(u"رقم الهاتف", u"Phone"), m_phone));
    column->addWidget(m_phone);
    column->addWidget(m_phoneError);
    column->addWidget(fieldLabel(AppStrings::of().pick(u"العنوان", u"Address"), m_address));
    column->addWidget(m_address);
    column->addSpacing(8);
    column->addLayout(actions);
}

// The returned pointer is valid only until the dialog closes, because saving and cancelling both
// end in its deletion.
StudentEditDialog *StudentEditDialog::open(QWidget *parent, const Student &student, Save save)
{
    auto *dialog = new StudentEditDialog(student, std::move(save), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The class's own static open() hides the inherited one, so the base class has to be named.
    dialog->QDialog::open();
    return dialog;
}

QLineEdit *StudentEditDialog::field(const QString &objectName, const QString &text)
{
    auto *edit = new QLineEdit(text);
    edit->setObjectName(objectName);
    return edit;
}

// Refuses one problem at a time: with a blank name the phone is not checked yet, and its error
// appears at the next click once the name is filled.
void StudentEditDialog::onSaveClicked()
{
    // Marks from an earlier refusal go first, so a field corrected since then does not stay
    // flagged.
    m_nameError->hide();
    m_phoneError->hide();
    StyleRole::setHasError(m_name, false);
    StyleRole::setHasError(m_phone, false);
    if (m_name->text().trimmed().isEmpty()) {
        refuse(m_name, m_nameError, nameRequired);
        return;
    }
    // A new phone is checked as the add form checks it; one kept as stored stays, so a student
    // brought in with another format can still have the name or address corrected.
    const QString phone = m_phone->text().trimmed();
    // Both sides are trimmed, so spaces around the number do not count as a change: stored "0770 "
    // against "0770" in the field is unchanged, and the stored text is kept as it is.
    const bool phoneChanged = phone != m_student.phone.trimmed();
    if (phoneChanged && (phone.isEmpty() || FormValidators::phone(phone))) {
        refuse(m_phone, m_phoneError, phoneInvalid);
        return;
    }
    // Trimming the name served only the blank check: name and address are passed on as typed, a
    // changed phone is passed trimmed.
    Student::Changes changes;
    changes.name = m_name->text();
    changes.phone = phoneChanged ? phone : m_student.phone;
    changes.address = m_address->text();
    const Student edited = m_student.copyWith(changes);
    // With this copy and the edited student in locals, the call after accept() does not depend on
    // members of a dialog that is already closing.
    const Save save = m_save;
    accept();
    save(edited);
}

// Leaves the dialog open with what was typed, so the user can correct the marked field and save
// again.
void StudentEditDialog::refuse(QLineEdit *field, QLabel *error, const QString &text)
{
    error->setText(text);
    error->show();
    StyleRole::setHasError(field, true);
    field->setFocus();
}
