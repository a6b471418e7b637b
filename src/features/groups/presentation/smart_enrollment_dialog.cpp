/*
 * Shows a modal dialog for picking students and enrolling them in a group. The widgets hold almost
 * no state of their own: clicks and typing become events added to m_bloc, and each stateChanged
 * leads to render(), which redraws the whole dialog from m_bloc.state(). Failures and results
 * arrive separately as notices and go to a snack bar, while the enrolled signal runs the caller's
 * callback. The dialog closes itself once the state says it is finished. Student cards are the one
 * part that is cached: they are rebuilt only when the list of ids changes or the theme does.
 */
#include "features/groups/presentation/smart_enrollment_dialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/constants/educational_consts.h"
#include "core/providers/center_provider.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "core/theme/tone_colors.h"
#include "features/groups/presentation/smart_enrollment_empty_view.h"
#include "features/groups/presentation/smart_enrollment_header.h"
#include "features/groups/presentation/smart_student_card.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/circular_spinner.h"
#include "shared/widgets/snack_bar.h"

namespace {

// The width is fixed, while the height is only capped, so the dialog can be made shorter but not
// taller than 600.
constexpr int dialogWidth = 500;
constexpr int dialogMaxHeight = 600;

// The 18 by 18 box matches the 18 pixel pixmaps that applyTheme() puts into it; until then the
// label is empty but already takes its final space.
QLabel *iconLabel()
{
    auto *label = new QLabel;
    label->setFixedSize(18, 18);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The role set here is also what the style sheet in buildListView() matches, so buttons inside the
// list get the tighter padding while the footer's cancel button, made by the same helper, keeps
// the usual one.
QPushButton *textButton(const QString &name, const QString &text)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    StyleRole::set(button, StyleRole::textButton);
    return button;
}

} // namespace

// The order matters: buildUi() creates the widgets that applyTheme() and render() dereference, and
// the signals are connected before the first event is added, so no state change from loading is
// missed. The render() call in between shows the initial state. The group is moved into m_bloc, so
// from then on it must be read through m_bloc.group().
SmartEnrollmentDialog::SmartEnrollmentDialog(Group group, std::function<void()> onEnrolled,
    GroupsRepository &groups, CenterProvider &center, QWidget *parent)
    : QDialog(parent)
    , m_onEnrolled(std::move(onEnrolled))
    , m_bloc(std::move(group), groups)
{
    buildUi();
    applyTheme();
    // applyTheme() has to run before render(): it empties m_cardIds, which is what makes
    // renderCards() build new cards instead of keeping those in the old colours.
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] {
        applyTheme();
        render();
    });
    connect(&m_bloc, &SmartEnrollmentBloc::stateChanged, this, &SmartEnrollmentDialog::render);
    connect(&m_bloc, &SmartEnrollmentBloc::notice, this, &SmartEnrollmentDialog::onNotice);
    // This only tells the caller; closing is driven by the finished flag in render(). The check is
    // needed because calling an empty std::function throws.
    connect(&m_bloc, &SmartEnrollmentBloc::enrolled, this, [this] {
        if (m_onEnrolled)
            m_onEnrolled();
    });
    render();
    // The independent teacher flag is read once, when the dialog opens, and travels with the
    // event.
    m_bloc.add(StartSmartEnrollment { center.isIndependentTeacher() });
}

