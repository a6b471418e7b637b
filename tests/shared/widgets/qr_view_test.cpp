/*
 * Checks a drawn QR code from the outside, through its picture. One test saves it as an image and
 * has the zbarimg program read the payload back; the other samples single modules of the grabbed
 * image to check the white margin and where the finder colour appears. The first needs zbarimg to
 * be installed.
 */
#include "shared/widgets/qr_view.h"

#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include "support/qt_printers.h"
#include "support/test_output.h"

namespace {

// The bytes zbarimg reads from the image file, as UTF-8 (it would guess another charset for
// bytes past ASCII); empty when it finds no code.
QString decoded(const QString &file)
{
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"),
        { QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"), file });
    // This is also the way out when the program cannot be started. The text returned equals none
    // of the payloads, so the test fails with the reason in its message.
    if (!zbar.waitForFinished(20'000))
        return QStringLiteral("(zbarimg did not finish)");
    // Trimming removes white space at both ends, so a payload tested here must not begin or end
    // with any.
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(QrViewTest, ADrawnCodeDecodesBackToItsPayload)
{
    // The last payload mixes one-byte and two-byte characters: 95 letters and four Arabic ones,
    // 103 bytes in UTF-8.
    const QString payloads[] = {
        QStringLiteral("UNIVERSAL:DEFAULT:113333333:5c02cba6b21c02fadda55fc2a3cf4849"),
        QStringLiteral("S1"),
        QString(100, QLatin1Char('k')).replace(7, 5, QStringLiteral("حضور")),
    };
    int index = 0;
    for (const QString &payload : payloads) {
        SCOPED_TRACE(qPrintable(payload));
        QrView view(payload, 240, QColor(0x6D28D9));
        EXPECT_EQ(view.payload(), payload);
        const QString file
            = testOutputDir(QStringLiteral("qr_view")) + QStringLiteral("/code_%1.png").arg(index++);
        ASSERT_TRUE(view.grab().save(file));
        EXPECT_EQ(decoded(file), payload);
    }
}

TEST(QrViewTest, KeepsAQuietZoneOfFourModulesAndColoursOnlyTheFinders)
{
    QrView view(QStringLiteral("S1"), 250, QColor(0xFF0000));
    ASSERT_GT(view.moduleCount(), 0);
    const QImage image = view.grab().toImage();
    // A module need not be a whole number of pixels: 21 modules with four on each side in 250
    // pixels make 8.62 each. Sampling at the middle, hence the 0.5 below, keeps clear of blended
    // edges. Coordinates count from the image's corner, so the code itself starts at (zone, zone).
    const qreal module = qreal(image.width()) / (view.moduleCount() + 2 * QrView::quietZoneModules);
    const auto at = [&](qreal moduleX, qreal moduleY) {
        return QColor(image.pixel(int((moduleX + 0.5) * module), int((moduleY + 0.5) * module)));
    };
    const int zone = QrView::quietZoneModules;
    for (int i = 0; i < zone; ++i) {
        EXPECT_EQ(at(i, zone), QColor(Qt::white)) << "left quiet zone, module " << i;
        EXPECT_EQ(at(zone, i), QColor(Qt::white)) << "top quiet zone, module " << i;
    }
    // The top-left finder's outer ring is in the finder colour, a data module never is.
    EXPECT_EQ(at(zone, zone), QColor(0xFF0000));
    bool redOutsideFinders = false;
    const int count = view.moduleCount();
    for (int y = 0; y < count; ++y) {
        for (int x = 0; x < count; ++x) {
            // Finders are the 7 by 7 squares in three corners; the bottom right has none, so it is
            // checked as data.
            const bool finder = (x < 7 && y < 7) || (x >= count - 7 && y < 7) || (x < 7 && y >= count - 7);
            if (!finder && at(zone + x, zone + y) == QColor(0xFF0000))
                redOutsideFinders = true;
        }
    }
    EXPECT_FALSE(redOutsideFinders);

    view.setPayload(QStringLiteral("S2"));
    EXPECT_EQ(view.payload(), QStringLiteral("S2"));
}
