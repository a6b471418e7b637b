#pragma once

#include <QPointer>
#include <QWidget>

// A modal sheet that rises from the bottom of a window over a dimmed page; its content paints its
// own background. Clicking the dimmed
// page or pressing Escape dismisses it; the caller closes it itself after a choice. Nothing
// waits for it: it lives as a child of the window until closed, then deletes itself.
class BottomSheet final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BottomSheet)
public:
    // Shows `content` over the window of `anchor`, `heightFactor` of the window's height tall
    // and at most 640 wide, with its top corners rounded by `topRadius`. The content's window
    // title is the sheet's name for a screen reader.
    static BottomSheet *open(QWidget *anchor, QWidget *content, qreal heightFactor, int topRadius);

    QWidget *content() const { return m_content; }
    QRect sheetGeometry() const;

public slots:
    void close();

signals:
    // The user closed the sheet without a choice.
    void dismissed();
    // The sheet is closing, by any way.
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    BottomSheet(QWidget *window, QWidget *content, qreal heightFactor, int topRadius);
    void place();

    QPointer<QWidget> m_window;
    QWidget *m_content;
    qreal m_heightFactor;
    int m_topRadius;
    bool m_closing = false;
};