// Returns at once, since open() does not block; the outcome reaches the caller through onEnrolled.
// The dialog deletes itself after closing, so the returned pointer must not be used beyond that.
SmartEnrollmentDialog *SmartEnrollmentDialog::showFor(QWidget *parent, Group group,
    std::function<void()> onEnrolled, GroupsRepository &groups, CenterProvider &center)
{
    auto *dialog = new SmartEnrollmentDialog(std::move(group), std::move(onEnrolled), groups, center, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

// Picks the snack bar style from the kind and passes the text through unchanged. A failed load
// uses the default style, unlike a failed enrolment. There is no default branch, so compilers that
// check enum switches can point out a newly added kind.
void SmartEnrollmentDialog::onNotice(SmartEnrollmentNotice kind, const QString &message)
{
    switch (kind) {
    case SmartEnrollmentNotice::loadFailed:
        SnackBar::show(messageHost(), message);
        return;
    case SmartEnrollmentNotice::enrollFailed:
        SnackBar::show(messageHost(), message, SnackBarKind::failure);
        return;
    case SmartEnrollmentNotice::allEnrolled:
        SnackBar::show(messageHost(), message, SnackBarKind::success);
        return;
    case SmartEnrollmentNotice::partlyEnrolled:
        SnackBar::show(messageHost(), message, SnackBarKind::warning);
        return;
    }
}

// Messages go to the parent where there is one, because it stays on screen when this dialog
// closes, which may happen right after a successful enrolment. Without a parent the dialog itself
// is the host.
QWidget *SmartEnrollmentDialog::messageHost()
{
    return parentWidget() ? parentWidget() : this;
}

// Stacks header, search, list and footer without outer margins, each part bringing its own. Only
// the list has a stretch factor, so it takes the height the others leave.
void SmartEnrollmentDialog::buildUi()
{
    setObjectName(QStringLiteral("smartEnrollmentDialog"));
    setWindowTitle(QStringLiteral("إضافة طلاب"));
    setModal(true);
    setFixedWidth(dialogWidth);
    setMaximumHeight(dialogMaxHeight);
    resize(dialogWidth, dialogMaxHeight);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new SmartEnrollmentHeader(m_bloc.group());
    connect(header, &SmartEnrollmentHeader::closeRequested, this, &QDialog::close);
    column->addWidget(header);
    column->addWidget(buildSearch());
    column->addWidget(_buildStudentsList(), 1);
    column->addWidget(buildFooter());
}

// Builds the search row. Its icons come from applyTheme(), and render() shows the clear button
// only while the field has text.
QWidget *SmartEnrollmentDialog::buildSearch()
{
    auto *holder = new QWidget;
    auto *outer = new QVBoxLayout(holder);
    outer->setContentsMargins(16, 12, 16, 4);
    m_searchBox = new QFrame;
    m_searchBox->setObjectName(QStringLiteral("smartEnrollmentSearchBox"));
    StyleRole::set(m_searchBox, StyleRole::searchBar);
    auto *row = new QHBoxLayout(m_searchBox);
    row->setContentsMargins(14, 6, 8, 6);
    row->setSpacing(8);
    m_searchIcon = iconLabel();
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("smartEnrollmentSearch"));
    m_search->setPlaceholderText(QStringLiteral("🔍 بحث بالاسم أو رقم الهاتف..."));
    // The placeholder goes once something is typed; a screen reader keeps the name.
    m_search->setAccessibleName(QStringLiteral("بحث بالاسم أو رقم الهاتف"));
    m_clearSearch = new QToolButton;
    m_clearSearch->setObjectName(QStringLiteral("smartEnrollmentClearSearch"));
    m_clearSearch->setToolTip(QStringLiteral("مسح"));
    m_clearSearch->setAccessibleName(m_clearSearch->toolTip());
    m_clearSearch->setAutoRaise(true);
    m_clearSearch->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_searchIcon);
    row->addWidget(m_search, 1);
    row->addWidget(m_clearSearch);
    outer->addWidget(m_searchBox);

    // textChanged also fires when the text is changed from code, so clearing the field with the
    // button reaches the bloc by this route too.
    connect(m_search, &QLineEdit::textChanged, this,
        [this](const QString &text) { m_bloc.add(SearchCandidates { text }); });
    connect(m_clearSearch, &QToolButton::clicked, this, [this] {
        m_search->clear();
        m_bloc.add(SearchCandidates { QString() });
    });
    return holder;
}

