#include "core/widgets/backdrop_blur.h"
#include "support/real_time_limit.h"

#include <QFrame>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Black and white columns `width` pixels wide: sharp edges everywhere.
QImage stripes(QSize size, int width)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, (x / width) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    }
    return image;
}

int largestStepAlong(const QImage &image, int y, int from, int to)
{
    int largest = 0;
    for (int x = from + 1; x < to; ++x)
        largest = std::max(largest, std::abs(qGray(image.pixel(x, y)) - qGray(image.pixel(x - 1, y))));
    return largest;
}

// A widget painting sharp stripes, with a child that blurs what lies beneath it.
class StripedHost final : public QWidget
{
public:
    StripedHost()
    {
        glass->setGeometry(20, 10, 200, 60);
        resize(300, 80);
    }

    QWidget *glass = new QWidget(this);
    BackdropBlur *blur = new BackdropBlur(*glass);

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, stripes(size(), 60));
    }
};

} // namespace

TEST(BackdropBlur, SmoothsEdgesAndKeepsFlatAreasAsTheyAre)
{
    const QImage blurred = BackdropBlur::blurred(stripes(QSize(80, 6), 20), 3);
    ASSERT_EQ(blurred.size(), QSize(80, 6));
    // An edge becomes a ramp; the middle of a wide stripe keeps its colour.
    EXPECT_LT(largestStepAlong(blurred, 3, 0, 80), 60);
    EXPECT_EQ(qGray(blurred.pixel(30, 3)), 255);
    EXPECT_EQ(qGray(blurred.pixel(10, 3)), 0);
    EXPECT_GT(qGray(blurred.pixel(20, 3)), 60);
    EXPECT_LT(qGray(blurred.pixel(20, 3)), 200);

    // A flat image stays flat up to its edges: edge pixels are repeated, not faded into black.
    QImage flat(QSize(30, 10), QImage::Format_ARGB32_Premultiplied);
    flat.fill(qRgb(90, 140, 200));
    const QImage flatBlurred = BackdropBlur::blurred(flat, 4);
    for (const QPoint at : { QPoint(0, 0), QPoint(29, 9), QPoint(15, 5) })
        EXPECT_EQ(flatBlurred.pixel(at), qRgb(90, 140, 200)) << at.x() << "," << at.y();
}

TEST(BackdropBlur, TakesWhatTheAncestorsPaintBeneathTheWidgetOnceShownAndAgainWhenItMoves)
{
    StripedHost host;
    host.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.blur->backdrop().isNull(); }, RealTimeLimit::of(5000)));
    const QImage first = host.blur->backdrop();
    // A quarter of the widget's size, holding the stripes beneath it softened: grey in places,
    // no edge left as sharp as the host's own.
    EXPECT_EQ(first.size(), QSize(50, 15));
    EXPECT_LT(largestStepAlong(first, 7, 0, first.width()), 128);
    int darkest = 255;
    int lightest = 0;
    for (int x = 0; x < first.width(); ++x) {
        darkest = std::min(darkest, qGray(first.pixel(x, 7)));
        lightest = std::max(lightest, qGray(first.pixel(x, 7)));
    }
    EXPECT_GT(lightest - darkest, 40) << "the stripes beneath should still show through";

    // Moved by half a stripe, it lies over other parts of the stripes and takes them again.
    host.glass->move(50, 10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.blur->backdrop() != first; }, RealTimeLimit::of(5000)));
}

namespace {

// A widget painted one flat colour, with a child whose size is no multiple of four.
class FlatHost final : public QWidget
{
public:
    FlatHost()
    {
        glass->setGeometry(10, 10, 203, 61);
        resize(260, 100);
    }

    QWidget *glass = new QWidget(this);
    BackdropBlur *blur = new BackdropBlur(*glass);

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QColor(40, 120, 200)); }
};

} // namespace

TEST(BackdropBlur, ABackdropOfAnOddSizeCoversTheWholeWidgetUpToItsEdges)
{
    FlatHost host;
    host.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.blur->backdrop().isNull(); }, RealTimeLimit::of(5000)));
    const QImage backdrop = host.blur->backdrop();
    // A quarter of 203 x 61 rounded up: four times it reaches just past the widget.
    EXPECT_EQ(backdrop.size(), QSize(51, 16));
    // Its last column and row hold what lies there, not a blank that fades the widget's edges.
    for (const QPoint at : { QPoint(0, 0), QPoint(50, 0), QPoint(0, 15), QPoint(50, 15) })
        EXPECT_EQ(backdrop.pixel(at), qRgb(40, 120, 200)) << at.x() << "," << at.y();
}
