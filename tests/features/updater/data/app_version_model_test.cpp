/*
 * Checks how AppVersionModel reads a release row. One full row is read field by field and written
 * back, a table of altered rows shows which differences are accepted and which must throw, and a
 * row without a creation time takes the clock's time. Every row starts from
 * UpdaterDataTest::releaseRow, so a case states only what it changes or removes.
 */
#include "features/updater/data/models/app_version_model.h"

#include "features/updater/data/updater_data_fixture.h"
#include "support/qt_printers.h"

TEST(AppVersionModel, ReadsTheRowsFieldsAndWritesThemBack)
{
    ScopedTestClock clock;
    // A null is_patch must read as false, unlike a null file_size, which the next test expects to
    // throw.
    const AppVersionModel model = AppVersionModel::fromJson(UpdaterDataTest::releaseRow("1.0.12+17",
        { { "is_mandatory", true }, { "changelog_en", "Fixes" }, { "is_patch", QJsonValue::Null } }));

    EXPECT_EQ(model.id, "r-1.0.12+17");
    EXPECT_EQ(model.version, "1.0.12+17");
    EXPECT_EQ(model.platform, AppConfig::updatePlatformKey());
    EXPECT_TRUE(model.isMandatory);
    EXPECT_EQ(model.downloadUrl, "https://downloads.example/kestrova-setup.exe");
    EXPECT_EQ(model.checksum, UpdaterDataTest::goodChecksum);
    EXPECT_EQ(model.fileSize, 5242880);
    EXPECT_EQ(model.changelogAr, "إصلاحات");
    EXPECT_EQ(model.changelogEn, "Fixes");
    EXPECT_FALSE(model.isPatch);
    EXPECT_EQ(model.createdAt, QDateTime(QDate(2026, 1, 10), QTime(9, 0), Qt::UTC));
    EXPECT_EQ(AppVersionModel::fromJson(model.toJson()), model);
}

TEST(AppVersionModel, ReadsLenientlyWhereTheRowMayDifferAndFailsWhereItMustNot)
{
    ScopedTestClock clock;
    const struct
    {
        const char *name;
        QJsonObject changes;
        QStringList removed;
        bool reads;
        // Compared only when reads is true; the failing cases carry 0 as a filler.
        qint64 fileSize;
    } cases[] = {
        { "the size as text", { { "file_size", "5242880" } }, {}, true, 5242880 },
        { "the size as a whole real", { { "file_size", 42.0 } }, {}, true, 42 },
        { "no flags and no change logs", {}, { "is_mandatory", "is_patch", "changelog_ar", "changelog_en" },
            true, 5242880 },
        { "a null size", { { "file_size", QJsonValue::Null } }, {}, false, 0 },
        { "no size", {}, { "file_size" }, false, 0 },
        { "a size that is no number", { { "file_size", "5 MB" } }, {}, false, 0 },
        { "a size with a fraction", { { "file_size", 5.5 } }, {}, false, 0 },
        { "no version", {}, { "version" }, false, 0 },
        { "an id that is a number", { { "id", 7 } }, {}, false, 0 },
        { "no checksum", {}, { "checksum" }, false, 0 },
        { "a flag that is text", { { "is_mandatory", "yes" } }, {}, false, 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The row is built afresh for each case, so keys removed by one case are back for the
        // next.
        QJsonObject row = UpdaterDataTest::releaseRow("1.0.12+17", c.changes);
        for (const QString &key : c.removed)
            row.remove(key);
        if (!c.reads) {
            EXPECT_ANY_THROW(AppVersionModel::fromJson(row));
            continue;
        }
        const AppVersionModel model = AppVersionModel::fromJson(row);
        EXPECT_EQ(model.fileSize, c.fileSize);
        // The one case that removes is_mandatory also removes changelog_ar, so a single test of
        // the list covers both expectations.
        if (c.removed.contains("is_mandatory")) {
            EXPECT_FALSE(model.isMandatory);
            EXPECT_EQ(model.changelogAr, std::nullopt);
        }
    }

    QJsonObject undated = UpdaterDataTest::releaseRow("1.0.12+17");
    undated.remove("created_at");
    // now() is asked again after the row has been read, so the equality needs a clock that stands
    // still between the two calls.
    EXPECT_EQ(AppVersionModel::fromJson(undated).createdAt, clock->now());
}
