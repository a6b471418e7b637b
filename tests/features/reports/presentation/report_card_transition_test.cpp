#include "features/reports/presentation/enhanced_report_card.h"

#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "reports_screen_fixture.h"
#include "support/real_time_limit.h"

namespace {

using ReportCardTransitionTest = ReportsScreensTest;

const QColor violet(0x8B, 0x5C, 0xF6);

EnhancedReportCard::Look cardLook(bool selected)
{
    return { "تقرير الحضور", "سجل حضور الطلاب", QIcon(), violet, selected, false, std::nullopt };
}

void hover(EnhancedReportCard &card, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&card, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&card, &leave);
    }
}

bool settled(EnhancedReportCard &card)
{
    return QTest::qWaitFor([&card] { return card.transition().state() == QAbstractAnimation::Stopped; },
        RealTimeLimit::of(5000));
}

using Face = EnhancedReportCard::Face;

// How far `value` has gone from `from` towards `to`: 0 at the start, 1 at the end; outside 0..1
// when it went past either.
qreal fraction(qreal from, qreal to, qreal value)
{
    return (value - from) / (to - from);
}

// The same for a colour, by the channel that changes most.
qreal fraction(const QColor &from, const QColor &to, const QColor &value)
{
    const qreal channels[][3]
        = { { from.redF(), to.redF(), value.redF() }, { from.greenF(), to.greenF(), value.greenF() },
              { from.blueF(), to.blueF(), value.blueF() }, { from.alphaF(), to.alphaF(), value.alphaF() } };
    const qreal *widest = channels[0];
    for (const auto &channel : channels) {
        if (std::abs(channel[1] - channel[0]) > std::abs(widest[1] - widest[0]))
            widest = channel;
    }
    return fraction(widest[0], widest[1], widest[2]);
}

// Every channel of `value` lies between those of `from` and `to`, give or take one step: a tint
// never stronger than either end.
bool within(const QColor &from, const QColor &to, const QColor &value)
{
    const auto between
        = [](int a, int b, int v) { return v >= std::min(a, b) - 1 && v <= std::max(a, b) + 1; };
    return between(from.red(), to.red(), value.red()) && between(from.green(), to.green(), value.green())
        && between(from.blue(), to.blue(), value.blue()) && between(from.alpha(), to.alpha(), value.alpha());
}

// The fraction each part of the look has gone, for the parts that change.
QList<std::pair<const char *, qreal>> fractions(const Face &from, const Face &to, const Face &shown)
{
    QList<std::pair<const char *, qreal>> parts;
    if (from.background != to.background)
        parts.append({ "tint", fraction(from.background, to.background, shown.background) });
    if (from.border != to.border)
        parts.append({ "border colour", fraction(from.border, to.border, shown.border) });
    if (from.borderWidth != to.borderWidth)
        parts.append({ "border width", fraction(from.borderWidth, to.borderWidth, shown.borderWidth) });
    if (from.check != to.check)
        parts.append({ "check mark", fraction(from.check, to.check, shown.check) });
    if (from.shadow != to.shadow)
        parts.append({ "shadow", fraction(from.shadow, to.shadow, shown.shadow) });
    return parts;
}

// What the painted frame shows of the border at the middle of the top edge: the rows it covers,
// in pixels and fractions of a pixel, each row weighed by how far its colour is from the surface
// towards the border's. -1 when the two colours are too close to tell apart.
qreal paintedBorderWidth(const QImage &frame, const Face &face)
{
    const QColor &surface = face.background;
    const QColor &border = face.border;
    const auto distance = [&surface](const QColor &colour) {
        return std::max({ std::abs(colour.redF() - surface.redF()),
            std::abs(colour.greenF() - surface.greenF()), std::abs(colour.blueF() - surface.blueF()) });
    };
    const qreal spread = distance(border);
    if (spread < 0.05)
        return -1;
    qreal rows = 0;
    for (int y = 0; y < 8; ++y)
        rows += std::clamp(distance(frame.pixelColor(frame.width() / 2, y)) / spread, 0.0, 1.0);
    return rows;
}

// A card on a page whose keyboard focus is elsewhere (on the card, a focus ring would be drawn
// over its border).
struct CardOnAPage
{
    explicit CardOnAPage(const EnhancedReportCard::Look &look)
        : card(look)
    {
        auto *column = new QVBoxLayout(&window);
        column->addWidget(field);
        column->addWidget(&card);
        card.setFixedSize(240, 140);
        window.show();
        field->setFocus();
    }
    ~CardOnAPage() { card.setParent(nullptr); }

    QWidget window;
    QLineEdit *field = new QLineEdit(&window);
    EnhancedReportCard card;
};

