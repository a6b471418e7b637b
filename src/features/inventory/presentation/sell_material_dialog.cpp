/*
 * Builds the sale form in its constructor and keeps one number, the quantity, in step with the
 * field the user types in. Each edit goes through onQuantityEdited, which clamps the text into
 * m_quantity and redraws the total from it. Confirming emits that stored number with the chosen
 * student and then accepts; closing or cancelling rejects without emitting. Nothing here changes
 * the stock.
 */
#include "features/inventory/presentation/sell_material_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"
#include "core/utils/form_utils.h"
#include "shared/widgets/app_button.h"

// The widgets made here without a parent get one when their layout is attached to the dialog, so
// Qt deletes them with it. The material is copied into m_material, because later edits still need
// its price and stock.
SellMaterialDialog::SellMaterialDialog(
    const MaterialEntity &material, const StudentNames &students, QWidget *parent)
    : QDialog(parent)
    , m_material(material)
    , m_students(new QComboBox)
    , m_quantityField(new QLineEdit(QStringLiteral("1")))
    , m_total(new QLabel)
    , m_confirm(new AppButton(QStringLiteral("إتمام التسليم والتحصيل"), AppButtonType::success))
{
    setObjectName(QStringLiteral("sellMaterialDialog"));
    setWindowTitle(QStringLiteral("تسليم ملزمة لطالب"));
    setModal(true);
    setMinimumWidth(440);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(10);

    auto *heading = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("تسليم ملزمة لطالب"));
    StyleRole::set(title, StyleRole::dialogTitle);
    auto *subtitle = new QLabel(material.name);
    subtitle->setObjectName(QStringLiteral("sellMaterialName"));
    StyleRole::set(subtitle, StyleRole::mutedText);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    heading->addLayout(titles, 1);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("closeButton"));
    close->setIcon(AppIcons::icon(AppIcon::close, ToneColors::of(Tone::grey).strong));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("إغلاق"));
    // The button has only an icon, so the tooltip text also serves as its name for screen readers.
    close->setAccessibleName(close->toolTip());
    heading->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(heading);
    column->addSpacing(6);

    auto *studentLabel = new QLabel(QStringLiteral("اختر الطالب المستلم"));
    StyleRole::set(studentLabel, StyleRole::fieldLabel);
    m_students->setObjectName(QStringLiteral("studentCombo"));
    // A screen reader names each field by the label shown above it.
    studentLabel->setBuddy(m_students);
    // The name is shown and the id travels as item data, so two students with the same name stay
    // distinct. Adding the first item selects it.
    for (const auto &[id, name] : students)
        m_students->addItem(name, id);
    column->addWidget(studentLabel);
    column->addWidget(m_students);

    auto *quantityLabel = new QLabel(QStringLiteral("الكمية المطلوب تسليمها"));
    StyleRole::set(quantityLabel, StyleRole::fieldLabel);
    m_quantityField->setObjectName(QStringLiteral("sellQuantityField"));
    quantityLabel->setBuddy(m_quantityField);
    m_quantityField->setInputMethodHints(Qt::ImhDigitsOnly);
    auto *available = new QLabel(
        QStringLiteral("من أصل ") + QString::number(material.quantityInStock) + QStringLiteral(" متوفرة"));
    available->setObjectName(QStringLiteral("sellAvailable"));
    StyleRole::set(available, StyleRole::mutedText);
    auto *quantityRow = new QHBoxLayout;
    quantityRow->addWidget(m_quantityField, 1);
    quantityRow->addWidget(available);
    column->addWidget(quantityLabel);
    column->addLayout(quantityRow);

    auto *totalBox = new QFrame;
    totalBox->setObjectName(QStringLiteral("sellTotalBox"));
    StyleRole::set(totalBox, StyleRole::outlinedCard);
    auto *totalRow = new QHBoxLayout(totalBox);
    totalRow->addWidget(new QLabel(QStringLiteral("المبلغ الإجمالي المطلوب:")), 1);
    m_total->setObjectName(QStringLiteral("sellTotal"));
    m_total->setStyleSheet(
        QStringLiteral("font-weight: bold; color: %1;").arg(ToneColors::of(Tone::green).strong.name()));
    totalRow->addWidget(m_total);
    column->addWidget(totalBox);

    auto *cancel = new QPushButton(QStringLiteral("إلغاء"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    StyleRole::set(cancel, StyleRole::textButton);
    m_confirm->setObjectName(QStringLiteral("confirmSaleButton"));
    // Read after the loop above has filled the list: with no students there is nobody to hand
    // copies to and the button stays disabled.
    m_confirm->setEnabled(m_students->count() > 0);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(cancel);
    actions->addWidget(m_confirm);
    column->addSpacing(6);
    column->addLayout(actions);

    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_quantityField, &QLineEdit::textChanged, this, &SellMaterialDialog::onQuantityEdited);
    connect(m_confirm, &AppButton::clicked, this, [this] {
        if (m_students->currentIndex() < 0)
            return;
        // Sends the clamped m_quantity, not the field's text. It is emitted before accept(), so
        // directly connected slots run while the dialog is still open.
        emit confirmed(m_students->currentData().toString(), m_students->currentText(), m_quantity);
        accept();
    });
    // The initial "1" was set before the signal was connected, so this call is what fills the
    // total the first time.
    onQuantityEdited(m_quantityField->text());
}

void SellMaterialDialog::onQuantityEdited(const QString &text)
{
    bool ok = false;
    const qint64 typed = text.trimmed().toLongLong(&ok);
    // With 5 in stock, "9" gives 5, "0" gives 1, and empty text, letters or a number too big for
    // qint64 give 1. The inner qMax keeps the upper bound from falling below 1, as qBound needs
    // its minimum not to exceed its maximum.
    m_quantity = qBound<qint64>(1, ok ? typed : 1, qMax<qint64>(1, m_material.quantityInStock));
    m_total->setText(FormUtils::wholeCurrency(m_material.price * double(m_quantity), QStringLiteral(" ج.م")));
}
