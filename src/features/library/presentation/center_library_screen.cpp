/*
 * Builds the library page and keeps it in step with its provider. The buttons, F5 and the empty
 * state's action reload the provider or open the upload screen; the provider's changed signal
 * leads back to redraw(), which picks one of four stacked pages from its loading, error and books.
 * The screen itself holds only a gate, whose callback makes the provider and the body over it. The
 * same provider is then handed by reference to the body, the cards and the upload screen.
 */
#include "features/library/presentation/center_library_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMargins>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/routing/app_router.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"
#include "features/library/bloc/center_library_provider.h"
#include "features/library/presentation/library_book_card.h"
#include "features/library/presentation/upload_center_book_screen.h"
#include "platform/async.h"
#include "shared/widgets/centre_gate.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/layout_clearing.h"
#include "shared/widgets/loading_indicator.h"
#include "shared/widgets/vertical_scroll_area.h"

namespace {

// Made without a parent; the bar's layout gives it one. The tip also serves as the accessible
// name, as the button shows an icon and no text.
QToolButton *barAction(const QString &name, AppIcon icon, const QString &tip)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(AppIcons::icon(icon, ToneColors::of(Tone::blue).strong));
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// The widgets made here get their parents when they are added to a layout or the stack. `m_cards`
// is built on `m_list`, so `m_list` must stay declared before it: members are initialised in the
// order of their declaration.
CenterLibraryBody::CenterLibraryBody(CenterLibraryProvider &provider, QWidget *parent)
    : QWidget(parent)
    , m_provider(provider)
    , m_states(new QStackedWidget)
    , m_loading(new LoadingIndicator)
    , m_error(new QLabel)
    , m_empty(new EmptyState(QStringLiteral("لا توجد مذكرات بعد"),
          QStringLiteral("ارفع مذكراتك لتغذية الذكاء الاصطناعي لدى طلابك"), QStringLiteral("رفع أول مذكرة")))
    , m_list(new QWidget)
    , m_cards(new QVBoxLayout(m_list))
{
    setObjectName(QStringLiteral("centerLibraryBody"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QFrame;
    bar->setObjectName(QStringLiteral("libraryTopBar"));
    StyleRole::set(bar, StyleRole::topBar);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 8, 12, 8);
    auto *title = new QLabel(QStringLiteral("مكتبة المذكرات والملفات"));
    title->setObjectName(QStringLiteral("libraryTitle"));
    StyleRole::set(title, StyleRole::topBarTitle);
    barRow->addWidget(title, 1);
    QToolButton *upload
        = barAction(QStringLiteral("uploadBookButton"), AppIcon::add, QStringLiteral("رفع مذكرة جديدة"));
    QToolButton *refresh
        = barAction(QStringLiteral("refreshBooksButton"), AppIcon::refresh, QStringLiteral("تحديث"));
    barRow->addWidget(upload);
    barRow->addWidget(refresh);
    column->addWidget(bar);

    m_loading->setObjectName(QStringLiteral("libraryLoading"));
    m_error->setObjectName(QStringLiteral("libraryError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    // Lets the user select the error and copy it.
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    StyleRole::set(m_error, StyleRole::errorText);
    m_empty->setObjectName(QStringLiteral("libraryEmpty"));
    m_list->setObjectName(QStringLiteral("bookList"));
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(12);
    QScrollArea *scroll = VerticalScrollArea::make(QStringLiteral("bookScroll"));
    VerticalScrollArea::setTopContent(scroll, m_list, QMargins(16, 16, 16, 16));
    // The order of these calls fixes the page indexes: loading 0, error 1, empty state 2, scroll
    // area 3. redraw() reaches the scroll area by index 3, so a page put in before it changes what
    // is shown there.
    m_states->addWidget(m_loading);
    m_states->addWidget(m_error);
    m_states->addWidget(m_empty);
    m_states->addWidget(scroll);
    column->addWidget(m_states, 1);

    connect(upload, &QToolButton::clicked, this, &CenterLibraryBody::openUpload);
    connect(m_empty, &EmptyState::actionTriggered, this, &CenterLibraryBody::openUpload);
    connect(refresh, &QToolButton::clicked, this, &CenterLibraryBody::reload);
    // The desktop's pull-down: F5 loads the list again.
    auto *refreshKey = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // F5 counts while the focus is in the body or one of its children, not elsewhere in the
    // window.
    refreshKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refreshKey, &QShortcut::activated, this, &CenterLibraryBody::reload);
    connect(&m_provider, &CenterLibraryProvider::changed, this, &CenterLibraryBody::redraw);
    // No signal has come yet, so the provider's present state is drawn by hand.
    redraw();
}

// The order of the tests is the priority: loading hides an earlier error and the books, and an
// error hides books that are still held. The empty state therefore means a finished load without
// an error that found nothing.
void CenterLibraryBody::redraw()
{
    if (m_provider.isLoading()) {
        m_states->setCurrentWidget(m_loading);
    } else if (m_provider.error()) {
        m_error->setText(QStringLiteral("خطأ: ") + *m_provider.error());
        m_states->setCurrentWidget(m_error);
    } else if (m_provider.books().isEmpty()) {
        // The cards and `m_drawn` stay as they are behind this page. If two books vanish from the
        // list and the same two come back, they are equal to `m_drawn` and the old cards are shown
        // again.
        m_states->setCurrentWidget(m_empty);
    } else {
        // Drawn before the page is switched, so that it appears with the current cards.
        drawCards();
        m_states->setCurrentWidget(m_states->widget(3));
    }
}

// Whether the books changed is decided by the == of CenterLibraryBook, so a field that a card
// shows must take part in it, or its change would not reach the screen.
void CenterLibraryBody::drawCards()
{
    // The cards are made again only when the books changed, not on every notification.
    if (m_drawnOnce && m_drawn == m_provider.books())
        return;
    m_drawn = m_provider.books();
    m_drawnOnce = true;
    // The old cards have to leave the layout first, or the new ones would be added below them.
    LayoutClearing::clearLater(m_cards);
    for (const CenterLibraryBook &book : m_drawn)
        m_cards->addWidget(new LibraryBookCard(book, m_provider));
}

void CenterLibraryBody::openUpload()
{
    // Without a router around the body the click does nothing.
    if (AppRouter *router = AppRouter::of(this))
        Async::start(router->pushPage(new UploadCenterBookScreen(m_provider)));
}

void CenterLibraryBody::reload()
{
    // Not waited for: the outcome arrives through the provider's changed signal.
    Async::start(m_provider.fetchBooks());
}

CenterLibraryScreen::CenterLibraryScreen(CenterProvider &center, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("centerLibraryScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The page is made by the callback and not here, so no provider exists until the gate asks for
    // the page. The callback's argument is not needed to build it.
    layout->addWidget(new CentreGate(
        center, [this](const QString &) { return makePage(); }, nullptr,
        QStringLiteral("لم يتم إعداد بيانات المعلم")));
}

QWidget *CenterLibraryScreen::makePage()
{
    // A child of the screen and not of the body, since the body holds only a reference to it.
    m_provider = new CenterLibraryProvider(this);
    auto *body = new CenterLibraryBody(*m_provider);
    // Started after the body has connected itself, so that no change signalled by the load is
    // missed.
    Async::start(m_provider->fetchBooks());
    return body;
}
