#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

#include "core/pdf/pdf_block.h"
#include "core/pdf/pdf_fonts.h"

// The frame every document is written in: A4 portrait pages, right to left, set in the given fonts
// (embedded), a running header and footer on every page and the body flowing over as many pages as
// it needs, broken between blocks.
class PdfPageFrame final
{
public:
    // The header or footer of page `page` (counted from 1) of `pageCount`.
    using RunningBlocks = std::function<PdfBlocks(int page, int pageCount)>;

    struct Setup
    {
        // Points on all four sides.
        double margin = 32;
        RunningBlocks header {};
        RunningBlocks footer {};
        // Whatever does not fit on the first page is left out.
        bool singlePage = false;
        QString title {};
    };

    // "Page 2 of 3".
    static QString pageLabel(int page, int pageCount);

    // The bytes of the finished document; throws PdfException when a font does not load or the
    // document cannot be written.
    static QByteArray write(const PdfFontFiles &fonts, const Setup &setup, const PdfBlocks &body);
};
