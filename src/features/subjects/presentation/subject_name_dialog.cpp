/*
 * Builds one dialog for both adding and renaming a subject. Each constructor sets m_editing first
 * and then calls build(), which picks the icon, label and buttons by it and connects them. The
 * save buttons only emit submitted() and leave the dialog open, so its owner has to close it;
 * cancel rejects it directly.
 */
#include "features/subjects/presentation/subject_name_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"
#include "shared/widgets/app_button.h"

SubjectNameDialog::SubjectNameDialog(QWidget *parent)
    : QDialog(parent)
    , m_editing(false)
{
    build(AppStrings::of().addSubject(), QString());
}

SubjectNameDialog::SubjectNameDialog(const QString &currentName, QWidget *parent)
    : QDialog(parent)
    , m_editing(true)
{
    // The title names the subject as it was when the dialog opened and does not follow what is
    // typed.
    build(AppStrings::of().edit() + QStringLiteral(": ") + currentName, currentName);
}

QString SubjectNameDialog::text() const
{
    return m_field->text();
}

// Runs once, from a constructor, after m_editing is set. It also creates m_field, so text() must
// not be called before it.
void SubjectNameDialog::build(const QString &title, const QString &initialText)
{
    const AppStrings strings = AppStrings::of();
    setObjectName(QStringLiteral("subjectNameDialog"));
    setWindowTitle(title);
    setModal(true);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    auto *icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(m_editing ? AppIcon::edit : AppIcon::book, 22,
        ToneColors::of(Tone::blue).strong, devicePixelRatioF()));
    heading->addWidget(icon);
    auto *titleLabel = new QLabel(title);
    titleLabel->setObjectName(QStringLiteral("subjectDialogTitle"));
    StyleRole::set(titleLabel, StyleRole::dialogTitle);
    heading->addWidget(titleLabel, 1);

    // The asterisk is added only when a new subject is being named.
    auto *label
        = new QLabel(m_editing ? strings.subjectName() : strings.subjectName() + QStringLiteral(" *"));
    label->setObjectName(QStringLiteral("subjectNameLabel"));
    StyleRole::set(label, StyleRole::fieldLabel);
    m_field = new QLineEdit(initialText);
    m_field->setObjectName(QStringLiteral("subjectNameField"));
    // A screen reader names the field by the label shown above it.
    label->setBuddy(m_field);
    m_field->setFixedWidth(400);

    auto *cancel = new QPushButton(strings.cancel());
    cancel->setObjectName(QStringLiteral("cancelButton"));
    StyleRole::set(cancel, StyleRole::textButton);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(cancel);
    if (m_editing) {
        auto *save = new AppButton(strings.isArabic() ? QStringLiteral("حفظ") : QStringLiteral("Save"));
        save->setObjectName(QStringLiteral("saveButton"));
        actions->addWidget(save);
        // The text is read at the click, not when connecting, and is sent untrimmed. Editing
        // always passes false, so a rename never leads on to the prices.
        connect(save, &AppButton::clicked, this, [this] { emit submitted(text(), false); });
    } else {
        auto *saveOnly = new QPushButton(QStringLiteral("حفظ فقط"));
        saveOnly->setObjectName(QStringLiteral("saveOnlyButton"));
        StyleRole::set(saveOnly, StyleRole::textButton);
        actions->addWidget(saveOnly);
        auto *saveAndPrice = new AppButton(QStringLiteral("حفظ وتحديد السعر"));
        saveAndPrice->setObjectName(QStringLiteral("saveAndPriceButton"));
        saveAndPrice->setIcon(AppIcons::icon(AppIcon::priceTag, Qt::white));
        actions->addWidget(saveAndPrice);
        // The two save buttons differ only in the flag: true asks the receiver to go on to the
        // prices.
        connect(saveOnly, &QPushButton::clicked, this, [this] { emit submitted(text(), false); });
        connect(saveAndPrice, &AppButton::clicked, this, [this] { emit submitted(text(), true); });
    }
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Widgets made above have no parent until their rows join this layout, which is installed on
    // the dialog and hands them over to it.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addLayout(heading);
    column->addWidget(label);
    auto *fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(8);
    if (!m_editing) {
        // The subject mark in front of the field.
        auto *mark = new QLabel;
        mark->setPixmap(
            AppIcons::pixmap(AppIcon::school, 20, ToneColors::of(Tone::grey).strong, devicePixelRatioF()));
        fieldRow->addWidget(mark);
    }
    fieldRow->addWidget(m_field, 1);
    column->addLayout(fieldRow);
    column->addSpacing(8);
    column->addLayout(actions);
    // Comes last because focus is recorded in the field's window, and the field belongs to the
    // dialog only once its row has been added.
    m_field->setFocus();
}
