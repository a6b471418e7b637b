/*
 * Feeds JSON texts to BackupFile::problemOf with "C1" as the current centre and compares the
 * answer with one of three outcomes: no problem, an invalid format or another centre's file. The
 * check takes a parsed document and a centre id, so neither a backend nor a file on disk is
 * needed. Most cases sit in one table, where an empty string stands for a file that may be
 * restored; unparsable text has a test to itself.
 */
#include "core/services/backup_file.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace {

// Records a test failure when a case's text does not parse. Without that, a typing slip in a case
// expecting "invalid" would pass for the wrong reason.
QJsonDocument backupOf(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json.constData();
    return document;
}

} // namespace

TEST(BackupFileCheck, JudgesAWholeFileAgainstTheCurrentCentre)
{
    const QString fit;
    const QString invalid = BackupFile::invalidFormat;
    const QString foreign = BackupFile::anotherCenter;
    const struct
    {
        const char *name;
        QByteArray json;
        QString problem; // empty: the file may be restored
    } cases[] = {
        { "every table with rows",
            R"({"version":"3.0","center_id":"C1","data":{"students":[{"id":"s1","center_id":"C1"}],
            "rooms":[{"id":"r1"}],"attendance":[{"id":"a1","center_id":null}]}})",
            fit },
        { "empty, null and absent tables",
            R"({"version":"3.0","center_id":"C1","data":{"students":[],"groups":null}})", fit },
        { "members outside the restore order are never read",
            R"({"version":"3.0","center_id":"C1","data":{"users":5,"expenses":[{"center_id":"C2"}]}})", fit },
        { "not an object", R"([{"version":"3.0"}])", invalid },
        { "no version", R"({"center_id":"C1","data":{}})", invalid },
        { "a version in numbers", R"({"version":3.0,"center_id":"C1","data":{}})", invalid },
        { "no centre", R"({"version":"3.0","data":{}})", invalid },
        { "no data", R"({"version":"3.0","center_id":"C1"})", invalid },
        { "data that is a list", R"({"version":"3.0","center_id":"C1","data":[]})", invalid },
        { "a table that is an object", R"({"version":"3.0","center_id":"C1","data":{"rooms":{"id":"r1"}}})",
            invalid },
        { "an empty id", R"({"version":"3.0","center_id":"C1","data":{"groups":[{"id":""}]}})", invalid },
        { "an id in numbers", R"({"version":"3.0","center_id":"C1","data":{"groups":[{"id":7}]}})", invalid },
        { "a row's centre in numbers",
            R"({"version":"3.0","center_id":"C1","data":{"groups":[{"id":"g1","center_id":1}]}})", invalid },
        { "a row of another centre in the last table",
            R"({"version":"3.0","center_id":"C1","data":{"students":[{"id":"s1"}],"course_prices":[{"id":"p1","center_id":"C2"}]}})",
            foreign },
        { "a row that names no centre does not excuse a bad one",
            R"({"version":"3.0","center_id":"C1","data":{"payments":[{"id":"p1"},{"id":"p2","center_id":"c1"}]}})",
            foreign },
    };
    // In the last case p1 names no centre and is let through, while p2's "c1" differs from "C1" by
    // case alone and still makes the file foreign.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> problem = BackupFile::problemOf(backupOf(c.json), QStringLiteral("C1"));
        // problemOf gives no value for a fit file, which becomes the empty string that `fit`
        // holds.
        EXPECT_EQ(problem.value_or(QString()), c.problem);
    }
}

TEST(BackupFileCheck, TextThatIsNotJsonIsAnInvalidFormat)
{
    // Parsed directly, since backupOf would record the broken text as a failure. fromJson returns
    // a null document here, and that must be judged like any other wrong format.
    EXPECT_EQ(BackupFile::problemOf(QJsonDocument::fromJson("{\"version\":\"3.0\","), QStringLiteral("C1")),
        BackupFile::invalidFormat);
}
