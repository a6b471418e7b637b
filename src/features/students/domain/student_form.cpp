/*
 * Judges the typed student form before it is saved, stopping at the first broken rule so that the
 * user gets one message at a time.
 */
#include "features/students/domain/student_form.h"

#include "core/utils/form_validators.h"

double StudentForm::amountOf(const QString &text)
{
    bool ok = false;
    // The whole text must be a number: " 12.5 " gives 12.5, while "12abc" or a lone "." gives 0.
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0;
}

std::optional<QString> StudentForm::firstRefusal(const QList<Student> &others, const QString &ownId) const
{
    const QString trimmedName = name.trimmed();
    if (trimmedName.isEmpty())
        return QStringLiteral("يرجى إدخال اسم الطالب");
    if (phone.isEmpty() || FormValidators::phone(phone))
        return QStringLiteral("يرجى إدخال رقم هاتف صالح");
    if (stage.isEmpty())
        return QStringLiteral("يرجى اختيار المرحلة الدراسية");
    const QString trimmedParentPhone = parentPhone.trimmed();
    if (trimmedParentPhone.isEmpty() || FormValidators::phone(trimmedParentPhone))
        return QStringLiteral("يرجى إدخال رقم هاتف ولي الأمر بشكل صالح");
    const QString lowered = trimmedName.toLower();
    for (const Student &other : others) {
        // Without an own id nobody is skipped, as for a new student; with one, an edited student
        // does not clash with their own unchanged name.
        if (!ownId.isEmpty() && other.id == ownId)
            continue;
        if (other.name.trimmed().toLower() == lowered)
            return QStringLiteral("هذا الاسم موجود بالفعل");
    }
    // A permanent discount is bounded, so no invoice can lose more than its total.
    if (discountType != QStringLiteral("none")) {
        if (discountValue.trimmed().isEmpty())
            return QStringLiteral("مطلوب");
        const double value = discountAmount();
        if (value <= 0)
            return QStringLiteral("قيمة غير صالحة");
        // For a percentage, 100 passes and 100.5 is refused.
        if (discountType == QStringLiteral("percentage") && value > 100)
            return QStringLiteral("النسبة لا تزيد عن 100%");
    }
    return std::nullopt;
}
