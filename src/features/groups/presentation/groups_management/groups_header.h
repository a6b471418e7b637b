#pragma once

#include <QWidget>

#include "core/theme/app_icons.h"
#include "features/groups/domain/groups_summary.h"

class QHBoxLayout;

// The banner above the groups: title and subtitle, the centre QR, refresh and add buttons, and
// the four figures of the loaded groups.
class GroupsHeader final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GroupsHeader)
public:
    explicit GroupsHeader(QWidget *parent = nullptr);

    void setFigures(const GroupsFigures &figures);

signals:
    void qrRequested();
    void refreshRequested();
    void addRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *_buildMiniStatCard(
        AppIcon icon, const QString &label, const QString &value, const QColor &iconColor = Qt::white);

    QHBoxLayout *m_figures;
};
