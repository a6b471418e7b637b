#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <optional>

#include "core/utils/enum_names.h"

enum class SalaryType { fixed };
template<> struct EnumNames<SalaryType>
{
    static constexpr const char *type = "SalaryType";
    static constexpr std::array names { "fixed" };
};

// A teacher of the centre. Equal by id, name, phone, e-mail and active flag.
struct Teacher
{
    QString id {};
    QString name {};
    QString phone {};
    std::optional<QString> email {};
    QStringList subjects {};
    SalaryType salaryType = SalaryType::fixed;
    double salary = 0;
    bool isActive = true;
};
bool operator==(const Teacher &a, const Teacher &b);
std::size_t qHash(const Teacher &value, std::size_t seed = 0);
