/*
 * Checks that an ordered field list keeps each key's first position when its value is replaced,
 * and that an empty optional becomes JSON null while a present value passes through.
 */
#include "core/utils/json_write.h"

#include <gtest/gtest.h>

TEST(JsonFields, KeepsTheWrittenOrderAndConvertsToAnObject)
{
    JsonFields fields { { "z", 1 }, { "a", "x" }, { "m", QJsonValue(QJsonValue::Null) } };
    fields.insert("b", true);
    fields.insert("a", "replaced");

    EXPECT_EQ(fields.keys(), (QStringList { "z", "a", "m", "b" }));
    EXPECT_EQ(fields.value("a").toString(), "replaced");
    EXPECT_TRUE(fields.value("missing").isUndefined());

    const QJsonObject object = fields;
    EXPECT_EQ(object.size(), 4);
    // A none written as null keeps its key, so the column is cleared rather than left alone.
    EXPECT_TRUE(object.contains("m"));
    EXPECT_TRUE(object.value("m").isNull());
}

TEST(JsonWrite, WritesNoneAsNull)
{
    EXPECT_TRUE(JsonWrite::orNull(std::optional<QString>()).isNull());
    // The fallback "x" would come back for anything that is not a string, so getting "" shows that
    // an empty text is not mistaken for none.
    EXPECT_EQ(JsonWrite::orNull(std::optional<QString>("")).toString("x"), "");
    EXPECT_EQ(JsonWrite::orNull(std::optional<double>(2.5)).toDouble(), 2.5);
    EXPECT_EQ(JsonWrite::orNull(std::optional<qint64>(7)).toInteger(), 7);
    EXPECT_TRUE(JsonWrite::orNull(std::optional<qint64>()).isNull());
}
