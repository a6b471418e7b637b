#pragma once

#include <QRectF>

#include <memory>
#include <vector>

class PdfCanvas;

// One piece of a document's content: it knows how tall it is at a given width and paints itself
// into a box of that height. All sizes are in points.
class PdfBlock
{
public:
    virtual ~PdfBlock() = default;
    virtual double height(const PdfCanvas &canvas, double width) const = 0;
    virtual void paint(PdfCanvas &canvas, const QRectF &box) const = 0;

    // Space is dropped where a page begins.
    virtual bool isSpace() const { return false; }
    // A title or a table's heading row moves to the next page together with what follows it.
    bool keepsWithNext() const { return m_keepWithNext; }
    void setKeepWithNext(bool keep = true) { m_keepWithNext = keep; }

private:
    bool m_keepWithNext = false;
};

using PdfBlocks = std::vector<std::unique_ptr<PdfBlock>>;

// Collects blocks in order: `blocks << std::make_unique<PdfSpace>(10)`.
inline PdfBlocks &operator<<(PdfBlocks &blocks, std::unique_ptr<PdfBlock> block)
{
    blocks.push_back(std::move(block));
    return blocks;
}
