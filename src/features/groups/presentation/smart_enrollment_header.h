#pragma once

#include <QFrame>
#include <QList>

#include <utility>

#include "core/theme/app_icons.h"
#include "shared/models/group_models.h"

class QLabel;
class QToolButton;

// The smart enrolment dialog's band on a violet-to-blue gradient: the close button, the title and
// the group's name, the free seats (green, red once none are left; a group without a limit counts
// as green), and a row of chips for the subject, the grade and the schedule that scrolls sideways.
class SmartEnrollmentHeader final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SmartEnrollmentHeader)
public:
    explicit SmartEnrollmentHeader(const Group &group, QWidget *parent = nullptr);

    // "سعة غير محدودة" below a limit of 1, else the free seats and " متاح".
    static QString capacityText(const Group &group);
    static bool hasFreeSeats(const Group &group);

signals:
    void closeRequested();

private:
    QWidget *_buildHeaderChip(const QString &text, AppIcon icon);
    void applyTheme();

    bool m_hasFreeSeats;
    QToolButton *m_close;
    QFrame *m_capacityBadge;
    QLabel *m_capacityIcon;
    QList<std::pair<QLabel *, AppIcon>> m_chipIcons;
};
