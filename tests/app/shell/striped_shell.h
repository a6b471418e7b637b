#pragma once

#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include "app/shell/shell_top_bar.h"

// What the top bar's blur is shown and measured over, by its tests and its benchmark: a window
// painting sharp black and white columns, 80 pixels wide, beneath a top bar kept off its
// edges as the shell keeps it; the bar's face is made half transparent so that what is beneath
// shows.
class StripedShell final : public QWidget
{
public:
    explicit StripedShell(int width)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(12, 10, 12, 0);
        column->addWidget(bar);
        column->addStretch(1);
        bar->setStyleSheet(QStringLiteral("QFrame#shellTopBar { background-color: rgba(255, 255, 255, 128);"
                                          " border-radius: 16px; }"));
        resize(width, 300);
    }

    ShellTopBar *bar = new ShellTopBar;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        for (int x = 0; x < width(); x += 160)
            painter.fillRect(QRect(x, 0, 80, height()), Qt::black);
    }
};
