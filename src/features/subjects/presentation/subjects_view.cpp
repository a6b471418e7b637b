/*
 * Draws the subjects page by rebuilding it whole from the bloc's current state whenever that
 * state, the centre context or the theme changes. Widgets are not updated in place, so nothing may
 * keep a pointer to a card or label across a render. User actions run the other way: a card or
 * button opens a dialog, the dialog's answer is checked, and an event goes to the bloc. What
 * should follow a change waits in m_pending, which onState resolves once the reload after the
 * change has finished. Scroll area and placeholder share one stacked layout, so one of them shows
 * at a time.
 */
#include "features/subjects/presentation/subjects_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/providers/center_provider.h"
#include "core/routing/app_router.h"
#include "core/routing/route_table.h"
#include "core/theme/app_icons.h"
#include "core/theme/theme_manager.h"
#include "core/theme/tone_colors.h"
#include "core/widgets/responsive_utils.h"
#include "core/widgets/screen_util.h"
#include "features/subjects/bloc/subjects_bloc.h"
#include "features/subjects/presentation/subject_card.h"
#include "features/subjects/presentation/subject_delete_dialog.h"
#include "features/subjects/presentation/subject_name_dialog.h"
#include "features/subjects/presentation/subjects_shimmer.h"
#include "platform/async.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/max_extent_grid.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/stat_card.h"

