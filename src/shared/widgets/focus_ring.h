#pragma once

#include <QWidget>

// The ring that shows which control the keyboard is on: drawn over the control as a child of it, so
// that the control's own style sheet and painting stay as they are. It takes no mouse and no focus.
class FocusRing final : public QWidget
{
    Q_OBJECT
public:
    explicit FocusRing(QWidget *control);

    // Covers the control and shows on top of its other children.
    void showOverControl();

protected:
    void paintEvent(QPaintEvent *event) override;
};
