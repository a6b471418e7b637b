/*
 * Converts a release between its database row and the model. Reading is strict: a required field
 * that is missing or of the wrong kind throws, so a caller gets a complete model or none. Writing
 * uses the same keys, and absent changelogs are kept as explicit nulls.
 */
#include "features/updater/data/models/app_version_model.h"

#include "core/error/app_exceptions.h"
#include "core/utils/json_read.h"
#include "core/utils/wire_formats.h"
#include "platform/clock.h"

namespace {

// A whole number as sent, else the number its text form holds; null and anything else fail.
qint64 fileSizeOf(const JsonRead::Field &size)
{
    // Only a JSON number is tried as a whole number; other kinds go on to the text form below.
    if (const std::optional<qint64> whole
        = size.value.isDouble() ? JsonRead::strictWhole(size) : std::nullopt)
        return *whole;
    // The text "1048576" gives 1048576. An absent size becomes the text "null", which does not
    // parse, so it ends in the same exception as any other bad text.
    bool ok = false;
    const QString text = size.isPresent() ? JsonRead::textOf(size.value) : QStringLiteral("null");
    const qint64 parsed = text.toLongLong(&ok);
    if (!ok)
        throw FormatException(QStringLiteral("\"file_size\" is not a whole number: ") + text);
    return parsed;
}

QJsonValue orNull(const std::optional<QString> &text)
{
    // Keeps the key in the object with a null, rather than an empty text that would look like a
    // changelog.
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

} // namespace

AppVersionModel AppVersionModel::fromJson(const QJsonObject &row)
{
    using namespace JsonRead;
    AppVersionModel model;
    model.id = requiredText(field(row, QStringLiteral("id")));
    model.version = requiredText(field(row, QStringLiteral("version")));
    model.platform = requiredText(field(row, QStringLiteral("platform")));
    // A missing flag means a release that is not mandatory; the same default applies to is_patch.
    model.isMandatory = strictBool(field(row, QStringLiteral("is_mandatory"))).value_or(false);
    model.downloadUrl = requiredText(field(row, QStringLiteral("download_url")));
    model.checksum = requiredText(field(row, QStringLiteral("checksum")));
    model.fileSize = fileSizeOf(field(row, QStringLiteral("file_size")));
    model.changelogAr = strictText(field(row, QStringLiteral("changelog_ar")));
    model.changelogEn = strictText(field(row, QStringLiteral("changelog_en")));
    model.isPatch = strictBool(field(row, QStringLiteral("is_patch"))).value_or(false);
    // Without a creation time the release counts as created now, by the program's clock.
    model.createdAt
        = strictDateTime(field(row, QStringLiteral("created_at"))).value_or(Clock::instance().now());
    return model;
}

QJsonObject AppVersionModel::toJson() const
{
    return QJsonObject {
        { QStringLiteral("id"), id },
        { QStringLiteral("version"), version },
        { QStringLiteral("platform"), platform },
        { QStringLiteral("is_mandatory"), isMandatory },
        { QStringLiteral("download_url"), downloadUrl },
        { QStringLiteral("checksum"), checksum },
        { QStringLiteral("file_size"), fileSize },
        { QStringLiteral("changelog_ar"), orNull(changelogAr) },
        { QStringLiteral("changelog_en"), orNull(changelogEn) },
        { QStringLiteral("is_patch"), isPatch },
        { QStringLiteral("created_at"), WireFormats::isoDateTime(createdAt) },
    };
}
