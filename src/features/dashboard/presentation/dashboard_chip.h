#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

#include "core/theme/app_icons.h"

class QLabel;

// A rounded chip of the welcome header: an icon and one line of text on a fill of its own.
class DashboardChip final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DashboardChip)
public:
    // The text label is named `objectName` + "Text".
    explicit DashboardChip(const QString &objectName, QWidget *parent = nullptr);

    void setLook(AppIcon icon, const QString &text, const QColor &foreground, const QColor &fill);
    QString text() const;

private:
    QLabel *m_icon;
    QLabel *m_text;
};
