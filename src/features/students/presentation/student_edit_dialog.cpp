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
#include "features/students/presentation/widgets/roster_style.h"
#include "shared/widgets/app_button.h"

namespace {

QLabel *fieldLabel(const QString &text)
{
    auto *label = new QLabel(text);
    StyleRole::set(label, StyleRole::fieldLabel);
    return label;
}

} // namespace

StudentEditDialog::StudentEditDialog(const Student &student, Save save, QWidget *parent)
    : QDialog(parent)
    , m_student(student)
    , m_save(std::move(save))
    , m_name(field(QStringLiteral("editNameField"), student.name))
    , m_phone(field(QStringLiteral("editPhoneField"), student.phone))
    , m_address(field(QStringLiteral("editAddressField"), student.address))
    , m_nameError(new QLabel)
{
    const AppStrings strings = AppStrings::of();
    setObjectName(QStringLiteral("editStudentDialog"));
    setWindowTitle(strings.editStudent());
    setFixedWidth(450 + 48);

    auto *icon = new QLabel;
    icon->setPixmap(RosterStyle::iconPixmap(QStringLiteral("edit"), 22, RosterStyle::amber, devicePixelRatioF()));
    auto *title = new QLabel(strings.editStudent() + QStringLiteral(": ") + student.name);
    title->setObjectName(QStringLiteral("editStudentTitle"));
    title->setWordWrap(true);
    StyleRole::set(title, StyleRole::dialogTitle);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(icon, 0, Qt::AlignTop);
    titleRow->addWidget(title, 1);

    m_nameError->setObjectName(QStringLiteral("editNameError"));
    m_nameError->setFont(AppTypography::bodySmallStyle().font());
    QPalette errorPalette = m_nameError->palette();
    errorPalette.setColor(QPalette::WindowText, ThemeManager::instance().theme().colorScheme.error);
    m_nameError->setPalette(errorPalette);
    m_nameError->hide();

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
    column->addWidget(fieldLabel(AppStrings::of().pick(u"اسم الطالب", u"Student Name")));
    column->addWidget(m_name);
    column->addWidget(m_nameError);
    column->addWidget(fieldLabel(AppStrings::of().pick(u"رقم الهاتف", u"Phone")));
    column->addWidget(m_phone);
    column->addWidget(fieldLabel(AppStrings::of().pick(u"العنوان", u"Address")));
    column->addWidget(m_address);
    column->addSpacing(8);
    column->addLayout(actions);
}

StudentEditDialog *StudentEditDialog::open(QWidget *parent, const Student &student, Save save)
{
    auto *dialog = new StudentEditDialog(student, std::move(save), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->QDialog::open();
    return dialog;
}

QLineEdit *StudentEditDialog::field(const QString &objectName, const QString &text)
{
    auto *edit = new QLineEdit(text);
    edit->setObjectName(objectName);
    return edit;
}

void StudentEditDialog::onSaveClicked()
{
    if (m_name->text().trimmed().isEmpty()) {
        m_nameError->setText(nameRequired);
        m_nameError->show();
        StyleRole::setHasError(m_name, true);
        m_name->setFocus();
        return;
    }
    Student::Changes changes;
    changes.name = m_name->text();
    changes.phone = m_phone->text();
    changes.address = m_address->text();
    const Student edited = m_student.copyWith(changes);
    const Save save = m_save;
    accept();
    save(edited);
}