// The three pages share one place, and render() chooses between them by pointer, so the order in
// which they are added carries no meaning beyond which one is current at first.
QWidget *SmartEnrollmentDialog::_buildStudentsList()
{
    m_views = new QStackedWidget;
    m_views->setObjectName(QStringLiteral("smartEnrollmentViews"));
    m_views->addWidget(buildLoadingView());
    m_views->addWidget(buildListView());
    m_emptyView = new SmartEnrollmentEmptyView;
    // The empty page and the cancel button in the list's notice send the same event, which carries
    // no target value; the bloc works out the new setting from its own state.
    connect(m_emptyView, &SmartEnrollmentEmptyView::showAllRequested, this,
        [this] { m_bloc.add(ToggleAllCandidates {}); });
    m_views->addWidget(m_emptyView);
    return m_views;
}

// The equal stretches above and below keep the spinner and its text vertically centred.
QWidget *SmartEnrollmentDialog::buildLoadingView()
{
    m_loadingView = new QWidget;
    m_loadingView->setObjectName(QStringLiteral("smartEnrollmentLoading"));
    auto *spinner = new CircularSpinner;
    auto *text = new QLabel(QStringLiteral("جاري تحميل طلاب المادة..."));
    text->setObjectName(QStringLiteral("smartEnrollmentLoadingText"));
    StyleRole::set(text, StyleRole::mutedText);
    auto *column = new QVBoxLayout(m_loadingView);
    column->addStretch(1);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return m_loadingView;
}

// Builds the notice, the count row and the scroll area. The notice and both selection buttons are
// shown or hidden by render(), and the cards are filled in by renderCards().
QWidget *SmartEnrollmentDialog::buildListView()
{
    m_listView = new QWidget;
    m_listView->setObjectName(QStringLiteral("smartEnrollmentList"));

    m_allNotice = new QFrame;
    m_allNotice->setObjectName(QStringLiteral("smartEnrollmentAllNotice"));
    auto *noticeRow = new QHBoxLayout(m_allNotice);
    noticeRow->setContentsMargins(12, 6, 6, 6);
    noticeRow->setSpacing(8);
    m_allNoticeIcon = iconLabel();
    auto *noticeText = new QLabel(QStringLiteral("عرض جميع الطلاب المسجلين لديك"));
    noticeText->setObjectName(QStringLiteral("smartEnrollmentAllNoticeText"));
    QPushButton *narrow = textButton(QStringLiteral("smartEnrollmentNarrow"), QStringLiteral("إلغاء"));
    noticeRow->addWidget(m_allNoticeIcon);
    noticeRow->addWidget(noticeText, 1);
    noticeRow->addWidget(narrow);
    connect(narrow, &QPushButton::clicked, this, [this] { m_bloc.add(ToggleAllCandidates {}); });

    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("smartEnrollmentCount"));
    StyleRole::set(m_count, StyleRole::mutedText);
    m_selectAll = textButton(QStringLiteral("smartEnrollmentSelectAll"), QStringLiteral("تحديد الكل"));
    m_clearSelection = textButton(QStringLiteral("smartEnrollmentClearSelection"), QStringLiteral("إلغاء"));
    connect(m_selectAll, &QPushButton::clicked, this, [this] { m_bloc.add(SelectAllCandidates {}); });
    connect(
        m_clearSelection, &QPushButton::clicked, this, [this] { m_bloc.add(ClearCandidateSelection {}); });
    auto *countRow = new QHBoxLayout;
    countRow->setSpacing(4);
    countRow->addWidget(m_count, 1);
    countRow->addWidget(m_selectAll);
    countRow->addWidget(m_clearSelection);

    auto *cards = new QWidget;
    cards->setObjectName(QStringLiteral("smartEnrollmentCards"));
    m_cardsColumn = new QVBoxLayout(cards);
    m_cardsColumn->setContentsMargins(0, 0, 0, 0);
    m_cardsColumn->setSpacing(4);
    // This stretch must remain the last item of the column: it pushes a short list to the top, and
    // renderCards() inserts each card just before it.
    m_cardsColumn->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("smartEnrollmentScroll"));
    scroll->setWidget(cards);
    // The inner widget follows the width of the viewport, so cards fill it; with the horizontal
    // bar switched off, anything wider would be cut off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // The list's own buttons stay low, so more candidates fit.
    m_listView->setStyleSheet(QStringLiteral("QPushButton[styleRole=\"textButton\"] { padding: 4px 10px; }"));
    auto *column = new QVBoxLayout(m_listView);
    column->setContentsMargins(16, 8, 16, 0);
    column->setSpacing(6);
    column->addWidget(m_allNotice);
    column->addLayout(countRow);
    column->addWidget(scroll, 1);
    return m_listView;
}

