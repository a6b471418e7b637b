#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

#include "core/theme/app_icons.h"

class CenterProvider;
class QAbstractButton;
class QVBoxLayout;
class WindowWidthWatcher;

// Up to five cards that open the screens a centre uses most: those the user's role may open, as
// its menu and the router allow. On windows 600 wide or more they share one row; below, they
// scroll sideways at a fixed width each.
class DashboardQuickActionsWidget final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DashboardQuickActionsWidget)
public:
    // A card's width below 600, in design units.
    static constexpr qreal mobileCardWidth = 140;
    static inline const QString accessiblePrefix = QStringLiteral("زر الانتقال السريع إلى ");

    explicit DashboardQuickActionsWidget(CenterProvider &center, QWidget *parent = nullptr);

private:
    struct QuickActionItem
    {
        QString objectName;
        QString label;
        AppIcon icon;
        QString route;
        QColor from;
        QColor to;
    };
    static const QList<QuickActionItem> &items();

    void render();
    // Draws the cards again when the role changed; the centre's other changes leave them.
    void onCenterChanged();
    QAbstractButton *_buildCard(const QuickActionItem &item, std::optional<qreal> fixedWidth);

    CenterProvider &m_center;
    // The role the cards were drawn for.
    QString m_role;
    WindowWidthWatcher *m_width;
    QVBoxLayout *m_column;
};
