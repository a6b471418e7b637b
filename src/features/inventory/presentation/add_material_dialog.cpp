/*
 * Builds the form for a new material and turns its three texts into a MaterialDraft. The
 * constructor adds the heading, the fields and the buttons to one column, so the order of its
 * calls is the order on screen. Pressing save parses the fields, shows or clears each one's
 * message and, when all three are good, emits the draft and closes. Cancel and the close button go
 * to reject, which gives no draft.
 */
#include "features/inventory/presentation/add_material_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"
#include "shared/widgets/app_button.h"

namespace {

// For a price or quantity left empty; the name has a message of its own.
const QString requiredText = QStringLiteral("مطلوب");

// The price of one copy: a number of 0 or more.
std::optional<double> priceOf(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}

// The copies in stock: a whole number of 0 or more.
std::optional<qint64> quantityOf(const QString &text)
{
    bool ok = false;
    // A fraction such as 2.5, or a number too large for 64 bits, clears ok and is refused instead
    // of being rounded or cut.
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

// An empty message hides the label, so the same call shows an error and clears an earlier one.
void showError(QLabel *label, const QString &message)
{
    label->setText(message);
    label->setVisible(!message.isEmpty());
}

} // namespace

AddMaterialDialog::AddMaterialDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("addMaterialDialog"));
    setWindowTitle(QStringLiteral("إضافة ملزمة / مذكرة جديدة"));
    setModal(true);
    setMinimumWidth(440);

    // Must be the dialog's layout before the first addField, which finds the column through
    // layout().
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(10);

    auto *heading = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("إضافة ملزمة / مذكرة جديدة"));
    title->setObjectName(QStringLiteral("addMaterialTitle"));
    StyleRole::set(title, StyleRole::dialogTitle);
    auto *subtitle = new QLabel(QStringLiteral("أدخل بيانات الملزمة المتاحة للطلاب"));
    StyleRole::set(subtitle, StyleRole::mutedText);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    heading->addLayout(titles, 1);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("closeButton"));
    close->setIcon(AppIcons::icon(AppIcon::close, ToneColors::of(Tone::grey).strong));
    close->setAutoRaise(true);
    close->setAccessibleName(QStringLiteral("إغلاق"));
    heading->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(heading);
    column->addSpacing(6);

    m_name = addField(QStringLiteral("اسم الملزمة أو المذكرة"),
        QStringLiteral("مثال: مذكرة الفيزياء - الصف الأول الثانوي"), QStringLiteral("materialName"),
        m_nameError);
    m_price = addField(
        QStringLiteral("السعر (ج.م)"), QStringLiteral("50"), QStringLiteral("materialPrice"), m_priceError);
    m_quantity = addField(QStringLiteral("الكمية المتوفرة"), QStringLiteral("20"),
        QStringLiteral("materialQuantity"), m_quantityError);
    // Hints steer an on-screen keyboard; they do not check the text, so the parsing at save is
    // still needed.
    m_price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_quantity->setInputMethodHints(Qt::ImhDigitsOnly);
    // A real starting value, unlike the placeholders: an untouched quantity saves as 10, while an
    // untouched price is refused as empty.
    m_quantity->setText(QStringLiteral("10"));

    auto *cancel = new QPushButton(QStringLiteral("إلغاء"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    StyleRole::set(cancel, StyleRole::textButton);
    auto *save = new AppButton(QStringLiteral("حفظ الملزمة"));
    save->setObjectName(QStringLiteral("saveMaterialButton"));
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(cancel);
    actions->addWidget(save);
    column->addSpacing(6);
    column->addLayout(actions);

    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &AppButton::clicked, this, &AddMaterialDialog::onSaveClicked);
    m_name->setFocus();
}

// Adds caption, field and hidden error label to the end of the column. The name is a stem:
// materialPrice gives the object names materialPriceField and materialPriceError. The field is
// returned and the error label handed back through the last parameter.
QLineEdit *AddMaterialDialog::addField(
    const QString &label, const QString &hint, const QString &name, QLabel *&error)
{
    // The cast is unchecked and holds only while the constructor gives the dialog a QVBoxLayout.
    auto *column = static_cast<QVBoxLayout *>(layout());
    auto *caption = new QLabel(label);
    StyleRole::set(caption, StyleRole::fieldLabel);
    auto *field = new QLineEdit;
    field->setObjectName(name + QStringLiteral("Field"));
    field->setPlaceholderText(hint);
    // A screen reader names the field by the caption shown above it.
    caption->setBuddy(field);
    error = new QLabel;
    error->setObjectName(name + QStringLiteral("Error"));
    StyleRole::set(error, StyleRole::errorText);
    error->hide();
    column->addWidget(caption);
    column->addWidget(field);
    column->addWidget(error);
    return field;
}

void AddMaterialDialog::onSaveClicked()
{
    const QString name = m_name->text().trimmed();
    const std::optional<double> price = priceOf(m_price->text());
    const std::optional<qint64> quantity = quantityOf(m_quantity->text());
    // The three messages are set before the return below, so one press shows every refused field
    // and clears those since corrected.
    showError(m_nameError, name.isEmpty() ? QStringLiteral("يرجى إدخال اسم الملزمة") : QString());
    // Empty text asks for a value, a parsed price clears the message, and other text such as abc
    // or -5 is called invalid. Spaces alone are not empty here, so they count as invalid.
    showError(m_priceError,
        m_price->text().isEmpty() ? requiredText
            : price               ? QString()
                                  : QStringLiteral("يرجى إدخال مبلغ صالح"));
    showError(m_quantityError,
        m_quantity->text().isEmpty() ? requiredText
            : quantity               ? QString()
                                     : QStringLiteral("يرجى إدخال كمية صالحة"));
    if (name.isEmpty() || !price || !quantity)
        return;
    // Both optionals hold a value past the check above. The draft goes out before accept, so the
    // owner has it before the dialog reports that it finished.
    emit saved(MaterialDraft { name, *price, *quantity });
    accept();
}
