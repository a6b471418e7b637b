/*
 * Maps the backend's words for status, priority and category to Arabic labels, tones and icons,
 * and formats dates through ClockText. The words compared in the lookups and those offered as
 * choices are the same wire values, so a new one has to be added in both places to be offered and
 * shown properly.
 */
#include "features/support/presentation/support_labels.h"

#include "core/l10n/clock_text.h"

// The match is exact and case-sensitive: "Open" is not "open" and falls through to the last line.
SupportLabels::Label SupportLabels::status(const QString &status)
{
    if (status == QLatin1String("open"))
        return { QStringLiteral("مفتوحة"), Tone::blue };
    if (status == QLatin1String("in_progress"))
        return { QStringLiteral("جاري العمل"), Tone::orange };
    if (status == QLatin1String("resolved"))
        return { QStringLiteral("تم الحل"), Tone::green };
    if (status == QLatin1String("closed"))
        return { QStringLiteral("مغلقة"), Tone::grey };
    return { status, Tone::grey };
}

SupportLabels::PriorityLabel SupportLabels::priority(const QString &priority)
{
    if (priority == QLatin1String("low"))
        return { QStringLiteral("منخفضة"), Tone::green, AppIcon::lowPriority };
    if (priority == QLatin1String("medium"))
        return { QStringLiteral("متوسطة"), Tone::blue, AppIcon::waves };
    if (priority == QLatin1String("high"))
        return { QStringLiteral("عالية"), Tone::orange, AppIcon::exclamation };
    if (priority == QLatin1String("urgent"))
        return { QStringLiteral("عاجلة"), Tone::red, AppIcon::error };
    return { priority, Tone::grey, AppIcon::question };
}

// The list is built at the first call and lives until the program ends, so the returned reference
// stays valid. The first of each pair is sent, the second is shown.
const QList<QPair<QString, QString>> &SupportLabels::categoryChoices()
{
    static const QList<QPair<QString, QString>> choices {
        { QStringLiteral("technical"), QStringLiteral("مشكلة تقنية") },
        { QStringLiteral("financial"), QStringLiteral("استفسار مالي") },
        { QStringLiteral("suggestion"), QStringLiteral("اقتراح تطوير") },
        { QStringLiteral("other"), QStringLiteral("أخرى") },
    };
    return choices;
}

// The values match those tested in priority(), but the wording may differ: the label for "urgent"
// is stronger here than on a card.
const QList<QPair<QString, QString>> &SupportLabels::priorityChoices()
{
    static const QList<QPair<QString, QString>> choices {
        { QStringLiteral("low"), QStringLiteral("منخفضة") },
        { QStringLiteral("medium"), QStringLiteral("متوسطة") },
        { QStringLiteral("high"), QStringLiteral("عالية") },
        { QStringLiteral("urgent"), QStringLiteral("عاجلة جداً") },
    };
    return choices;
}

QString SupportLabels::dateTime(const QDateTime &at)
{
    return ClockText::of(at, QStringLiteral("yyyy/MM/dd hh:mm"));
}

QString SupportLabels::time(const QDateTime &at)
{
    return ClockText::of(at);
}
