/*
 * Checks the pulse card and the arc it paints. The widget cases build a card from a map of summary
 * values, put it in a test window, push a hand-driven clock forward and read the labels by object
 * name. The clock matters throughout: the score label counts towards its value, so a reading taken
 * before the full duration has passed shows a number on the way. The painter cases need no window;
 * they draw into an image and compare single pixels, or ask one painter whether it differs from
 * another.
 */
#include "features/dashboard/presentation/center_pulse_widget.h"

#include <QImage>
#include <QPainter>

#include "dashboard_views_fixture.h"

namespace {

class CenterPulseTest : public DashboardViewsTest
{
protected:
    CenterPulseWidget *showPulse(const QVariantMap &pulse)
    {
        // The previous card goes first, so that a lookup by object name meets only the new one. On
        // the first call the pointer is null and the delete does nothing.
        delete m_pulse;
        m_pulse = place(new CenterPulseWidget(pulseOf(pulse), false), 420);
        return m_pulse;
    }

    QString shownScore() const { return textOf("pulseScore"); }
    QString scoreTone() const { return familyOfText("pulseScore"); }

private:
    // A QPointer turns null when the card is destroyed by something else, such as the window that
    // holds it, so the delete in showPulse cannot free it twice.
    QPointer<CenterPulseWidget> m_pulse;
};

} // namespace

TEST_F(CenterPulseTest, TheScoreDecidesColourAndVerdictAndANewCentreIsJudgedByItsSetup)
{
    // Scores sit on both sides of each border: 59 and 60 part red from orange, 79 and 80 part
    // orange from green, while 89 and 90 share green and differ only in the label. The established
    // rows all carry the status "healthy", so their verdict can come only from the score. The last
    // row has no status and gets the plain label for a new centre.
    const struct
    {
        bool isNew;
        int score;
        const char *status;
        const char *tone;
        const char *label;
    } cases[] = {
        { false, 59, "healthy", "red", "يحتاج تحسين 🚨" },
        { false, 60, "healthy", "orange", "متوسط ⚠️" },
        { false, 79, "healthy", "orange", "متوسط ⚠️" },
        { false, 80, "healthy", "green", "جيد جداً ✨" },
        { false, 89, "healthy", "green", "جيد جداً ✨" },
        { false, 90, "healthy", "green", "ممتاز 🚀" },
        { true, 39, "setup_required", "orange", "ابدأ الإعداد 🆕" },
        { true, 40, "setting_up", "blue", "جارٍ الإعداد 🔧" },
        { true, 70, "almost_ready", "blue", "اقتربت! ⭐" },
        { true, 80, "ready", "green", "جاهز 🚀" },
        { true, 60, nullptr, "blue", "جديد" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.isNew ? "new " : "established ") << c.score);
        QVariantMap pulse { { "score", c.score }, { "is_new_center", c.isNew } };
        // Leaving the key out is a different input from an empty status, and the last case depends
        // on it being absent.
        if (c.status)
            pulse.insert("status", c.status);
        showPulse(pulse);
        // Each case has a new card that starts its count at zero; without this step the label
        // would not yet show the final score.
        clock->advance(CenterPulseWidgetState::durationMs);
        EXPECT_EQ(shownScore(), QString::number(c.score) + "%");
        EXPECT_EQ(scoreTone(), c.tone);
        EXPECT_EQ(textOf("pulseLabel"), c.label);
        EXPECT_EQ(textOf("pulseTitle"), c.isNew ? "تقدم الإعداد 🔧" : "نبض النشاط ❤️");
        EXPECT_EQ(shown("pulseFootnote") != nullptr, !c.isNew) << "the footnote is an established centre's";
    }
}

TEST_F(CenterPulseTest, BeforeAnySummaryTheCardShowsZeroAndTheFootnote)
{
    // An empty map stands for the time before a summary exists: the score falls back to 0, which
    // gets the same red verdict as any score below 60, and the message label stays hidden.
    showPulse({});
    clock->advance(CenterPulseWidgetState::durationMs);
    EXPECT_EQ(textOf("pulseTitle"), "نبض النشاط ❤️");
    EXPECT_EQ(shownScore(), "0%");
    EXPECT_EQ(textOf("pulseLabel"), "يحتاج تحسين 🚨");
    EXPECT_EQ(scoreTone(), "red");
    EXPECT_EQ(shown("pulseMessage"), nullptr);
    EXPECT_EQ(textOf("pulseFootnote"), "يعتمد على التحصيل والربحية والنمو");
}

TEST_F(CenterPulseTest, OnlyAStepTheSummaryMarksTrueIsShownDone)
{
    // The checklist holds three kinds of value: a real true, the text "true" and, for the
    // invoices, no entry at all. Only the first counts as done, so has_groups stays grey although
    // its text would convert to true.
    showPulse({ { "score", 45 }, { "is_new_center", true }, { "message", "أضف أول فاتورة" },
        { "checklist",
            QVariantMap { { "has_courses", true }, { "has_groups", "true" }, { "has_students", true } } } });
    EXPECT_EQ(textOf("pulseMessage"), "أضف أول فاتورة");
    const struct
    {
        const char *chip;
        const char *label;
        bool done;
    } steps[] = { { "checklistCourses", "مواد", true }, { "checklistGroups", "مجموعات", false },
        { "checklistStudents", "طلاب", true }, { "checklistInvoices", "فواتير", false } };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.chip);
        auto *label = find<QLabel>(QString::fromLatin1(step.chip) + "Label");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), step.label);
        // A finished step is marked in three ways at once, struck out, bold and green; an open one
        // has none of them.
        EXPECT_EQ(label->font().strikeOut(), step.done);
        EXPECT_EQ(label->font().bold(), step.done);
        EXPECT_EQ(familyOf(label->palette().color(QPalette::WindowText)), step.done ? "green" : "grey");
    }

    showPulse({ { "score", 45 }, { "is_new_center", true } });
    EXPECT_EQ(shown("pulseChecklist"), nullptr) << "a new centre without a checklist shows no chips";
    EXPECT_EQ(shown("pulseFootnote"), nullptr);
}

