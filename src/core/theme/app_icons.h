#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

class QPainter;
class QRectF;

// The line icons the shared components draw, painted from vectors so they stay sharp at every
// size and take any colour (the program bundles no icon font).
enum class AppIcon {
    search,
    // An empty search result
    searchOff,
    close,
    filter,
    refresh,
    check,
    add,
    inbox,
    arrowUp,
    arrowDown,
    sort,
    clearAll,
    calendar,
    // The shell's top bar, user menu and offline banner
    menu,
    dashboard,
    bell,
    chat,
    person,
    groups,
    settings,
    logout,
    expandMore,
    // Points to where the reading goes: right in English, left in Arabic (mirrored by the caller).
    chevronForward,
    wifiOff,
    // Lists of records and their actions
    edit,
    remove,
    book,
    school,
    money,
    analytics,
    trendingUp,
    trendingDown,
    error,
    priceTag,
    // The fee desk: its till, the log of the day and the barcode reader
    bolt,
    clock,
    undo,
    info,
    barcode,
    arrowForward,
    arrowBack,
    // The dashboard's placeholders, command hub and cards
    hourglass,
    business,
    shield,
    bug,
    lightbulb,
    warning,
    receipt,
    checkCircle,
    // The reports: the profitability verdicts and the system log's copy action
    star,
    thumbUp,
    eye,
    copy,
    // The support pages: the reply's send button and the ticket priorities
    send,
    lowPriority,
    waves,
    exclamation,
    question,
    // Staff accounts: the member's phone, the initial password and the add-member action
    phone,
    lock,
    personAdd,
};

namespace AppIcons {

void paint(QPainter &painter, AppIcon icon, const QRectF &rect, const QColor &color);
QIcon icon(AppIcon icon, const QColor &color);
QPixmap pixmap(AppIcon icon, int size, const QColor &color, qreal devicePixelRatio = 1.0);

// A one-colour icon from any source redrawn in the given colour (its shape is kept, its own
// colours are not), as the components colour their icons by state and theme.
QPixmap tinted(const QIcon &icon, int size, const QColor &color, qreal devicePixelRatio = 1.0);

} // namespace AppIcons
