#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

namespace Poppler {
class Document;
}

// A written PDF read back through Poppler, as a viewer sees it. Extracted right-to-left text comes
// with presentation forms, direction marks and gaps where letters do not join; comparable() folds
// all of these away on both sides of a comparison.
class PdfReadBack final
{
public:
    explicit PdfReadBack(const QByteArray &bytes);
    ~PdfReadBack();

    bool isValid() const { return m_document != nullptr; }
    int pageCount() const;
    // The comparable text of page `index` (from 0).
    QString pageText(int index) const;
    // Whether page `index` shows `text`, whether any page does, and how often the document does.
    bool pageShows(int index, const QString &text) const;
    bool shows(const QString &text) const { return timesShown(text) > 0; }
    int timesShown(const QString &text) const;
    // The base names of the embedded fonts ("Cairo-Regular"); fonts that are not embedded are left out.
    QStringList embeddedFonts() const;
    QImage renderPage(int index, double dpi = 100) const;
    // Renders page `index` into the test-output folder "pdf" as `name` + ".png", beside the
    // document itself as `name` + ".pdf"; gives the image's path.
    QString savePagePng(int index, const QString &name) const;

    // NFKC form without direction marks, white space or the colon (which the extraction moves to the
    // far side of a number next to it).
    static QString comparable(const QString &text);

private:
    QByteArray m_bytes;
    std::unique_ptr<Poppler::Document> m_document;
};
