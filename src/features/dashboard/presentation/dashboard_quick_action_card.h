#pragma once

#include <QAbstractButton>
#include <QColor>

#include "core/theme/app_icons.h"

// One tile of the dashboard's quick actions: a white icon over a white bold label on one line (cut
// with "…" when the tile is too narrow, the whole label then in its tooltip), on a gradient that
// lightens while the pointer is over it.
class DashboardQuickActionCard final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DashboardQuickActionCard)
public:
    DashboardQuickActionCard(
        AppIcon icon, const QString &label, const QColor &from, const QColor &to, QWidget *parent = nullptr);

    // The label as drawn at the tile's present width.
    QString shownLabel() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QFont labelFont() const;
    int iconSide() const;

    AppIcon m_icon;
    QColor m_from;
    QColor m_to;
};