// The badge, the spinner and the enrol button get their changing text, visibility and enabled
// state from render(); only the actions are wired here.
QWidget *SmartEnrollmentDialog::buildFooter()
{
    auto *footer = new QFrame;
    footer->setObjectName(QStringLiteral("smartEnrollmentFooter"));
    m_selectedBadge = new QLabel;
    m_selectedBadge->setObjectName(QStringLiteral("smartEnrollmentSelected"));
    m_cancel = textButton(QStringLiteral("smartEnrollmentCancel"), QStringLiteral("إلغاء"));
    // Cancelling goes through close(), as the header's button and the finished state do, so every
    // one of these exits triggers the deletion set up in showFor().
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::close);
    m_enrollSpinner = new CircularSpinner;
    m_enrollSpinner->setDiameter(18);
    m_enrollSpinner->setStrokeWidth(2.5);
    m_enroll = new AppButton(QStringLiteral("تسجيل الطلاب"));
    m_enroll->setObjectName(QStringLiteral("smartEnrollmentEnroll"));
    connect(m_enroll, &AppButton::clicked, this, [this] { m_bloc.add(EnrollSelectedCandidates {}); });

    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 10, 16, 14);
    row->setSpacing(8);
    row->addWidget(m_selectedBadge);
    row->addStretch(1);
    row->addWidget(m_cancel);
    row->addWidget(m_enrollSpinner);
    row->addWidget(m_enroll);
    return footer;
}

// Sets the colours that depend on the theme and draws the icons at the screen's pixel ratio. It
// needs all widgets from buildUi() and must be followed by render(), because it ends by
// invalidating the card cache.
void SmartEnrollmentDialog::applyTheme()
{
    const AppTheme &theme = ThemeManager::instance().theme();
    const qreal ratio = devicePixelRatioF();
    const QColor onFilled = theme.roles.onFilled;
    const ToneColors blue = ToneColors::of(Tone::blue);
    const ToneColors orange = ToneColors::of(Tone::orange);

    m_searchIcon->setPixmap(AppIcons::pixmap(AppIcon::search, 18, theme.components.muted, ratio));
    m_clearSearch->setIcon(AppIcons::icon(AppIcon::close, theme.components.muted));
    // The frame rule names the object so that the border is drawn only around the notice itself
    // and not around its labels, which are frames as well. The three arguments fill %1, %2 and %3
    // in order: background, border, text.
    m_allNotice->setStyleSheet(
        QStringLiteral("QFrame#smartEnrollmentAllNotice { background: %1; border: 1px solid %2; "
                       "border-radius: 10px; } QLabel { color: %3; background: transparent; }")
            .arg(orange.tint.name(), orange.border.name(), orange.deep.name()));
    m_allNoticeIcon->setPixmap(AppIcons::pixmap(AppIcon::error, 18, orange.deep, ratio));
    m_selectAll->setIcon(AppIcons::icon(AppIcon::check, theme.components.accent));
    m_clearSelection->setIcon(AppIcons::icon(AppIcon::close, theme.components.accent));
    m_selectedBadge->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: %2; border-radius: 12px; padding: 4px "
                       "12px; font-weight: bold; }")
            .arg(blue.tint.name(), blue.deep.name()));
    m_enroll->setIcon(AppIcons::icon(AppIcon::add, onFilled));
    m_enrollSpinner->setColor(theme.components.accent);
    // The cards take the new colours when they are made again.
    m_cardIds.clear();
}