QImage frameOf(EnhancedReportCard &card)
{
    return card.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Each change of look runs over 150 ms and moves every part of the card together, the tint, the
// border's colour and width, the check mark and the shadow, from what showed to the new look and
// never past it; the painted frame is the look of its moment. A press held on a hovered card
// changes nothing until the click selects it.
TEST(EnhancedReportCard, EveryPartOfAChangeOfLookMovesTogetherOver150msAndNeverPastItsEnd)
{
    CardOnAPage page(cardLook(false));
    EnhancedReportCard &card = page.card;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.window));
    EXPECT_EQ(card.transition().duration(), 150);
    EXPECT_EQ(card.graphicsEffect(), nullptr) << "a plain card casts no shadow";
    QObject::connect(&card, &EnhancedReportCard::tapped, &card, [&card] { card.setLook(cardLook(true)); });
    const QPoint middle(120, 70);
    // A point of the surface below the texts.
    const QPoint surface(120, 130);

    const struct
    {
        const char *name;
        std::function<void()> change;
        bool selected;
        bool hovered;
    } steps[] = {
        { "hovered", [&] { hover(card, true); }, false, true },
        { "pressed and released: selected",
            [&] {
                QTest::mousePress(&card, Qt::LeftButton, {}, middle);
                EXPECT_EQ(card.transition().state(), QAbstractAnimation::Stopped)
                    << "a press alone changes nothing";
                QTest::mouseRelease(&card, Qt::LeftButton, {}, middle);
                // The keyboard's focus ring, which the click brought, would hide the border looked at.
                page.field->setFocus();
            },
            true, true },
        { "unselected, the pointer gone",
            [&] {
                hover(card, false);
                card.setLook(cardLook(false));
            },
            false, false },
        { "selected without the pointer", [&] { card.setLook(cardLook(true)); }, true, false },
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        const Face from = card.shownFace();
        const Face to = card.faceFor(cardLook(step.selected), step.hovered);
        step.change();
        ASSERT_EQ(card.transition().state(), QAbstractAnimation::Running) << "the change is animated";
        // Held where it is, the animation is looked at frame by frame.
        card.transition().pause();
        EXPECT_EQ(card.shownFace().check, from.check) << "the first frame is the old look: nothing jumps";
        EXPECT_EQ(card.shownFace().borderWidth, from.borderWidth);
        EXPECT_EQ(card.shownFace().background, from.background);
        qreal last = 0;
        for (const int ms : { 20, 50, 75, 100, 130 }) {
            SCOPED_TRACE(ms);
            card.transition().setCurrentTime(ms);
            const Face shown = card.shownFace();
            const auto parts = fractions(from, to, shown);
            ASSERT_FALSE(parts.isEmpty());
            for (const auto &[part, gone] : parts) {
                EXPECT_GT(gone, last) << part << " moves on at every frame";
                EXPECT_LT(gone, 1.0) << part << " has not reached its end before the 150 ms";
                EXPECT_NEAR(gone, parts.first().second, 0.02)
                    << part << " moves with " << parts.first().first;
            }
            EXPECT_TRUE(within(from.background, to.background, shown.background))
                << "the tint " << qPrintable(shown.background.name(QColor::HexArgb)) << " overshoots";
            last = parts.first().second;

            const QImage frame = frameOf(card);
            EXPECT_TRUE(within(shown.background, shown.background, frame.pixelColor(surface)))
                << "the painted surface is " << qPrintable(frame.pixelColor(surface).name());
            const qreal painted = paintedBorderWidth(frame, shown);
            if (painted >= 0) {
                EXPECT_NEAR(painted, shown.borderWidth, 0.35) << "the painted border";
            }
        }
        card.transition().resume();
        ASSERT_TRUE(settled(card));
        const Face end = card.shownFace();
        EXPECT_EQ(end.background, to.background);
        EXPECT_EQ(end.border, to.border);
        EXPECT_EQ(end.borderWidth, to.borderWidth);
        EXPECT_EQ(end.check, to.check);
        EXPECT_EQ(card.graphicsEffect() != nullptr, step.selected || step.hovered);
        EXPECT_EQ(
            requiredChild<QLabel>(&card, QStringLiteral("reportCardCheck"))->isVisible(), step.selected);
    }
}

// A selected card is its surface with a tenth of its accent laid over it, framed by a border of 3
// in the accent, with the check mark shown.
TEST(EnhancedReportCard, TheSelectedLookIsATintedSurfaceWithAThickBorderAndACheckMark)
{
    CardOnAPage page(cardLook(true));
    EnhancedReportCard &card = page.card;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.window));
    const Face face = card.shownFace();
    EXPECT_TRUE(within(QColor(0xF3, 0xEE, 0xFE), QColor(0xF3, 0xEE, 0xFE), face.background))
        << qPrintable(face.background.name());
    EXPECT_EQ(face.border, violet);
    EXPECT_EQ(face.borderWidth, 3);
    const QImage frame = frameOf(card);
    EXPECT_NEAR(paintedBorderWidth(frame, face), 3, 0.35);
    EXPECT_TRUE(within(face.background, face.background, frame.pixelColor(120, 130)));
    EXPECT_TRUE(requiredChild<QLabel>(&card, QStringLiteral("reportCardCheck"))->isVisible());
}

TEST_F(ReportCardTransitionTest, ChoosingAnotherKindFadesTheSameTwoCardsRatherThanReplacingThem)
{
    seedCentre();
    openReports();
    tapCard("reportCard_attendance");
    settle();
    QPointer<EnhancedReportCard> attendance = find<EnhancedReportCard>("reportCard_attendance");
    QPointer<EnhancedReportCard> payments = find<EnhancedReportCard>("reportCard_payments");
    ASSERT_TRUE(drive([&] { return attendance->transition().state() == QAbstractAnimation::Stopped; }));

    tapCard("reportCard_payments");
    ASSERT_TRUE(drive([&] { return reportsView()->selectedReportType() == "payments"; }));
    ASSERT_TRUE(attendance && payments);
    EXPECT_EQ(find<EnhancedReportCard>("reportCard_payments"), payments.data());
    ASSERT_TRUE(drive([&] {
        return attendance->transition().state() == QAbstractAnimation::Stopped
            && payments->transition().state() == QAbstractAnimation::Stopped;
    }));
    EXPECT_TRUE(payments->isSelected());
    EXPECT_EQ(payments->shownFace().borderWidth, 3);
    EXPECT_EQ(payments->shownFace().check, 1);
    EXPECT_FALSE(attendance->isSelected());
    EXPECT_EQ(attendance->shownFace().borderWidth, 1);
    EXPECT_EQ(attendance->shownFace().check, 0);
}
