#pragma once

#include <QList>
#include <QWidget>

#include "features/library/data/center_library_book.h"

class CenterLibraryProvider;
class CenterProvider;
class EmptyState;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

// The library's list: a top bar with the upload and refresh actions, then a spinner while the
// books load, the load's error, the empty state, or the books' cards. F5 reloads.
class CenterLibraryBody final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CenterLibraryBody)
public:
    // The provider is the screen's and outlives the body.
    explicit CenterLibraryBody(CenterLibraryProvider &provider, QWidget *parent = nullptr);

private:
    void redraw();
    void drawCards();
    void openUpload();
    void reload();

    CenterLibraryProvider &m_provider;
    QStackedWidget *m_states;
    QWidget *m_loading;
    QLabel *m_error;
    EmptyState *m_empty;
    QWidget *m_list;
    QVBoxLayout *m_cards;
    QList<CenterLibraryBook> m_drawn;
    bool m_drawnOnce = false;
};

// The route's screen: without a centre only "لم يتم إعداد بيانات المعلم"; once a centre is known,
// the list over a provider made for it on this visit, which starts loading at once.
class CenterLibraryScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CenterLibraryScreen)
public:
    // The centre context is the root's and outlives the screen.
    explicit CenterLibraryScreen(CenterProvider &center, QWidget *parent = nullptr);

    // None until a centre was known.
    CenterLibraryProvider *provider() const { return m_provider; }

private:
    QWidget *makePage();

    CenterLibraryProvider *m_provider = nullptr;
};
