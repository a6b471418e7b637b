/*
 * Lets the arrow keys, Enter and Space work between a search field and the rows that belong to it.
 * PickerRows handles the field's keys and the rules that rows share, while ViewRows and ButtonRows
 * supply counting, moving and choosing for an item view and for a column of buttons. Each event
 * filter first checks whose event it has and then reads the key through keyOf(); returning true
 * swallows the key, and false lets the widget have it. The helper objects are children of the
 * search field and are deleted with it.
 */
#include "shared/widgets/picker_keys.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QChildEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>

namespace {

enum class PickerKey {
    none,
    up,
    down,
    enter,
    space,
};

// What a key pressed without modifiers (the keypad's aside) asks of a picker.
PickerKey keyOf(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return PickerKey::none;
    const auto *key = static_cast<const QKeyEvent *>(event);
    // Enter on the keypad arrives with KeypadModifier set, so that one is masked out. Shift+Up or
    // Ctrl+Enter gives none and keeps its usual meaning.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return PickerKey::none;
    switch (key->key()) {
    case Qt::Key_Up:
        return PickerKey::up;
    case Qt::Key_Down:
        return PickerKey::down;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return PickerKey::enter;
    case Qt::Key_Space:
        return PickerKey::space;
    default:
        return PickerKey::none;
    }
}

// The search field's keys, and what a row's keys share, over rows however they are drawn.
class PickerRows : public QObject
{
public:
    explicit PickerRows(QLineEdit *search)
        : QObject(search)
        , m_search(search)
    {
        search->installEventFilter(this);
    }

protected:
    // The rows shown now.
    virtual int rowCount() const = 0;
    // Puts the keyboard on the row, scrolled into sight.
    virtual void goTo(int row) = 0;
    virtual void choose(int row) = 0;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_search)
            return false;
        switch (keyOf(event)) {
        case PickerKey::enter:
            // Enter chooses only when the search has left a single row; with none or several it
            // would be unclear which is meant, so the field gets the key.
            if (rowCount() != 1)
                return false;
            choose(0);
            return true;
        case PickerKey::down:
            if (rowCount() == 0)
                return false;
            goTo(0);
            return true;
        default:
            return false;
        }
    }

    // A row's key; true when it was the picker's.
    bool onRowKey(int row, PickerKey key)
    {
        switch (key) {
        case PickerKey::enter:
        case PickerKey::space:
            choose(row);
            return true;
        case PickerKey::up:
            // Only the first row leads back to the field. On other rows of a view, false lets the
            // view move up itself.
            if (row != 0)
                return false;
            // With this reason a line edit selects its text, so typing starts a new search.
            m_search->setFocus(Qt::BacktabFocusReason);
            return true;
        default:
            return false;
        }
    }

private:
    QLineEdit *m_search;
};

class ViewRows final : public PickerRows
{
public:
    ViewRows(QLineEdit *search, QAbstractItemView *view, std::function<void(int)> choose)
        : PickerRows(search)
        , m_view(view)
        , m_choose(std::move(choose))
    {
        view->installEventFilter(this);
    }

protected:
    int rowCount() const override
    {
        // A hidden view, or one without a model, counts as empty, so goTo() and choose() are not
        // reached from the field.
        return m_view->isVisible() && m_view->model() ? m_view->model()->rowCount(m_view->rootIndex()) : 0;
    }

    void goTo(int row) override
    {
        // Focus comes first because a view without a current item may pick one on gaining focus;
        // the row set afterwards then wins.
        m_view->setFocus(Qt::TabFocusReason);
        m_view->setCurrentIndex(m_view->model()->index(row, 0, m_view->rootIndex()));
    }

    void choose(int row) override { m_choose(row); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_view)
            return PickerRows::eventFilter(watched, event);
        const PickerKey key = keyOf(event);
        const QModelIndex current = m_view->currentIndex();
        // The view moves between its rows itself.
        if (key == PickerKey::none || key == PickerKey::down || !current.isValid())
            return false;
        return onRowKey(current.row(), key);
    }

private:
    QAbstractItemView *m_view;
    std::function<void(int)> m_choose;
};

// Treats the visible buttons in the column's layout as rows. They are looked up afresh for each
// key, so filtering or rebuilding the column needs no notice here. Row numbers count shown buttons
// only: with the second of three hidden, the third is row 1.
class ButtonRows final : public PickerRows
{
public:
    ButtonRows(QLineEdit *search, QWidget *column)
        : PickerRows(search)
        , m_column(column)
    {
        // Watching the column catches rows added later; the loop covers the children it already
        // has.
        column->installEventFilter(this);
        for (QObject *child : column->children())
            child->installEventFilter(this);
    }

protected:
    QList<QAbstractButton *> shownRows() const
    {
        QList<QAbstractButton *> rows;
        QLayout *layout = m_column->layout();
        for (int i = 0; layout && i < layout->count(); ++i) {
            auto *row = qobject_cast<QAbstractButton *>(layout->itemAt(i)->widget());
            if (row && row->isVisible())
                rows.append(row);
        }
        return rows;
    }

    int rowCount() const override { return int(shownRows().size()); }

    void goTo(int row) override
    {
        // value() gives null for a row out of range, so a stale number does nothing.
        QAbstractButton *target = shownRows().value(row);
        if (!target)
            return;
        target->setFocus(Qt::TabFocusReason);
        // Only the nearest scroll area round the column is scrolled.
        for (QWidget *outer = m_column->parentWidget(); outer; outer = outer->parentWidget()) {
            if (auto *area = qobject_cast<QScrollArea *>(outer)) {
                area->ensureWidgetVisible(target, 0, 0);
                break;
            }
        }
    }

    void choose(int row) override
    {
        if (QAbstractButton *target = shownRows().value(row))
            target->click();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_column) {
            // A row is made with the column as its parent, before it is a button: each child is
            // followed, and only a shown button counts as a row.
            if (event->type() == QEvent::ChildAdded)
                static_cast<QChildEvent *>(event)->child()->installEventFilter(this);
            return false;
        }
        if (watched->parent() != m_column)
            return PickerRows::eventFilter(watched, event);
        const PickerKey key = keyOf(event);
        if (key == PickerKey::none)
            return false;
        const QList<QAbstractButton *> rows = shownRows();
        const int row = int(rows.indexOf(qobject_cast<QAbstractButton *>(watched)));
        // The filter also sits on children that are not rows, such as the layout; these and hidden
        // buttons are not found and keep their events.
        if (row < 0)
            return false;
        if (key == PickerKey::down || (key == PickerKey::up && row > 0)) {
            const int next = key == PickerKey::down ? row + 1 : row - 1;
            // Down on the last row moves nowhere but is still swallowed, because a button left
            // with an arrow key would move the focus by its own rules.
            if (next < rows.size())
                goTo(next);
            return true;
        }
        // What remains is Enter, Space, and Up on row 0.
        return onRowKey(row, key);
    }

private:
    QWidget *m_column;
};

} // namespace

namespace PickerKeys {

void install(QLineEdit *search, QAbstractItemView *list, std::function<void(int row)> choose)
{
    new ViewRows(search, list, std::move(choose));
}

// The column may still be empty, but it must stay alive while the field can receive keys, since a
// plain pointer to it is kept.
void install(QLineEdit *search, QWidget *column)
{
    new ButtonRows(search, column);
}

} // namespace PickerKeys
