#pragma once

#include <QFrame>
#include <QLabel>

#include "features/library/data/center_library_book.h"

class CenterLibraryProvider;

// A small rounded label in a colour, on a ground of 15 % of it.
class LibraryChip final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LibraryChip)
public:
    LibraryChip(const QString &text, const QColor &color, QWidget *parent = nullptr);
};

// The card of one book: its title, subject and year, the day it was added, whether it is ready,
// and a menu whose "حذف" asks before deleting it through the provider.
class LibraryBookCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LibraryBookCard)
public:
    LibraryBookCard(
        const CenterLibraryBook &book, CenterLibraryProvider &provider, QWidget *parent = nullptr);

    // "05 مارس 2026": the day, the Arabic month name and the year, in local time.
    static QString dateText(const QDateTime &createdAt);

private:
    void askToDelete();

    CenterLibraryBook m_book;
    CenterLibraryProvider &m_provider;
};
