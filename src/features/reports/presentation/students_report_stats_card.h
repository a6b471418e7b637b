#pragma once

#include <QFrame>

#include "core/theme/app_icons.h"
#include "core/theme/tone_colors.h"

class QLabel;
struct StudentsReportState;

// "الإحصائيات": three tinted tiles in a row with the number of listed students, of the active ones
// and of the inactive ones (suspended and overdue students count in the total only).
class StudentsReportStatsCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StudentsReportStatsCard)
public:
    explicit StudentsReportStatsCard(QWidget *parent = nullptr);

    void showCounts(const StudentsReportState &state);

private:
    struct Tile
    {
        QFrame *box;
        QLabel *icon;
        QLabel *value;
        Tone tone;
        QIcon shape;
    };

    Tile makeTile(const QString &objectName, const QString &label, Tone tone, const QIcon &shape);
    void applyTheme();

    QList<Tile> m_tiles;
};
