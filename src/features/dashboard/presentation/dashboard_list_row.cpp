/*
 * Builds a list row from a content struct in one pass. Both public functions make the outer widget
 * and hand it to fill(), which names it and lays out the icon, texts and optional end parts;
 * tappable() then adds the button's look and its click. The content is read while the row is built
 * and not kept, so showing other data means making another row.
 */
#include "features/dashboard/presentation/dashboard_list_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/widgets/screen_util.h"
#include "features/dashboard/presentation/dashboard_palette.h"
#include "shared/widgets/elided_label.h"

namespace {

void fill(QWidget *row, const DashboardRowContent &content)
{
    row->setObjectName(content.objectName);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(10, 8, 10, 8);
    line->setSpacing(12);

    const int iconSize = qRound(ScreenUtil::sp(18));
    auto *icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(content.icon, iconSize, content.accent, row->devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    // The square is 16 pixels larger than the icon and the radius is half its side, which makes it
    // a circle: an icon of 18 gives a side of 34 and a radius of 17.
    icon->setFixedSize(iconSize + 16, iconSize + 16);
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                            .arg(DashboardPalette::css(content.accent, 0.14))
                            .arg((iconSize + 16) / 2));
    line->addWidget(icon);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new ElidedLabel(content.objectName + QStringLiteral("Title"));
    title->setFullText(content.title);
    title->setStyleSheet(
        QStringLiteral("color: %1; font-weight: bold; font-size: %2px; background: transparent;")
            .arg(DashboardPalette::strongText(content.isDark).name())
            .arg(qRound(ScreenUtil::sp(13))));
    texts->addWidget(title);
    if (!content.subtitle.isEmpty()) {
        auto *subtitle = new ElidedLabel(content.objectName + QStringLiteral("Subtitle"));
        subtitle->setFullText(content.subtitle);
        subtitle->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; background: transparent;")
                                    .arg(DashboardPalette::mutedText(content.isDark).name())
                                    .arg(qRound(ScreenUtil::sp(11))));
        texts->addWidget(subtitle);
    }
    // The texts take the spare width, which pushes the trailing text and the chevron to the row's
    // end.
    line->addLayout(texts, 1);

    if (!content.trailing.isEmpty()) {
        auto *trailing = new QLabel(content.trailing);
        trailing->setObjectName(content.objectName + QStringLiteral("Trailing"));
        trailing->setStyleSheet(
            QStringLiteral("color: %1; font-weight: bold; font-size: %2px; background: transparent;")
                .arg(DashboardPalette::strongText(content.isDark).name())
                .arg(qRound(ScreenUtil::sp(13))));
        line->addWidget(trailing);
    }
    if (content.hasChevron) {
        // The row has no parent yet, so the direction tested below is the application's. The
        // mirroring is done on the picture itself and does not follow a later change of direction.
        QPixmap chevron = AppIcons::pixmap(AppIcon::chevronForward, qRound(ScreenUtil::sp(16)),
            DashboardPalette::mutedText(content.isDark), row->devicePixelRatioF());
        // The chevron points where the reading goes.
        if (row->layoutDirection() == Qt::RightToLeft)
            chevron = chevron.transformed(QTransform().scale(-1, 1));
        auto *chevronLabel = new QLabel;
        chevronLabel->setPixmap(chevron);
        line->addWidget(chevronLabel);
    }
}

} // namespace

QWidget *DashboardListRow::plain(const DashboardRowContent &content)
{
    // Returned without a parent: the caller owns the row until a layout or a parent takes it.
    auto *row = new QWidget;
    fill(row, content);
    return row;
}

QPushButton *DashboardListRow::tappable(const DashboardRowContent &content, std::function<void()> onTap)
{
    auto *row = new QPushButton;
    fill(row, content);
    row->setCursor(Qt::PointingHandCursor);
    // The button has no text of its own, as the title sits in a child label, so assistive tools
    // need the name set here.
    row->setAccessibleName(content.title);
    row->setStyleSheet(
        QStringLiteral("QPushButton#%1 { background: transparent; border: none; border-radius: 12px; "
                       "text-align: left; } QPushButton#%1:hover { background: %2; } "
                       "QPushButton#%1:pressed { background: %3; }")
            .arg(content.objectName, DashboardPalette::css(content.accent, 0.08),
                DashboardPalette::css(content.accent, 0.16)));
    // With the row as context the connection ends when the row is destroyed. Until then `onTap`
    // may run, so whatever it refers to must live as long as the row.
    QObject::connect(row, &QPushButton::clicked, row, std::move(onTap));
    return row;
}