namespace {

// The label is created without a parent, so the caller must put it in a layout or give it one.
// `context` serves only for its device pixel ratio, which keeps the pixmap sharp on scaled
// screens.
QLabel *iconLabel(AppIcon icon, const QColor &color, int size, const QWidget *context)
{
    auto *label = new QLabel;
    label->setPixmap(AppIcons::pixmap(icon, size, color, context->devicePixelRatioF()));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// m_scroll starts without a parent and gets one when it is added to m_stack, the layout installed
// on this widget. The constructor starts no load; it draws what the bloc already holds and then
// follows its changes.
SubjectsView::SubjectsView(SubjectsBloc &bloc, CenterProvider &center, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_center(center)
    , m_stack(new QStackedLayout(this))
    , m_scroll(new QScrollArea)
{
    setObjectName(QStringLiteral("subjectsView"));
    m_scroll->setObjectName(QStringLiteral("subjectsScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_stack->addWidget(m_scroll);

    connect(&m_bloc, &StateHolderBase::stateChanged, this, &SubjectsView::onState);
    // The student figure and the billing type come from the centre context.
    connect(&m_center, &CenterProvider::changed, this, [this] { render(m_bloc.state()); });
    // Colours are written into style sheets and pixmaps when the page is built, so a new theme
    // shows only after a rebuild.
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] { render(m_bloc.state()); });
    // The signals report later changes only; without this call the page would stay blank until the
    // first of them.
    render(m_bloc.state());
}

// Follows a change through its states. After an add, rename or delete, a loading state marks
// m_pending as reloading, and the next success shows the notice. A success that arrives before any
// loading state leaves the change pending, because the list has not been read again yet.
void SubjectsView::onState()
{
    const SubjectsState &state = m_bloc.state();
    const AppStrings strings = AppStrings::of();
    if (state.status == SubjectsStatus::failure) {
        // A failure drops the pending change, so a later successful load cannot announce it as
        // done.
        m_pending.reset();
        SnackBar::show(this, state.errorMessage.value_or(strings.errorOccurred()), SnackBarKind::failure);
    } else if (m_pending && state.status == SubjectsStatus::loading) {
        m_pending->reloading = true;
    }
    // Rendering comes before the success notice, so the new list is already in place when the
    // notice appears or the prices open.
    render(state);
    if (m_pending && m_pending->reloading && state.status == SubjectsStatus::success) {
        // m_pending is emptied before the notice and the navigation run, so a state change that
        // they might cause cannot handle the same change twice.
        const PendingChange done = *std::exchange(m_pending, std::nullopt);
        SnackBar::show(this, done.notice, SnackBarKind::success);
        if (done.pricesFor)
            openPrices(*done.pricesFor);
    }
}

// Chooses between placeholder and page. A reload with subjects already listed keeps the page
// visible, while a reload of an empty list shows the placeholder again. A failure with an empty
// list goes on to the page and its empty state.
void SubjectsView::render(const SubjectsState &state)
{
    // Before the first load has begun the page is as good as loading.
    const bool loading = state.status == SubjectsStatus::loading || state.status == SubjectsStatus::initial;
    if (loading && state.subjects.isEmpty()) {
        if (!m_shimmer) {
            m_shimmer = new SubjectsShimmer;
            m_stack->addWidget(m_shimmer);
        }
        m_stack->setCurrentWidget(m_shimmer);
        return;
    }
    // The deletion happens once control is back in the event loop. m_shimmer is a QPointer and
    // reads null from then on, so the next loading phase with an empty list creates a new
    // placeholder.
    if (m_shimmer)
        m_shimmer->deleteLater();
    // Replacing the page resets the scroll bar, so the position is read first and put back
    // afterwards. If the new page is shorter, the scroll bar limits the value to its range.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // setWidget deletes the page it replaces.
    m_scroll->setWidget(buildPage(state));
    m_scroll->verticalScrollBar()->setValue(scrolled);
    m_stack->setCurrentWidget(m_scroll);
}

// Returns a page without a parent; render hands it to m_scroll, which then owns it. The builders
// called here likewise return widgets without a parent, and the column adopts them.
QWidget *SubjectsView::buildPage(const SubjectsState &state)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("subjectsPage"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(ResponsiveUtils::getPagePadding(this));
    column->setSpacing(int(ScreenUtil::h(24)));
    column->addWidget(buildHeader());
    column->addWidget(buildStats(state));
    column->addWidget(state.subjects.isEmpty() ? buildEmptyState() : buildGrid(state));
    // The stretch takes the leftover height, so a short page stays at the top instead of spreading
    // its sections apart.
    column->addStretch(1);
    return page;
}

QWidget *SubjectsView::buildHeader()
{
    const AppStrings strings = AppStrings::of();
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto *title = new QLabel(strings.subjectManagement());
    title->setObjectName(QStringLiteral("subjectsTitle"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: %1px;").arg(int(ScreenUtil::sp(24))));
    auto *subtitle = new QLabel(strings.subjectsManagementSubtitle());
    subtitle->setObjectName(QStringLiteral("subjectsSubtitle"));
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(ToneColors::of(Tone::grey).strong.name()));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    // The titles take all the spare width, which pushes the add button to the far end of the row.
    row->addLayout(titles, 1);
    auto *add = new AppButton(strings.addSubject(), AppButtonType::primary, AppButtonSize::medium);
    add->setObjectName(QStringLiteral("addSubjectButton"));
    add->setIcon(AppIcons::icon(AppIcon::add, Qt::white));
    add->setIconPosition(IconPosition::left);
    connect(add, &AppButton::clicked, this, &SubjectsView::showAddSubjectDialog);
    row->addWidget(add, 0, Qt::AlignTop);
    return header;
}

// The subject figure is the size of the list in the state, while the student figure is read from
// the centre context at build time. Equal stretch factors give both cards the same share of the
// width.
QWidget *SubjectsView::buildStats(const SubjectsState &state)
{
    const bool arabic = AppStrings::of().isArabic();
    auto *stats = new QWidget;
    stats->setObjectName(QStringLiteral("subjectsStats"));
    auto *row = new QHBoxLayout(stats);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(int(ScreenUtil::w(16)));
    const QColor blue = ToneColors::of(Tone::blue).strong;
    const QColor purple = ToneColors::of(Tone::purple).strong;
    auto *subjects = new StatCard(arabic ? QStringLiteral("المواد") : QStringLiteral("Subjects"),
        QString::number(state.subjects.size()), QString(), AppIcons::icon(AppIcon::book, blue), blue);
    subjects->setObjectName(QStringLiteral("subjectsStat"));
    auto *students = new StatCard(arabic ? QStringLiteral("الطلاب") : QStringLiteral("Students"),
        QString::number(m_center.studentCount()), QString(), AppIcons::icon(AppIcon::person, purple), purple);
    students->setObjectName(QStringLiteral("studentsStat"));
    row->addWidget(subjects, 1);
    row->addWidget(students, 1);
    return stats;
}

QWidget *SubjectsView::buildEmptyState()
{
    const AppStrings strings = AppStrings::of();
    const ToneColors blue = ToneColors::of(Tone::blue);
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("subjectsEmptyState"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, int(ScreenUtil::h(48)), 0, int(ScreenUtil::h(48)));
    column->setSpacing(10);
    QLabel *icon = iconLabel(AppIcon::book, blue.strong, 48, this);
    // A square of 96 with a corner radius of 48, half its side, is drawn as a circle. The 48 pixel
    // icon leaves 24 pixels free on each side. Change size and radius together.
    icon->setFixedSize(96, 96);
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 48px;").arg(blue.tint.name()));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *title = new QLabel(strings.noSubjects());
    title->setObjectName(QStringLiteral("emptyTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: %1px;").arg(int(ScreenUtil::sp(18))));
    column->addWidget(title);
    auto *hint = new QLabel(strings.isArabic() ? QStringLiteral("قم بإضافة مواد دراسية جديدة")
                                               : QStringLiteral("Add new subjects to your curriculum"));
    hint->setObjectName(QStringLiteral("emptyHint"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(ToneColors::of(Tone::grey).strong.name()));
    column->addWidget(hint);
    return box;
}

// Builds one card per subject in the order of the state's list and routes the card's three
// requests to this view. The billing type is read once and is the same for each card of this
// build.
QWidget *SubjectsView::buildGrid(const SubjectsState &state)
{
    auto *grid = new MaxExtentGrid(ScreenUtil::w(350), ScreenUtil::w(16), 0.85);
    grid->setObjectName(QStringLiteral("subjectsGrid"));
    const BillingType billing = m_center.billingConfig().billingType;
    QList<QWidget *> cards;
    for (const Subject &subject : state.subjects) {
        // Prices are looked up by the subject's name, not by its id; openPrices passes the name on
        // as well.
        auto *card = new SubjectCard(subject, state.pricesForSubject(subject.name), billing);
        connect(card, &SubjectCard::pricesRequested, this, &SubjectsView::openPrices);
        connect(card, &SubjectCard::editRequested, this, &SubjectsView::showEditSubjectDialog);
        connect(card, &SubjectCard::deleteRequested, this, &SubjectsView::showDeleteDialog);
        cards.append(card);
    }
    grid->setCards(cards);
    return grid;
}

// open() returns at once, so the answer arrives later through `submitted`. The dialog deletes
// itself on closing, and the lambda therefore holds a QPointer, which lets submitAdd notice that
// it has gone.
void SubjectsView::showAddSubjectDialog()
{
    auto *dialog = new SubjectNameDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<SubjectNameDialog> guarded(dialog);
    connect(dialog, &SubjectNameDialog::submitted, this,
        [this, guarded](const QString &text, bool thenPrices) { submitAdd(guarded, text, thenPrices); });
    dialog->open();
}

// A refused name leaves the dialog open with the warning shown, so the user can correct it. An
// accepted one closes the dialog before the event is sent, and the outcome then appears on the
// page.
void SubjectsView::submitAdd(QPointer<SubjectNameDialog> dialog, const QString &text, bool thenPrices)
{
    const QString name = text.trimmed();
    if (!dialog || !acceptName(name, QString()))
        return;
    dialog->accept();
    addSubject(name, thenPrices);
}

// Expects a name that is already trimmed and checked. With thenPrices set, the name is also kept
// in m_pending, so that onState opens the prices after the reload rather than before the subject
// is stored.
void SubjectsView::addSubject(const QString &name, bool thenPrices)
{
    Subject subject;
    subject.name = name;
    subject.description = QString();
    const AppStrings strings = AppStrings::of();
    // Set before the event is sent, so that a loading state emitted during add() already finds it.
    // For the name Physics the notice is the success text followed by : "Physics". There is one
    // slot, so a newer change replaces one still waiting.
    m_pending = PendingChange { strings.success() + QStringLiteral(": \"") + name + QStringLiteral("\""),
        thenPrices ? std::optional(name) : std::nullopt };
    m_bloc.add(AddSubject { std::move(subject) });
}

// The lambda copies the whole subject, because a render may delete the card that sent it while the
// dialog is open. The flag of `submitted` is ignored here: a rename does not lead on to the
// prices.
void SubjectsView::showEditSubjectDialog(const Subject &subject)
{
    auto *dialog = new SubjectNameDialog(subject.name, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<SubjectNameDialog> guarded(dialog);
    connect(dialog, &SubjectNameDialog::submitted, this,
        [this, guarded, subject](const QString &text, bool) { submitEdit(guarded, subject, text); });
    dialog->open();
}

// Passes the subject's own id as the exception, so changing only the case works: "math" to "Math"
// is accepted, unless another subject has that name. An unchanged name passes too and is sent as
// an update.
void SubjectsView::submitEdit(QPointer<SubjectNameDialog> dialog, const Subject &subject, const QString &text)
{
    const QString name = text.trimmed();
    if (!dialog || !acceptName(name, subject.id))
        return;
    dialog->accept();
    // Only the name changes; the student count and the grade level stay as shown.
    Subject renamed = subject;
    renamed.name = name;
    m_pending = PendingChange { AppStrings::of().success(), std::nullopt };
    m_bloc.add(UpdateSubject { std::move(renamed) });
}

// Id and name are copied for the same reason as in the edit dialog. The lambda never touches the
// dialog, so it needs no guarding pointer. Nothing is sent unless `confirmed` arrives.
void SubjectsView::showDeleteDialog(const Subject &subject)
{
    auto *dialog = new SubjectDeleteDialog(subject.name, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QString id = subject.id;
    const QString name = subject.name;
    connect(dialog, &SubjectDeleteDialog::confirmed, this, [this, id, name] {
        m_pending = PendingChange { AppStrings::of().delete_() + QStringLiteral(": ") + name, std::nullopt };
        m_bloc.add(DeleteSubject { id });
    });
    dialog->open();
}

// Expects `name` trimmed by the caller, since blanks alone would otherwise pass as a name. The
// comparison covers the subjects in the bloc's current state and ignores case and outer blanks: a
// stored " Math " becomes "math" and blocks a new "MATH".
bool SubjectsView::acceptName(const QString &name, const QString &exceptId)
{
    const AppStrings strings = AppStrings::of();
    if (name.isEmpty()) {
        SnackBar::show(this, strings.fillRequiredFields(), SnackBarKind::warning);
        return false;
    }
    const QString wanted = name.toLower();
    for (const Subject &subject : m_bloc.state().subjects) {
        if (subject.id != exceptId && subject.name.trimmed().toLower() == wanted) {
            SnackBar::show(this,
                strings.isArabic() ? QStringLiteral("هذه المادة موجودة بالفعل")
                                   : QStringLiteral("Subject already exists"),
                SnackBarKind::failure);
            return false;
        }
    }
    return true;
}

// Reached from a card's request and from onState after an add. Without a router around this widget
// it does nothing.
void SubjectsView::openPrices(const QString &subjectName)
{
    AppRouter *router = AppRouter::of(this);
    if (!router)
        return;
    const QVariantMap extra { { QStringLiteral("preselectedSubject"), subjectName },
        { QStringLiteral("autoOpenAddDialog"), true } };
    // The navigation is started without being awaited, so this method returns at once and uses no
    // result from the pushed page.
    Async::start(router->push(AppRoutes::coursePrices, extra));
}
