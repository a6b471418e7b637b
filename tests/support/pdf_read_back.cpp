/*
 * Loads a PDF from memory and answers questions about its text, fonts and looks. Text checks go
 * through pageText(), which folds the extracted text with comparable(), and fold the wanted text
 * the same way. A document that did not load has no pages, so its answers are empty or zero.
 */
#include "support/pdf_read_back.h"

#include <QDir>
#include <QFile>

#include <poppler-qt6.h>

#include "shared/widgets/widget_test_support.h"

namespace {

bool isDirectionMark(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

} // namespace

PdfReadBack::PdfReadBack(const QByteArray &bytes)
    : m_bytes(bytes)
    , m_document(Poppler::Document::loadFromData(bytes))
{
    // A document that still needs a password counts as not loaded.
    if (m_document && m_document->isLocked())
        m_document.reset();
}

// Defined here, where Poppler::Document is complete; the header only declares it, and unique_ptr
// needs the full type to delete it.
PdfReadBack::~PdfReadBack() = default;

int PdfReadBack::pageCount() const
{
    return m_document ? m_document->numPages() : 0;
}

QString PdfReadBack::pageText(int index) const
{
    if (!m_document || index < 0 || index >= pageCount())
        return {};
    return comparable(m_document->page(index)->text(QRectF()));
}

bool PdfReadBack::pageShows(int index, const QString &text) const
{
    return pageText(index).contains(comparable(text));
}

int PdfReadBack::timesShown(const QString &text) const
{
    int times = 0;
    // Counted page by page: text broken over two lines is found, as white space is gone, but text
    // split between two pages is not.
    for (int i = 0; i < pageCount(); ++i)
        times += int(pageText(i).count(comparable(text)));
    return times;
}

QStringList PdfReadBack::embeddedFonts() const
{
    QStringList names;
    if (!m_document)
        return names;
    for (const Poppler::FontInfo &font : m_document->fonts()) {
        if (!font.isEmbedded())
            continue;
        // A subset's name carries a six-letter tag: "ABCDEF+Cairo-Bold".
        QString name = font.name();
        // In the example the plus sign is at 6, so the name starts at 7.
        if (name.size() > 7 && name.at(6) == QLatin1Char('+'))
            name = name.mid(7);
        names.append(name);
    }
    return names;
}

QImage PdfReadBack::renderPage(int index, double dpi) const
{
    if (!m_document || index < 0 || index >= pageCount())
        return {};
    m_document->setRenderHint(Poppler::Document::Antialiasing);
    m_document->setRenderHint(Poppler::Document::TextAntialiasing);
    return m_document->page(index)->renderToImage(dpi, dpi);
}

QString PdfReadBack::savePagePng(int index, const QString &name) const
{
    const QDir folder(testOutputDir(QStringLiteral("pdf")));
    QFile document(folder.filePath(name + QStringLiteral(".pdf")));
    if (document.open(QIODevice::WriteOnly))
        document.write(m_bytes);
    // The path is returned whether or not the image could be saved.
    const QString path = folder.filePath(name + QStringLiteral(".png"));
    renderPage(index).save(path);
    return path;
}

QString PdfReadBack::comparable(const QString &text)
{
    QString kept;
    // Normalised before the filter, because compatibility forms can turn into a space or a colon,
    // which must go as well.
    for (const QChar c : text.normalized(QString::NormalizationForm_KC)) {
        if (!c.isSpace() && !isDirectionMark(c) && c != QLatin1Char(':'))
            kept += c;
    }
    return kept;
}