TEST_F(CenterPulseTest, CountsUpFromZeroAndFromThePreviousScoreWhenANewOneArrivesInPlace)
{
    // This card is built without showPulse because its label must be read before it enters the
    // window, hence the search in the card itself. No frame has run yet, so it reads 0%.
    auto *pulse = new CenterPulseWidget(pulseOf({ { "score", 40 } }), false);
    EXPECT_EQ(required(pulse->findChild<QLabel *>("pulseScore"), "the pulse's score", pulse)->text(), "0%");
    place(pulse, 420);
    clock->advance(CenterPulseWidgetState::durationMs);
    EXPECT_EQ(shownScore(), "40%");

    pulse->setData(pulseOf({ { "score", 75 } }), false);
    EXPECT_EQ(shownScore(), "40%") << "from the old score, not from 0";
    // Frames come every 16 ms; ease-out cubic is seven eighths of the way at half the time.
    constexpr int frame = CenterPulseWidgetState::frameMs;
    // 47 frames are 752 ms, about half the duration. Seven eighths of the 35 points from 40 to 75
    // is 30.6, which gives 70.6 and is shown as 70: the fraction is dropped, not rounded.
    clock->advance(47 * frame);
    EXPECT_EQ(shownScore(), "70%");
    // Taking the 47 frames off the duration lands the clock exactly on the end of the count.
    clock->advance(CenterPulseWidgetState::durationMs - 47 * frame);
    EXPECT_EQ(shownScore(), "75%");

    // A count under way is not restarted by the same score (a new message alone).
    pulse->setData(pulseOf({ { "score", 40 } }), false);
    clock->advance(19 * frame);
    EXPECT_EQ(shownScore(), "57%");
    pulse->setData(pulseOf({ { "score", 40 }, { "message", "رسالة جديدة" } }), false);
    EXPECT_EQ(shownScore(), "57%");
    EXPECT_EQ(textOf("pulseMessage"), "رسالة جديدة");
    clock->advance(37 * frame);
    // 19 and 37 frames make 56, or 896 ms. Had the second setData begun a new count at 57, only
    // 592 ms of it would have passed and the label would still be above 42.
    EXPECT_EQ(shownScore(), "42%") << "896 ms into the count that started at 75";
    clock->advance(CenterPulseWidgetState::durationMs - 56 * frame);
    EXPECT_EQ(shownScore(), "40%");
}

TEST(PulsePainter, DrawsTheScoresShareOfAnArcOpenAtTheBottom)
{
    // Points on the arc's circle (centre 80,80, radius 70): the gap at the bottom, then clockwise
    // from the lower left the left side (a sixth of the track), the top (half) and the right side
    // (five sixths).
    const QPoint bottom(80, 150), left(10, 80), top(80, 10), right(150, 80);
    // The colour is opaque and differs from the grey of the track, so an exact pixel comparison
    // tells the two apart.
    const QColor score(0x2962FF);
    // The points lie at 16.7, 50 and 83.3 percent of the track. A progress of 40 has therefore
    // passed the left point but not the top, and 60 has passed the top but not the right.
    const struct
    {
        double progress;
        QList<QPoint> coloured;
        QList<QPoint> track;
    } cases[] = {
        { 0, {}, { left, top, right } },
        { 40, { left }, { top, right } },
        { 60, { left, top }, { right } },
        { 100, { left, top, right }, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.progress);
        QImage image(160, 160, QImage::Format_ARGB32);
        // Starting from full transparency lets the alpha check at the bottom prove that neither
        // the track nor the score was drawn there.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        CenterPulsePainter { c.progress, score, false }.paint(painter, QSizeF(160, 160));
        // Drawing is finished before the pixels are read.
        painter.end();
        EXPECT_EQ(qAlpha(image.pixel(bottom)), 0) << "nothing is drawn in the gap";
        for (const QPoint &point : c.coloured)
            EXPECT_EQ(QColor(image.pixel(point)), score) << point.x() << "," << point.y();
        for (const QPoint &point : c.track)
            EXPECT_EQ(QColor(image.pixel(point)), QColor(0xEEEEEE)) << point.x() << "," << point.y();
    }
}

TEST(PulsePainter, RedrawsForANewProgressOrThemeButNotForAColourAlone)
{
    // Each comparison changes one field against this painter. A step of one in progress is enough
    // to redraw, while a different colour with equal progress and theme counts as the same
    // picture.
    const CenterPulsePainter shown { 50, Qt::red, false };
    EXPECT_TRUE((CenterPulsePainter { 51, Qt::red, false }).shouldRepaint(shown));
    EXPECT_TRUE((CenterPulsePainter { 50, Qt::red, true }).shouldRepaint(shown));
    EXPECT_FALSE((CenterPulsePainter { 50, Qt::green, false }).shouldRepaint(shown));
}
