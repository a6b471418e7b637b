#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

#include "core/theme/app_icons.h"

class QAbstractButton;
class QVBoxLayout;
class WindowWidthWatcher;

// Five cards that open the screens a centre uses most. On windows 600 wide or more they share one
// row; below, they scroll sideways at a fixed width each.
class DashboardQuickActionsWidget final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DashboardQuickActionsWidget)
public:
    // A card's width below 600, in design units.
    static constexpr qreal mobileCardWidth = 140;
    static inline const QString accessiblePrefix = QStringLiteral("زر الانتقال السريع إلى ");

    explicit DashboardQuickActionsWidget(QWidget *parent = nullptr);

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
    QAbstractButton *_buildCard(const QuickActionItem &item, std::optional<qreal> fixedWidth);

    WindowWidthWatcher *m_width;
    QVBoxLayout *m_column;
};
