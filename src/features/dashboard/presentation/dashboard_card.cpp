/*
 * Gives the dashboard cards a common shell: a rounded, bordered frame with an icon and title row,
 * and a column the caller fills with its content. The column is installed as the card's layout, so
 * a card must come without one and be framed once.
 */
#include "features/dashboard/presentation/dashboard_card.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/widgets/screen_util.h"
#include "features/dashboard/presentation/dashboard_palette.h"

QVBoxLayout *DashboardCard::frame(QFrame *card, const QString &objectName, bool isDark, AppIcon icon,
    const QColor &iconColor, const QString &title, QHBoxLayout **header)
{
    card->setObjectName(objectName);
    card->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 18px; }")
            .arg(objectName, DashboardPalette::card(isDark).name(),
                DashboardPalette::cardBorder(isDark).name()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 14, 14, 10);
    column->setSpacing(4);
    auto *top = new QHBoxLayout;
    top->setContentsMargins(6, 0, 6, 6);
    top->setSpacing(8);
    auto *iconLabel = new QLabel;
    iconLabel->setPixmap(
        AppIcons::pixmap(icon, qRound(ScreenUtil::sp(20)), iconColor, card->devicePixelRatioF()));
    top->addWidget(iconLabel);
    auto *titleLabel = new QLabel(title);
    titleLabel->setObjectName(objectName + QStringLiteral("Title"));
    titleLabel->setWordWrap(true);
    titleLabel->setStyleSheet(QStringLiteral("color: %1; font-weight: bold; font-size: %2px;")
                                  .arg(DashboardPalette::strongText(isDark).name())
                                  .arg(qRound(ScreenUtil::sp(16))));
    // The title takes the spare width, so a widget the caller adds to the row lands at its far
    // end.
    top->addWidget(titleLabel, 1);
    column->addLayout(top);
    // Callers with nothing to add may pass null.
    if (header)
        *header = top;
    return column;
}

QFrame *DashboardCard::divider(bool isDark)
{
    auto *line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(DashboardPalette::track(isDark).name()));
    return line;
}
