#pragma once

#include <QPointer>
#include <QWidget>

class QStackedLayout;

// Shows one of three children by the window's device class: `mobile`, `tablet`, or `desktop`
// (which also serves large desktops). It follows the window as it is resized.
class ResponsiveLayout final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResponsiveLayout)
public:
    ResponsiveLayout(QWidget *mobile, QWidget *tablet, QWidget *desktop, QWidget *parent = nullptr);

    QWidget *currentChild() const;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followWindow();
    void choose();

    QStackedLayout *m_stack;
    QWidget *m_mobile;
    QWidget *m_tablet;
    QWidget *m_desktop;
    QPointer<QWidget> m_window;
};
