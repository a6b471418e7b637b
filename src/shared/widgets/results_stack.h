#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QScrollArea;
class QStackedLayout;

// The three faces of a list of search results: a spinner while they load, the search-off icon
// over a greyed text when nothing matches, or the cards in a scrolling column (8 apart, a margin
// of 12). The search screen's students and groups tabs show their results through it.
class ResultsStack final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResultsStack)
public:
    // Children are named `name` + "Spinner", "Empty" and "Scroll".
    explicit ResultsStack(const QString &name, QWidget *parent = nullptr);

    void showLoading();
    void showNoResults(const QString &text);
    // Replaces the cards shown before; the stack owns the new ones.
    void showCards(const QList<QWidget *> &cards);

private:
    QStackedLayout *m_stack;
    QWidget *m_spinner;
    QWidget *m_empty;
    QLabel *m_emptyIcon;
    QLabel *m_emptyText;
    QScrollArea *m_scroll;
};
