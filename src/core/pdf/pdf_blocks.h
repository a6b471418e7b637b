#pragma once

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

#include "core/pdf/pdf_block.h"
#include "core/pdf/pdf_canvas.h"

// Empty space of a fixed height.
class PdfSpace final : public PdfBlock
{
public:
    explicit PdfSpace(double height)
        : m_height(height)
    {
    }
    double height(const PdfCanvas &, double) const override { return m_height; }
    void paint(PdfCanvas &, const QRectF &) const override { }
    bool isSpace() const override { return true; }

private:
    double m_height;
};

// A text across the whole width, wrapped.
class PdfText final : public PdfBlock
{
public:
    PdfText(QString text, PdfTextStyle style, PdfAlign align = PdfAlign::start);
    double height(const PdfCanvas &canvas, double width) const override;
    void paint(PdfCanvas &canvas, const QRectF &box) const override;

private:
    QString m_text;
    PdfTextStyle m_style;
    PdfAlign m_align;
};

// A horizontal line of `thickness` centred in a band of `bandHeight` (at least the thickness).
class PdfRule final : public PdfBlock
{
public:
    PdfRule(double thickness, QColor colour, double bandHeight = 0);
    // The light line under a running header and over a running footer.
    static std::unique_ptr<PdfRule> divider();
    double height(const PdfCanvas &, double) const override { return m_band; }
    void paint(PdfCanvas &canvas, const QRectF &box) const override;

private:
    double m_thickness;
    QColor m_colour;
    double m_band;
};

struct PdfLine
{
    QString text;
    PdfTextStyle style;
};

// A row with its two parts pushed to the two ends, each a column of lines, centred on each other:
// the start column's lines align to the start, the end column's to the end. When both do not fit
// side by side, the start column keeps at most half the width and the end column wraps.
class PdfEndsRow final : public PdfBlock
{
public:
    PdfEndsRow(std::vector<PdfLine> start, std::vector<PdfLine> end);
    double height(const PdfCanvas &canvas, double width) const override;
    void paint(PdfCanvas &canvas, const QRectF &box) const override;

private:
    struct Widths
    {
        double start;
        double end;
    };
    Widths widths(const PdfCanvas &canvas, double width) const;

    std::vector<PdfLine> m_start;
    std::vector<PdfLine> m_end;
};

// Blocks one under the other.
class PdfStack final : public PdfBlock
{
public:
    explicit PdfStack(PdfBlocks blocks)
        : m_blocks(std::move(blocks))
    {
    }
    double height(const PdfCanvas &canvas, double width) const override;
    void paint(PdfCanvas &canvas, const QRectF &box) const override;

private:
    PdfBlocks m_blocks;
};

// Columns of equal width side by side, the first at the start, `gap` points apart; as tall as the
// tallest.
class PdfColumns final : public PdfBlock
{
public:
    PdfColumns(std::vector<PdfBlocks> columns, double gap);
    double height(const PdfCanvas &canvas, double width) const override;
    void paint(PdfCanvas &canvas, const QRectF &box) const override;

private:
    QRectF column(const PdfCanvas &canvas, const QRectF &box, int index) const;

    std::vector<PdfStack> m_columns;
    double m_gap;
};

// A block inside a box with an inner margin, an optional background and an optional outline.
class PdfBox final : public PdfBlock
{
public:
    struct Look
    {
        double padding = 0;
        std::optional<QColor> background {};
        double outlineWidth = 0;
        QColor outline = Qt::black;
        double cornerRadius = 0;
    };
    PdfBox(std::unique_ptr<PdfBlock> content, Look look);
    double height(const PdfCanvas &canvas, double width) const override;
    void paint(PdfCanvas &canvas, const QRectF &box) const override;

private:
    std::unique_ptr<PdfBlock> m_content;
    Look m_look;
};
