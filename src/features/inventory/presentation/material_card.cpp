/*
 * Decides what a stock count reads as and draws one material as a card. StockLevel::of holds the
 * thresholds, and the card takes its badge, colours and border from the level it returns. All of
 * this is set once in the constructor and no child is kept for later, so a changed material or
 * theme needs a new card. The two buttons pass their clicks on as signals that do not name the
 * material; whoever connects them has to know which one the card shows.
 */
#include "features/inventory/presentation/material_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "core/utils/form_utils.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/elided_label.h"

// isLow is also true when nothing is left, so counting by it takes in both levels: stocks of 0 and
// 5 are low, 6 is not.
StockLevel StockLevel::of(qint64 stock)
{
    // Tested first, because 0 is also 5 or less and would otherwise read as low.
    if (stock <= 0)
        return { QStringLiteral("نفد المخزون"), Tone::red, true };
    if (stock <= 5)
        return { QStringLiteral("منخفض (") + QString::number(stock) + QLatin1Char(')'), Tone::orange, true };
    return { QStringLiteral("متوفر (") + QString::number(stock) + QLatin1Char(')'), Tone::green, false };
}

MaterialCard::MaterialCard(const MaterialEntity &material, QWidget *parent)
    : QFrame(parent)
{
    // The style sheet below selects by this name, which keeps the border and background off the
    // divider and labels inside. Change the two together.
    setObjectName(QStringLiteral("materialCard"));
    setAccessibleName(material.name);
    const StockLevel level = StockLevel::of(material.quantityInStock);
    const ToneColors tone = ToneColors::of(level.tone);
    const ComponentColors &colors = ThemeManager::instance().theme().components;
    // An available stock gets the theme's plain line, one pixel wide; the other levels get their
    // tone's border at two pixels.
    const QColor border = level.tone == Tone::green ? colors.line : tone.border;
    // Each arg fills the lowest marker still open, so the calls must stay in the order surface,
    // width, border colour.
    setStyleSheet(
        QStringLiteral("#materialCard { background: %1; border: %2px solid %3; border-radius: 12px; }")
            .arg(colors.surface.name())
            .arg(level.tone == Tone::green ? 1 : 2)
            .arg(border.name()));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 8);
    column->setSpacing(6);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    const ToneColors blue = ToneColors::of(Tone::blue);
    auto *tile = new QLabel;
    // Drawn for this widget's pixel ratio: at a ratio of 2 the icon needs twice the pixels to look
    // sharp at the same size.
    tile->setPixmap(AppIcons::pixmap(AppIcon::book, 22, blue.strong, devicePixelRatioF()));
    tile->setAlignment(Qt::AlignCenter);
    tile->setFixedSize(40, 40);
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(blue.tint.name()));
    top->addWidget(tile, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new ElidedLabel(QStringLiteral("materialName"));
    name->setFullText(material.name);
    name->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
    auto *price = new QLabel(
        QStringLiteral("السعر: ") + FormUtils::wholeCurrency(material.price, QStringLiteral(" ج.م")));
    price->setObjectName(QStringLiteral("materialPrice"));
    StyleRole::set(price, StyleRole::mutedText);
    texts->addWidget(name);
    texts->addWidget(price);
    top->addLayout(texts, 1);

    auto *badge = new QLabel(level.badge);
    badge->setObjectName(QStringLiteral("stockBadge"));
    badge->setStyleSheet(
        QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 3px 8px; font-weight: bold;")
            .arg(tone.tint.name(), tone.deep.name()));
    top->addWidget(badge, 0, Qt::AlignTop);
    column->addLayout(top);
    // Takes the spare height, so the divider and the buttons sit at the bottom whatever the height
    // of the card.
    column->addStretch(1);

    auto *divider = new QFrame;
    StyleRole::set(divider, StyleRole::divider);
    divider->setFixedHeight(1);
    column->addWidget(divider);

    auto *actions = new QHBoxLayout;
    auto *sell = new AppButton(QStringLiteral("تسليم طالب"), AppButtonType::text, AppButtonSize::small);
    sell->setObjectName(QStringLiteral("sellButton"));
    sell->setIcon(AppIcons::icon(AppIcon::receipt, blue.strong));
    // The card shows the stock as it was loaded, so this only spares a hopeless attempt;
    // sellMaterial compares the quantity with the stored stock again.
    sell->setEnabled(material.quantityInStock >= 1);
    actions->addWidget(sell);
    actions->addStretch(1);
    auto *remove = new QToolButton;
    remove->setObjectName(QStringLiteral("deleteMaterialButton"));
    remove->setToolTip(QStringLiteral("حذف الملزمة"));
    // The button has an icon and no text, so a screen reader depends on this name.
    remove->setAccessibleName(AppStrings::of().pick(u"حذف الملزمة", u"Delete booklet"));
    remove->setIcon(AppIcons::icon(AppIcon::remove, ToneColors::of(Tone::red).strong));
    remove->setAutoRaise(true);
    remove->setCursor(Qt::PointingHandCursor);
    actions->addWidget(remove);
    column->addLayout(actions);

    // Signals joined straight to signals: the card runs no code of its own on a click.
    connect(sell, &AppButton::clicked, this, &MaterialCard::sellRequested);
    connect(remove, &QToolButton::clicked, this, &MaterialCard::deleteRequested);
}
