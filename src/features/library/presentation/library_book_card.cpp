/*
 * Shows one book as a card and offers its deletion. The constructor lays everything out once from
 * the book's values, and nothing here updates them later: the list makes new cards when its books
 * change. The menu's style, direction and place are worked out at each opening, because theme and
 * window may have changed since the card was made. Deleting goes from the menu entry through
 * askToDelete() and its dialog to the provider, and the card plays no part after the dialog is
 * open.
 */
#include "features/library/presentation/library_book_card.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"
#include "core/theme/color_alpha.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "core/theme/tone_colors.h"
#include "features/library/bloc/center_library_provider.h"
#include "platform/async.h"
#include "shared/models/month_names.h"
#include "shared/widgets/circular_spinner.h"
#include "shared/widgets/confirm_dialog.h"

namespace {

// Fixed colours, the same under every theme; the menu and the muted icon take theirs from the
// theme classes.
const QColor subjectBlue(0x3B, 0x82, 0xF6);
const QColor yearPurple(0x8B, 0x5C, 0xF6);
const QColor readyGreen(0x22, 0xC5, 0x5E);
const QColor processingOrange(0xF5, 0x9E, 0x0B);

QLabel *iconLabel(AppIcon icon, const QColor &color, int size, const QWidget *context)
{
    auto *label = new QLabel;
    // Rendered for the pixel ratio that `context` has at this moment, so the icon is not redrawn
    // if the ratio changes later.
    label->setPixmap(AppIcons::pixmap(icon, size, color, context->devicePixelRatioF()));
    return label;
}

// Where the menu opens: under the button and toward the left, its right edge under the button's,
// moved as far as it must to stay inside the window (and above the button when it has no room
// below).
QPoint menuCorner(const QWidget &button, const QSize &menu)
{
    // Window and button are both put into global coordinates, which QMenu::popup() expects as
    // well.
    const QWidget *window = button.window();
    const QRect inside(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QRect at(button.mapToGlobal(QPoint(0, 0)), button.size());
    // QRect::right() and bottom() name the last pixel inside, hence the + 1. A button at x 300, 30
    // wide, has right() 329; a menu 120 wide then starts at 330 - 120 = 210 and ends at 329, flush
    // with the button.
    QPoint corner(at.right() + 1 - menu.width(), at.bottom() + 1);
    // Goes above only if it does not fit below and does fit above; otherwise it stays below. In a
    // window from 0 to 600, a button at y 540, 30 high, puts a menu of height 50 at 570; 620 is
    // past 600, so it moves to 540 - 50 = 490.
    if (corner.y() + menu.height() > inside.bottom() + 1 && at.top() - menu.height() >= inside.top())
        corner.setY(at.top() - menu.height());
    // std::clamp needs a lower bound no greater than the upper one. With a window 100 wide at x 0
    // and a menu of 120 the upper bound would be -20; the inner max raises it to 0, and the menu
    // starts at the window's left edge.
    corner.setX(
        std::clamp(corner.x(), inside.left(), std::max(inside.left(), inside.right() + 1 - menu.width())));
    return corner;
}

// The theme's menu: its highlighted entry keeps the text's colour on a tint of the accent, as the
// user menu's entries do, where the palette's highlight put white on the light accent.
QString menuStyleSheet()
{
    const ComponentColors &colors = ThemeManager::instance().theme().components;
    return QStringLiteral(
        "QMenu { background-color: %1; color: %2; border: 1px solid %3; border-radius: 8px; "
        "padding: 4px; } "
        "QMenu::item { padding: 8px 16px; border-radius: 6px; } "
        "QMenu::item:selected { background-color: %4; color: %2; }")
        .arg(ColorAlpha::css(colors.surface), ColorAlpha::css(colors.text), ColorAlpha::css(colors.line),
            ColorAlpha::css(ColorAlpha::withAlpha(colors.accent, 0.12)));
}

} // namespace

LibraryChip::LibraryChip(const QString &text, const QColor &color, QWidget *parent)
    : QLabel(text, parent)
{
    // The ground is the text's colour at 15 % opacity. It needs HexArgb, as plain name() drops the
    // alpha: #3b82f6 becomes #263b82f6, 0x26 being 38 of 255.
    QColor ground = color;
    ground.setAlphaF(0.15);
    setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 6px; padding: 2px 8px; "
                                 "font-size: 12px; }")
                      .arg(color.name(), ground.name(QColor::HexArgb)));
}

