/*
 * Paints a rounded gradient banner and lays out a title row with three icon buttons above a row of
 * figure cards. The buttons are wired straight to the header's signals, so the owner decides what
 * they do. The title row is built once, while setFigures throws the cards away and builds them
 * again from the numbers it gets. Text and icons are light because paintEvent uses the same dark
 * gradient in both themes.
 */
#include "features/groups/presentation/groups_management/groups_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/style_role.h"
#include "core/widgets/screen_util.h"
#include "features/groups/presentation/groups_management/groups_screen_style.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/layout_clearing.h"

using GroupsScreenStyle::iconLabel;

namespace {

// The two ends of the gradient that paintEvent draws from the top left corner to the bottom right.
const QColor bannerStart(0x4338CA);
const QColor bannerEnd(0x6D28D9);

// `spoken` is what a screen reader announces of the icon.
QToolButton *bannerButton(const QString &name, AppIcon icon, const QString &tip, const QString &spoken)
{
    // Created without a parent; adding it to the header's layout gives it one.
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(AppIcons::icon(icon, Qt::white));
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(44, 44);
    button->setToolTip(tip);
    button->setAccessibleName(spoken);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { background: rgba(255, 255, 255, 0.18); border: none;"
                                         " border-radius: 12px; }"
                                         " QToolButton:hover { background: rgba(255, 255, 255, 0.28); }"));
    return button;
}

} // namespace

// The figures row is put into the column before it is filled, and it is filled at once, so the
// banner has its four cards before any groups are loaded.
GroupsHeader::GroupsHeader(QWidget *parent)
    : QWidget(parent)
    , m_figures(new QHBoxLayout)
{
    setObjectName(QStringLiteral("groupsHeader"));
    auto *column = new QVBoxLayout(this);
    // The conversion to int drops the fraction, so a scaled value of 22.7 would become 22 pixels.
    const int pad = int(ScreenUtil::w(20));
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(int(ScreenUtil::h(16)));

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    QLabel *tile = iconLabel(AppIcon::groups, Qt::white, 28, this);
    tile->setFixedSize(52, 52);
    StyleRole::set(tile, StyleRole::onColorTile);
    top->addWidget(tile);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("إدارة المجموعات"));
    title->setObjectName(QStringLiteral("groupsTitle"));
    StyleRole::set(title, StyleRole::onColorText);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: %1px;").arg(int(ScreenUtil::sp(22))));
    auto *subtitle = new QLabel(QStringLiteral("تنظيم وإدارة مجموعاتك بسهولة"));
    subtitle->setObjectName(QStringLiteral("groupsSubtitle"));
    StyleRole::set(subtitle, StyleRole::onColorSoftText);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    // The stretch factor gives the titles all spare width, which pushes the buttons to the far end
    // of the row.
    top->addLayout(titles, 1);

    QToolButton *qr = bannerButton(QStringLiteral("centreQrButton"), AppIcon::barcode, QStringLiteral("QR"),
        QStringLiteral("رمز QR للمركز"));
    connect(qr, &QToolButton::clicked, this, &GroupsHeader::qrRequested);
    top->addWidget(qr);
    // The tooltip names the shortcut, but the key is bound by the groups screen. This button just
    // emits its signal.
    QToolButton *refresh = bannerButton(QStringLiteral("refreshGroupsButton"), AppIcon::refresh,
        QStringLiteral("F5"), QStringLiteral("تحديث المجموعات"));
    connect(refresh, &QToolButton::clicked, this, &GroupsHeader::refreshRequested);
    top->addWidget(refresh);
    QToolButton *add = bannerButton(QStringLiteral("addGroupButton"), AppIcon::add,
        QStringLiteral("مجموعة جديدة"), QStringLiteral("مجموعة جديدة"));
    connect(add, &QToolButton::clicked, this, &GroupsHeader::addRequested);
    top->addWidget(add);
    column->addLayout(top);

    m_figures->setSpacing(int(ScreenUtil::w(10)));
    column->addLayout(m_figures);
    setFigures({});
}

// Replaces the cards instead of updating their labels. Nothing is connected to the cards, so none
// of their handlers can be running while they are removed here.
void GroupsHeader::setFigures(const GroupsFigures &figures)
{
    LayoutClearing::clearNow(m_figures);
    // One row per card, in display order. The name becomes the card's object name, and the colour
    // applies to the icon alone; number and caption take their colours from style roles.
    const struct
    {
        const char *name;
        AppIcon icon;
        QString label;
        qint64 value;
        QColor color;
    } tiles[] = {
        { "totalFigure", AppIcon::inbox, QStringLiteral("إجمالي"), figures.total, Qt::white },
        { "activeFigure", AppIcon::check, QStringLiteral("نشطة"), figures.active, QColor(0x86EFAC) },
        { "fullFigure", AppIcon::error, QStringLiteral("ممتلئة"), figures.full, QColor(0xFDBA74) },
        { "studentsFigure", AppIcon::school, QStringLiteral("طالب"), figures.students, QColor(0x67E8F9) },
    };
    // An equal stretch factor shares the width evenly among the cards, however long their numbers
    // are.
    for (const auto &tile : tiles) {
        QWidget *card = _buildMiniStatCard(tile.icon, tile.label, QString::number(tile.value), tile.color);
        card->setObjectName(QString::fromLatin1(tile.name));
        m_figures->addWidget(card, 1);
    }
}

// Returns a card without a parent and without an object name; setFigures supplies both.
QWidget *GroupsHeader::_buildMiniStatCard(
    AppIcon icon, const QString &label, const QString &value, const QColor &iconColor)
{
    auto *card = new QFrame;
    // Set before the style sheet, because Qt does not re-evaluate property selectors when a
    // property changes later. The property also keeps the rule off the labels inside: QLabel is a
    // QFrame too, and a plain QFrame selector would give them the same background.
    card->setProperty("miniStat", true);
    card->setStyleSheet(QStringLiteral("QFrame[miniStat=\"true\"] { background: rgba(255, 255, 255, 0.14);"
                                       " border-radius: 12px; }"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(8, 10, 8, 10);
    column->setSpacing(2);
    column->addWidget(iconLabel(icon, iconColor, 20, this), 0, Qt::AlignHCenter);
    auto *number = new QLabel(value);
    number->setObjectName(QStringLiteral("miniStatValue"));
    number->setAlignment(Qt::AlignCenter);
    StyleRole::set(number, StyleRole::onColorText);
    number->setStyleSheet(QStringLiteral("font-weight: bold; font-size: %1px;").arg(int(ScreenUtil::sp(18))));
    column->addWidget(number);
    auto *caption = new QLabel(label);
    caption->setObjectName(QStringLiteral("miniStatLabel"));
    caption->setAlignment(Qt::AlignCenter);
    StyleRole::set(caption, StyleRole::onColorSoftText);
    column->addWidget(caption);
    return card;
}

// Fills a rounded shape rather than the whole rectangle, so the corners show what lies behind the
// banner.
void GroupsHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Built from the current size at each paint, so the gradient always spans the banner. At 800
    // by 200 it runs from (0, 0) to (800, 200), and the even mix of both colours falls at (400,
    // 100).
    QLinearGradient fill(0, 0, width(), height());
    fill.setColorAt(0, bannerStart);
    fill.setColorAt(1, bannerEnd);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 20, 20);
    painter.fillPath(shape, fill);
}
