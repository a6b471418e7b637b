#include "support/screen_test.h"

#include <QFileInfo>

#include "core/routing/app_router.h"
#include "shared/widgets/date_picker_dialog.h"
#include "support/qt_printers.h"

namespace {

class ScreenTestFixture : public ScreenTest
{
};

} // namespace

TEST_F(ScreenTestFixture, OpensARouteForASignedInOwnerAnswersPickersAndRendersFourVariants)
{
    signInToCentre(QStringLiteral("c7"));
    open(QStringLiteral("/messages"), 1000, 700);
    ASSERT_NE(shown(QStringLiteral("messagesScreen")), nullptr);
    EXPECT_NE(shown(QStringLiteral("messagesTitle")), nullptr);

    QList<std::optional<QDate>> answers;
    const auto pick = [&] {
        DatePickerDialog::pick(router->currentPage(), QDate(2026, 1, 15), QDate(2020, 1, 1), QDate(2026, 1, 31),
                               [&answers](std::optional<QDate> date) { answers.append(date); });
    };
    pick();
    const auto [first, last] = answerDatePicker(QDate(2026, 1, 3));
    EXPECT_EQ(first, QDate(2020, 1, 1));
    EXPECT_EQ(last, QDate(2026, 1, 31));
    pick();
    answerDatePicker(std::nullopt);
    EXPECT_EQ(answers, (QList<std::optional<QDate>>{QDate(2026, 1, 3), std::nullopt}));

    const QStringList files = renderAll(QStringLiteral("support"), QStringLiteral("messages"));
    ASSERT_EQ(files.size(), 4);
    for (const QString &file : files)
        EXPECT_TRUE(QFileInfo(file).size() > 0) << qPrintable(file);
    EXPECT_TRUE(files[2].endsWith(QStringLiteral("messages_en_light.png")));
}
