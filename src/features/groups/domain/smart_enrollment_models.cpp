#include "features/groups/domain/smart_enrollment_models.h"

#include "core/utils/stable_hash.h"

QString SmartStudentOption::initials() const
{
    if (fullName.isEmpty())
        return QStringLiteral("?");
    // A letter outside the basic plane is two code units; it stays whole.
    const qsizetype length = fullName.at(0).isHighSurrogate() && fullName.size() > 1 ? 2 : 1;
    return fullName.left(length);
}

QColor SmartStudentOption::avatarColor() const
{
    return avatarColors().at(StableHash::fnv1a(id) % avatarColors().size());
}

const std::array<QColor, 6> &SmartStudentOption::avatarColors()
{
    // Indigo, violet, pink, teal, amber, green.
    static const std::array<QColor, 6> colors {
        QColor(0x63, 0x66, 0xF1),
        QColor(0x8B, 0x5C, 0xF6),
        QColor(0xEC, 0x48, 0x99),
        QColor(0x14, 0xB8, 0xA6),
        QColor(0xF5, 0x9E, 0x0B),
        QColor(0x10, 0xB9, 0x81),
    };
    return colors;
}
