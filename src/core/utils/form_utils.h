#pragma once

#include <QDateTime>
#include <QString>

// The money, relative-time, phone and number texts the screens and documents show; always Arabic.
class FormUtils final
{
public:
    FormUtils() = delete;

    // "1.5 ألف ج" from 1000 up, else "99.50 ج" / "999 ج".
    static QString formatCurrency(double amount);
    // The whole amount with thousands commas: "1,234,567 ج".
    static QString formatFullCurrency(double amount);
    // The age of `dateTime` against the clock: "1 سنة", "12 شهر", "3 يوم", "23 ساعة", "5 دقيقة",
    // "الآن" (also for a future time).
    static QString timeAgo(const QDateTime &dateTime);
    // "010 12345678" for 9 to 11 digits, "+201 01 234 5678" for 12 or more; shorter input comes
    // back as typed.
    static QString formatPhone(const QString &phone);
    // `value` in fixed-point form with `decimals` digits after the point (none: no point), rounded
    // from the exact value with an exact half rounded up, without grouping: 87.5 -> "87.5" (1),
    // 12.5 -> "13" (0), 0.125 -> "0.13" (2). A result that rounds to zero never reads "-0".
    static QString fixedHalfUp(double value, int decimals);
    // The amount cut towards zero to its whole part, as lists and chips show fees: 412.9 -> 412,
    // -12.5 -> -12. Not a number gives 0; amounts beyond the 64-bit range stop at its ends.
    static qint64 wholePart(double amount);
    // The whole part of the amount and its unit, as an invoice shows money: 350.75 -> "350 ج",
    // -20 -> "-20 ج", -0.5 -> "0 ج"; `unit` " جنيه" spells the pound out.
    static QString wholeCurrency(double amount, const QString &unit = QStringLiteral(" ج"));
};
