#pragma once

#include <QWidget>

// Covers the settings screen while a long operation runs: a half-dark layer that takes every
// click and key, with a card that says the work is under way.
class SettingsBusyOverlay final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsBusyOverlay)
public:
    // Sits over `screen` and follows its size; hidden until shown.
    explicit SettingsBusyOverlay(QWidget *screen);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
};