// Brings every changing widget in line with the bloc's state. It can be called at any time after
// buildUi(), and repeating it with the same state changes nothing.
void SmartEnrollmentDialog::render()
{
    const SmartEnrollmentState &shown = m_bloc.state();
    // Returning here leaves the rest untouched, since there is no point in redrawing a dialog that
    // is going away.
    if (shown.finished) {
        close();
        return;
    }
    m_clearSearch->setVisible(!m_search->text().isEmpty());

    // Loading wins over everything, so students already in the state stay hidden while it lasts.
    // The empty page appears only when loading is over and the filtered list has nothing in it.
    if (shown._isLoading)
        m_views->setCurrentWidget(m_loadingView);
    else if (!shown._filteredStudents.isEmpty())
        m_views->setCurrentWidget(m_listView);
    else
        m_views->setCurrentWidget(m_emptyView);

    m_allNotice->setVisible(shown._showAllStudents);
    // The number counts the students left after filtering, not all that were loaded: if a search
    // leaves 4, it says 4, and the suffix tells which set they come from.
    m_count->setText(QString::number(shown._filteredStudents.size())
        + (shown._showAllStudents ? QStringLiteral(" طالب (جميع الطلاب)")
                                  : QStringLiteral(" طالب مسجل بالمادة")));
    m_selectAll->setVisible(shown.canSelectMore());
    m_clearSelection->setVisible(!shown._selectedStudentIds.isEmpty());
    renderCards();
    // The two flags let the empty page distinguish a search without matches from a list that has
    // no students at all.
    m_emptyView->render(shown._showAllStudents, !shown._searchText.isEmpty());

    m_selectedBadge->setVisible(!shown._selectedStudentIds.isEmpty());
    m_selectedBadge->setText(QString::number(shown._selectedStudentIds.size()) + QStringLiteral(" محدد"));
    m_enroll->setText(
        shown._isEnrolling ? QStringLiteral("جاري التسجيل...") : QStringLiteral("تسجيل الطلاب"));
    // The state decides whether enrolling is possible, while the spinner and the button text
    // follow the running enrolment alone.
    m_enroll->setEnabled(shown.canEnroll());
    m_enrollSpinner->setVisible(shown._isEnrolling);
}

// Makes the cards match the filtered students. If the ids are the same and in the same order, only
// the selection marks are updated; otherwise all cards are replaced. With A and B shown, ticking A
// keeps both cards, while a search that leaves only B discards both and makes one new card.
void SmartEnrollmentDialog::renderCards()
{
    const SmartEnrollmentState &shown = m_bloc.state();
    QStringList ids;
    for (const SmartStudentOption &student : std::as_const(shown._filteredStudents))
        ids.append(student.id);
    if (ids == m_cardIds) {
        for (SmartStudentCard *card : std::as_const(m_cards))
            card->setSelected(shown.isSelected(card->student().id));
        return;
    }
    // A card may be the sender of the click that led here: it goes once the click is over.
    for (SmartStudentCard *card : std::as_const(m_cards)) {
        // deleteLater() leaves the card alive until control is back in the event loop, so hiding
        // it keeps it from showing beside its replacement.
        card->hide();
        card->deleteLater();
    }
    // The old pointers are dropped now, because they will dangle once the deferred deletion has
    // run.
    m_cards.clear();
    for (const SmartStudentOption &student : std::as_const(shown._filteredStudents)) {
        auto *card = new SmartStudentCard(student, shown.isSelected(student.id));
        connect(card, &SmartStudentCard::toggleRequested, this,
            [this](const QString &studentId) { m_bloc.add(ToggleCandidate { studentId }); });
        // The index count() - 1 is the place just before the closing stretch. Old cards awaiting
        // deletion still count: with 2 of them and the stretch, count() is 3 and the new card goes
        // in at 2, after the hidden ones, which take no space.
        m_cardsColumn->insertWidget(m_cardsColumn->count() - 1, card);
        m_cards.append(card);
    }
    // Stored together with the new cards, so the next comparison describes what is really on
    // screen.
    m_cardIds = ids;
}
