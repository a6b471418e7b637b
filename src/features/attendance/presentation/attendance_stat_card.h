#pragma once

#include <QColor>
#include <QFrame>

#include "core/theme/app_icons.h"

class QLabel;

// One figure of the attendance log: a top edge in the figure's colour, the label and the icon on
// the first line, the value (already formatted) in large type under them.
class AttendanceStatCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AttendanceStatCard)
public:
    struct Item
    {
        QString label;
        QString value;
        QColor color;
        AppIcon icon;
    };

    AttendanceStatCard(const Item &item, QWidget *parent = nullptr);

    QString value() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    QLabel *m_value;
};