LibraryBookCard::LibraryBookCard(
    const CenterLibraryBook &book, CenterLibraryProvider &provider, QWidget *parent)
    : QFrame(parent)
    , m_book(book)
    , m_provider(provider)
{
    setObjectName(QStringLiteral("libraryBookCard"));
    StyleRole::set(this, StyleRole::card);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 10, 12);
    row->setSpacing(12);

    auto *tile = iconLabel(AppIcon::book, subjectBlue, 26, this);
    tile->setFixedSize(48, 48);
    tile->setAlignment(Qt::AlignCenter);
    QColor tileGround = subjectBlue;
    tileGround.setAlphaF(0.15);
    tile->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 10px;").arg(tileGround.name(QColor::HexArgb)));
    row->addWidget(tile, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    auto *title = new QLabel(book.title);
    title->setObjectName(QStringLiteral("bookTitle"));
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
    column->addWidget(title);

    auto *chips = new QHBoxLayout;
    chips->setSpacing(6);
    auto *subject = new LibraryChip(book.subject, subjectBlue);
    subject->setObjectName(QStringLiteral("bookSubjectChip"));
    chips->addWidget(subject);
    // A missing year and an empty one are treated alike, so no blank chip appears.
    if (book.academicYear && !book.academicYear->isEmpty()) {
        auto *year = new LibraryChip(*book.academicYear, yearPurple);
        year->setObjectName(QStringLiteral("bookYearChip"));
        chips->addWidget(year);
    }
    // Takes up the rest of the row, so the chips keep their natural width.
    chips->addStretch(1);
    column->addLayout(chips);

    auto *footer = new QHBoxLayout;
    footer->setSpacing(6);
    const QColor muted = ToneColors::of(Tone::grey).strong;
    footer->addWidget(iconLabel(AppIcon::calendar, muted, 14, this));
    auto *date = new QLabel(dateText(book.createdAt));
    date->setObjectName(QStringLiteral("bookDate"));
    StyleRole::set(date, StyleRole::mutedText);
    footer->addWidget(date);
    footer->addStretch(1);
    // Icon, text and colour all follow this one flag. The spinner stays until the list brings a
    // new card whose book has it set.
    if (book.isProcessed) {
        footer->addWidget(iconLabel(AppIcon::checkCircle, readyGreen, 16, this));
    } else {
        auto *spinner = new CircularSpinner;
        spinner->setColor(processingOrange);
        spinner->setFixedSize(14, 14);
        footer->addWidget(spinner);
    }
    auto *state = new QLabel(book.isProcessed ? QStringLiteral("جاهز") : QStringLiteral("معالجة..."));
    state->setObjectName(QStringLiteral("bookState"));
    state->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;")
                             .arg((book.isProcessed ? readyGreen : processingOrange).name()));
    footer->addWidget(state);
    column->addLayout(footer);
    row->addLayout(column, 1);

    auto *menuButton = new QToolButton;
    menuButton->setObjectName(QStringLiteral("bookMenuButton"));
    menuButton->setAutoRaise(true);
    menuButton->setText(QStringLiteral("⋮"));
    const QString menuName = AppStrings::of().pick(u"خيارات الكتاب", u"Book options");
    menuButton->setAccessibleName(menuName);
    menuButton->setToolTip(menuName);
    menuButton->setCursor(Qt::PointingHandCursor);
    // Owned by the button, so the menu goes when the card goes. The click handler below captures
    // both pointers and is tied to the card, which they do not outlive.
    auto *menu = new QMenu(menuButton);
    menu->setObjectName(QStringLiteral("bookMenu"));
    // A press on the button while the menu is open only closes it, instead of opening it anew.
    menu->setNoReplayFor(menuButton);
    QAction *remove = menu->addAction(
        AppIcons::icon(AppIcon::remove, ToneColors::of(Tone::red).strong), QStringLiteral("حذف"));
    remove->setObjectName(QStringLiteral("deleteBookAction"));
    remove->setData(QStringLiteral("delete"));
    connect(remove, &QAction::triggered, this, &LibraryBookCard::askToDelete);
    // Opened without waiting, where it stays inside the window (a button's own menu opens in a loop
    // of its own, placed only within the screen).
    connect(menuButton, &QToolButton::clicked, this, [menuButton, menu] {
        menu->setLayoutDirection(menuButton->layoutDirection());
        // Set only when it differs, as a new style sheet makes Qt style the widget again. It has
        // to come before sizeHint() below, because the padding and border count in the size that
        // menuCorner() places.
        if (const QString look = menuStyleSheet(); menu->styleSheet() != look)
            menu->setStyleSheet(look);
        menu->popup(menuCorner(*menuButton, menu->sizeHint()));
    });
    row->addWidget(menuButton, 0, Qt::AlignTop);
}

// The day is the user's local one: 22:30 UTC on the 4th is already the 5th at UTC+3. It is padded
// to two digits, so that day is written "05".
QString LibraryBookCard::dateText(const QDateTime &createdAt)
{
    const QDate day = createdAt.toLocalTime().date();
    return QStringLiteral("%1 %2 %3")
        .arg(day.day(), 2, 10, QLatin1Char('0'))
        .arg(MonthNames::arabicName(day.month()))
        .arg(day.year());
}

// The dialog's parent is the window and not the card, so a rebuild of the list while the question
// is open does not take the dialog away.
void LibraryBookCard::askToDelete()
{
    auto *dialog = new ConfirmDialog(QStringLiteral("تأكيد الحذف"),
        QStringLiteral("هل تريد حذف \"%1\"؟ سيتم حذف جميع فهارس الذكاء الاصطناعي المرتبطة.")
            .arg(m_book.title),
        QStringLiteral("إلغاء"), QStringLiteral("حذف"),
        { QStringLiteral("deleteBookDialog"), QStringLiteral("deleteBookQuestion"),
            QStringLiteral("deleteBookCancel"), QStringLiteral("deleteBookConfirm") },
        true, window());
    // Nothing keeps the pointer, so the dialog deletes itself once closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The provider outlives the card: the deletion goes on when the card is rebuilt meanwhile.
    CenterLibraryProvider *provider = &m_provider;
    // With the provider as context, the connection does not end with the card. The id is copied
    // into the lambda, since `m_book` may be gone by the time the user confirms.
    connect(dialog, &ConfirmDialog::confirmed, provider,
        [provider, id = m_book.id] { Async::start(provider->deleteBook(id)); });
    // Returns at once; the answer comes through the signal, and closing without confirming deletes
    // nothing.
    dialog->open();
}
