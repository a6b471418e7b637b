#pragma once

#include <QString>

// The font files a document is set in: a regular face for body text and a bold one.
struct PdfFontFiles
{
    QString regular;
    QString bold;

    // Cairo regular and bold, compiled into the program.
    static PdfFontFiles bundled();
};

// The families of the loaded faces, as QFont names them.
struct PdfFonts
{
    QString regularFamily;
    QString boldFamily;

    // Registers both files (each once per process); throws PdfException naming the file that
    // could not be loaded, so a document is never set in a substitute font.
    static PdfFonts load(const PdfFontFiles &files);
};
