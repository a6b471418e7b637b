/*
 * Tests the screen test support itself: opening a route, answering date pickers, rendering, and
 * failing clearly when a widget is missing. The missing widget is checked twice, by catching the
 * exception in this process and by running a probe program that lets it escape.
 */
#include "support/screen_test.h"

#include <QFileInfo>
#include <QLabel>
#include <QProcess>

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

    // Collects what each picker reports, in order, so both the chosen date and the dismissal can
    // be checked at the end.
    QList<std::optional<QDate>> answers;
    const auto pick = [&] {
        DatePickerDialog::pick(router->currentPage(), QDate(2026, 1, 15), QDate(2020, 1, 1),
            QDate(2026, 1, 31), [&answers](std::optional<QDate> date) { answers.append(date); });
    };
    pick();
    // The helper returns the range the dialog offered, which must match the limits passed to
    // pick().
    const auto [first, last] = answerDatePicker(QDate(2026, 1, 3));
    EXPECT_EQ(first, QDate(2020, 1, 1));
    EXPECT_EQ(last, QDate(2026, 1, 31));
    pick();
    answerDatePicker(std::nullopt);
    EXPECT_EQ(answers, (QList<std::optional<QDate>> { QDate(2026, 1, 3), std::nullopt }));

    const QStringList files = renderAll(QStringLiteral("support"), QStringLiteral("messages"));
    // Must stop here on a wrong count, since files[2] is read below.
    ASSERT_EQ(files.size(), 4);
    for (const QString &file : files)
        EXPECT_TRUE(QFileInfo(file).size() > 0) << qPrintable(file);
    EXPECT_TRUE(files[2].endsWith(QStringLiteral("messages_en_light.png")));
}

TEST_F(ScreenTestFixture, AMissingWidgetStopsTheTestNamingWhatWasLookedForAndWhatIsShown)
{
    signInToCentre(QStringLiteral("c7"));
    open(QStringLiteral("/messages"), 1000, 700);
    try {
        find<QLabel>(QStringLiteral("noSuchLabel"));
        // Reached only if find() returned instead of throwing.
        FAIL() << "a missing widget was given as found";
    } catch (const MissingWidget &missing) {
        const QString message = QString::fromStdString(missing.what());
        EXPECT_TRUE(message.contains(u"not found: QLabel \"noSuchLabel\"")) << qPrintable(message);
        // The title was never asked for, so its name can only come from the list of what is shown.
        EXPECT_TRUE(message.contains(u"messagesTitle")) << qPrintable(message);
    }
    // The cast picks the overload that takes a widget rather than a name.
    EXPECT_THROW(click(static_cast<QWidget *>(nullptr)), MissingWidget);
}

TEST(MissingWidgetInAChildProcess, EndsAsAFailedTestThatSaysWhatItMissedNotAsACrash)
{
    // The probe has to fail, so it runs in its own process, where its failure does not count
    // against this program.
    QProcess probe;
    // Both output streams are merged so that one read sees the whole report.
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QStringLiteral(KESTROVA_MISSING_WIDGET_PROBE), QStringList {});
    ASSERT_TRUE(probe.waitForFinished(60'000)) << "the probe did not end";
    const QString output = QString::fromUtf8(probe.readAll());
    // A crash would show as CrashExit; a normal exit with code 1 is how a GoogleTest program
    // reports failed tests.
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << qPrintable(output);
    EXPECT_EQ(probe.exitCode(), 1) << qPrintable(output);
    EXPECT_TRUE(output.contains(u"not found: QAbstractButton \"saveButton\"")) << qPrintable(output);
    EXPECT_TRUE(output.contains(u"QLabel centreName \"سنتر النور\"")) << qPrintable(output);
    // The probe looks for receiptNumber only after the click, so this name in the output would
    // mean the click did not stop it.
    EXPECT_FALSE(output.contains(u"receiptNumber")) << "the test went on after the missing button";
    EXPECT_TRUE(output.contains(u"[  FAILED  ] MissingWidgetProbe.ClicksAButtonThatIsNotThere"))
        << qPrintable(output);
}
