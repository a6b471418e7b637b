#pragma once

#include <QFrame>

class QLabel;
class QLineEdit;
class QToolButton;
class WindowWidthWatcher;

// The rounded one-line search field of list screens, with a clear button and filter buttons. It
// reports the whole text after every change of the field (text, cursor or selection, so the same
// text may come twice) and again when the user presses Enter; it neither delays nor merges.
class AppSearchBar final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppSearchBar)
public:
    explicit AppSearchBar(const QString &hintText, QWidget *parent = nullptr);

    QString text() const;
    QString hintText() const;
    // A new hint, when the language changes.
    void setHintText(const QString &hintText);
    // Shows or hides the filter buttons (shown at first); a screen whose filters stand beside the
    // bar hides them.
    void setFilterButtonsShown(bool shown);

signals:
    void changed(const QString &text);
    // Either filter button was clicked.
    void filterTapped();

private:
    void onFieldValueChanged();
    void reportText();
    void applyTheme();
    void applyWidth(bool wide);

    QLabel *m_searchIcon;
    QLineEdit *m_field;
    QToolButton *m_clearButton;
    QToolButton *m_filterButton;
    QFrame *m_divider;
    QToolButton *m_filterTextButton;
    WindowWidthWatcher *m_width;
    bool m_filterButtonsShown = true;
    // The field's value as last reported: text, cursor, selection start and length.
    QString m_lastText;
    int m_lastCursor = 0;
    int m_lastSelectionStart = -1;
    int m_lastSelectionLength = 0;
};
