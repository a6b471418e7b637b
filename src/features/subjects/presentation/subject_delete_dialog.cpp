#include "features/subjects/presentation/subject_delete_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/theme/style_role.h"
#include "shared/widgets/app_button.h"

QString SubjectDeleteDialog::question(const QString &subjectName)
{
    const QString start = AppStrings::of().isArabic() ? QStringLiteral("هل أنت متأكد من حذف مادة")
                                                      : QStringLiteral("Are you sure you want to delete subject");
    return start + QStringLiteral(" \"") + subjectName + QStringLiteral("\"?");
}

SubjectDeleteDialog::SubjectDeleteDialog(const QString &subjectName, QWidget *parent)
    : QDialog(parent)
{
    const AppStrings strings = AppStrings::of();
    setObjectName(QStringLiteral("deleteSubjectDialog"));
    setWindowTitle(strings.delete_());
    setModal(true);
    setMinimumWidth(380);

    auto *title = new QLabel(strings.delete_());
    StyleRole::set(title, StyleRole::dialogTitle);
    auto *text = new QLabel(question(subjectName));
    text->setObjectName(QStringLiteral("deleteQuestion"));
    text->setWordWrap(true);

    auto *cancel = new QPushButton(strings.cancel());
    cancel->setObjectName(QStringLiteral("cancelButton"));
    StyleRole::set(cancel, StyleRole::textButton);
    auto *remove = new AppButton(strings.delete_(), AppButtonType::danger);
    remove->setObjectName(QStringLiteral("confirmDeleteButton"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(14);
    column->addWidget(title);
    column->addWidget(text);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(cancel);
    actions->addWidget(remove);
    column->addLayout(actions);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(remove, &AppButton::clicked, this, [this] {
        emit confirmed();
        accept();
    });
}
