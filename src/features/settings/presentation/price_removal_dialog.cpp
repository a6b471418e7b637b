#include "features/settings/presentation/price_removal_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/style_role.h"
#include "shared/widgets/app_button.h"

QString PriceRemovalDialog::question(const CoursePrice &price)
{
    return QStringLiteral("هل تريد حذف سعر \"") + price.priceDescription() + QStringLiteral("\"؟");
}

PriceRemovalDialog::PriceRemovalDialog(const CoursePrice &price, QWidget *parent)
    : QDialog(parent)
    , m_remove(new AppButton(QStringLiteral("حذف"), AppButtonType::danger))
{
    setObjectName(QStringLiteral("priceRemovalDialog"));
    setWindowTitle(QStringLiteral("حذف السعر"));
    setMinimumWidth(380);

    auto *title = new QLabel(windowTitle());
    StyleRole::set(title, StyleRole::dialogTitle);
    auto *text = new QLabel(question(price));
    text->setObjectName(QStringLiteral("removalQuestion"));
    text->setWordWrap(true);

    auto *cancel = new QPushButton(QStringLiteral("إلغاء"));
    cancel->setObjectName(QStringLiteral("cancelRemovalButton"));
    StyleRole::set(cancel, StyleRole::textButton);
    m_remove->setObjectName(QStringLiteral("confirmRemovalButton"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(14);
    column->addWidget(title);
    column->addWidget(text);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(cancel);
    actions->addWidget(m_remove);
    column->addLayout(actions);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_remove, &AppButton::clicked, this, &PriceRemovalDialog::confirmed);
}

void PriceRemovalDialog::setBusy(bool busy)
{
    m_remove->setLoading(busy);
}
