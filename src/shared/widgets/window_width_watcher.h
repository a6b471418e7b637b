#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Tells a component whether the window it sits in is wide (600 or more across; the whole
// window's width, not the component's) and reports when that changes, following the component
// into whatever window it is placed in.
class WindowWidthWatcher final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowWidthWatcher)
public:
    static constexpr int wideFrom = 600;

    explicit WindowWidthWatcher(QWidget *component);

    bool isWide() const { return m_wide; }
    static bool isWideWindow(const QWidget *widget);

signals:
    void wideChanged(bool wide);
    // The window was resized, or the component moved into another window.
    void windowResized();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void attach();
    void measure();

    QWidget *m_component;
    QPointer<QWidget> m_window;
    bool m_wide;
};
