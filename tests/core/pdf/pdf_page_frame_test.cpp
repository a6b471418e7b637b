/*
 * Checks how a list of blocks is laid out on PDF pages: where pages break, which blocks stay
 * together, what happens to blocks that do not fit, and how a font that cannot be loaded is
 * reported. Blocks of known height make the breaks predictable by addition. Each layout test
 * writes a document, reads it back and looks for the block names page by page.
 */
#include "core/pdf/pdf_page_frame.h"

#include <QFile>

#include <gtest/gtest.h>

#include "core/pdf/pdf_blocks.h"
#include "core/pdf/pdf_exception.h"
#include "support/pdf_read_back.h"
#include "support/test_environment.h"

namespace {

// A block of a fixed height that prints its name.
class Tall final : public PdfBlock
{
public:
    Tall(QString name, double height)
        : m_name(std::move(name))
        , m_height(height)
    {
    }
    // The canvas and the number passed in are ignored, so the sums in the tests depend only on the
    // height given to the constructor.
    double height(const PdfCanvas &, double) const override { return m_height; }
    void paint(PdfCanvas &canvas, const QRectF &box) const override
    {
        canvas.drawText(box, m_name, {}, PdfAlign::start);
    }

private:
    QString m_name;
    double m_height;
};

std::unique_ptr<PdfBlock> tall(const QString &name, double height, bool keepWithNext = false)
{
    auto block = std::make_unique<Tall>(name, height);
    block->setKeepWithNext(keepWithNext);
    return block;
}

PdfPageFrame::Setup numbered()
{
    PdfPageFrame::Setup setup;
    // The footer is built for each page from its number, counted from 1, and the total, so the
    // page read back as index 2 shows "Page 3 of 3".
    setup.footer = [](int page, int count) {
        PdfBlocks blocks;
        blocks << std::make_unique<PdfText>(
            QStringLiteral("Page %1 of %2").arg(page).arg(count), PdfTextStyle {});
        return blocks;
    };
    return setup;
}

// A4 is 841.89 points high; 32-point margins and the footer's line leave a little under 760.
constexpr double kAlmostAPage = 700;

} // namespace

TEST(PdfPageFrame, BreaksBetweenBlocksAndKeepsATitleWithWhatFollows)
{
    PdfBlocks body;
    // Alpha leaves less than 60 points. The title needs 40, but with its row 120, so both move to
    // the second page. There 120 + 30 + 700 makes 850, which is too much, so omega starts the
    // third.
    body << tall(QStringLiteral("alpha"), kAlmostAPage);
    body << tall(QStringLiteral("title"), 40, true);
    body << tall(QStringLiteral("first row"), 80);
    body << std::make_unique<PdfSpace>(30);
    body << tall(QStringLiteral("omega"), kAlmostAPage);
    const PdfReadBack pdf(PdfPageFrame::write(PdfFontFiles::bundled(), numbered(), body));

    ASSERT_EQ(pdf.pageCount(), 3);
    EXPECT_TRUE(pdf.pageShows(0, QStringLiteral("alpha")));
    // The title alone would fit under alpha; the row after it does not.
    EXPECT_TRUE(pdf.pageShows(1, QStringLiteral("title")));
    EXPECT_TRUE(pdf.pageShows(1, QStringLiteral("first row")));
    EXPECT_TRUE(pdf.pageShows(2, QStringLiteral("omega")));
    EXPECT_TRUE(pdf.pageShows(2, QStringLiteral("Page 3 of 3")));
}

TEST(PdfPageFrame, GivesABlockTallerThanAPageAPageOfItsOwn)
{
    PdfBlocks body;
    body << tall(QStringLiteral("before"), 100);
    // At 2100 points this block fits on no page, and it is not split either: it takes one page,
    // and its neighbours go before and after it, which makes three.
    body << tall(QStringLiteral("giant"), 3 * kAlmostAPage);
    body << tall(QStringLiteral("after"), 100);
    const PdfReadBack pdf(PdfPageFrame::write(PdfFontFiles::bundled(), numbered(), body));

    ASSERT_EQ(pdf.pageCount(), 3);
    EXPECT_TRUE(pdf.pageShows(1, QStringLiteral("giant")));
    EXPECT_TRUE(pdf.pageShows(2, QStringLiteral("after")));
}

TEST(PdfPageFrame, OnASinglePageLeavesOutWhatDoesNotFit)
{
    PdfPageFrame::Setup setup;
    setup.singlePage = true;
    PdfBlocks body;
    body << tall(QStringLiteral("kept"), kAlmostAPage);
    // Without a footer there are about 778 points between the margins, and 700 + 200 exceeds them.
    // The block is dropped instead of opening a second page.
    body << tall(QStringLiteral("dropped"), 200);
    const PdfReadBack pdf(PdfPageFrame::write(PdfFontFiles::bundled(), setup, body));

    ASSERT_EQ(pdf.pageCount(), 1);
    EXPECT_TRUE(pdf.pageShows(0, QStringLiteral("kept")));
    EXPECT_FALSE(pdf.pageShows(0, QStringLiteral("dropped")));
}

TEST(PdfPageFrame, AFontThatDoesNotLoadFailsTheDocument)
{
    const QString notAFont = TestEnvironment::tempPath() + QStringLiteral("/not-a-font.ttf");
    QFile file(notAFont);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("plain text, no font tables");
    // Closing writes the buffered text to disk, so the font loader meets a file with content that
    // is no font, not an empty one.
    file.close();

    const PdfFontFiles bundled = PdfFontFiles::bundled();
    const struct
    {
        const char *name;
        PdfFontFiles fonts;
        QString named;
    } cases[] = {
        { "a missing regular face", { QStringLiteral(":/fonts/none.ttf"), bundled.bold },
            QStringLiteral(":/fonts/none.ttf") },
        { "a missing bold face", { bundled.regular, QStringLiteral("/no/such/bold.ttf") },
            QStringLiteral("/no/such/bold.ttf") },
        { "a file that is no font", { notAFont, bundled.bold }, notAFont },
    };
    PdfBlocks body;
    body << tall(QStringLiteral("text"), 20);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            PdfPageFrame::write(c.fonts, numbered(), body);
            // Reached only when write() returns normally, which would mean that the bad font went
            // unnoticed.
            ADD_FAILURE() << "no failure";
        } catch (const PdfException &error) {
            // One face is bad in each case and the other is good, so the path in the message must
            // be that of the face that failed.
            EXPECT_EQ(
                QString::fromStdString(error.what()), QStringLiteral("Could not load the font ") + c.named);
        }
    }
}
