/*
 * Shows one student's page from the state holder's state: render() clears the current page and
 * builds a loading, error, not-found or content view in its place. User actions go the other way,
 * as events added to m_bloc or pushes on the router, and stateChanged leads back to render(). What
 * must outlast a render is kept in members: m_currentTab remembers the open tab, while the
 * QPointers track widgets of a built page and turn null when those are deleted. The subject dialog
 * and the edit form are awaited in coroutines that check the screen still exists before going on.
 */
#include "features/students/presentation/details/student_details_screen.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedLayout>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/providers/center_provider.h"
#include "core/providers/role_access.h"
#include "core/routing/app_router.h"
#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "core/theme/tone_colors.h"
#include "core/widgets/screen_util.h"
#include "features/attendance/data/attendance_repository.h"
#include "features/payments/data/payment_repository.h"
#include "features/students/presentation/details/manage_subjects_dialog.h"
#include "features/students/presentation/details/student_avatar.h"
#include "features/students/presentation/details/student_info_tab.h"
#include "features/students/presentation/details/student_record_tabs.h"
#include "features/students/presentation/details/student_subjects_tab.h"
#include "features/students/presentation/widgets/roster_style.h"
#include "features/students/presentation/widgets/tinted_pill.h"
#include "platform/async.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/layout_clearing.h"
#include "shared/widgets/loading_indicator.h"
#include "shared/widgets/snack_bar.h"

namespace {

const QColor activeGreen { 0x22, 0xC5, 0x5E };

QString pick(QStringView arabic, QStringView english)
{
    return AppStrings::of().pick(arabic, english);
}

// Makes an icon-only button, so the tooltip text is also its accessible name. It has no parent
// yet; the layout it is added to gives it one.
QToolButton *barAction(const QString &objectName, const QString &tooltip, const QIcon &icon)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setIcon(icon);
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    return button;
}

} // namespace

// m_studentId is declared before m_bloc and so copies the id before the bloc's initializer moves
// it away; swapping the two members would leave m_studentId with a moved-from string. The two
// lambdas capture the repositories themselves by reference, not the local `services`, so they stay
// valid after the constructor returns.
StudentDetailsScreen::StudentDetailsScreen(Services services, QString studentId, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_studentId(studentId)
    , m_bloc(
          services.students, services.subjects,
          [&attendance = services.attendance](
              QString id) { return attendance.getAttendanceByStudent(std::move(id)); },
          [&payments = services.payments](
              QString id) { return payments.getPaymentsByStudent(std::move(id)); },
          std::move(studentId))
    , m_body(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("studentDetailsScreen"));
    // The billing card follows the centre's settings without a new load.
    connect(&m_services.center, &CenterProvider::changed, this, [this] {
        // Null until a content page has been built. A change that comes earlier needs no handling,
        // since tabs() reads the current config when it creates the card.
        if (m_billingCard)
            m_billingCard->setConfig(m_services.center.billingConfig());
    });
    // Colours and texts are chosen as the page is built: a new theme or language builds it again.
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &StudentDetailsScreen::render);
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, this,
        &StudentDetailsScreen::reload);
    connect(&m_bloc, &StudentDetailsBloc::stateChanged, this, &StudentDetailsScreen::render);
    connect(&m_bloc, &StudentDetailsBloc::exportFailed, this,
        [this](const QString &message) { SnackBar::show(this, message, SnackBarKind::failure); });
    connect(&m_bloc, &StudentDetailsBloc::subjectChoiceReady, this,
        [this](const QList<Subject> &subjects, const QStringList &selected) {
            // A signal handler cannot await, so the coroutine is started here and left to run by
            // itself.
            Async::start(_chooseSubjects(subjects, selected));
        });
    connect(
        &m_bloc, &StudentDetailsBloc::subjectsNotice, this, [this](const QString &message, bool isFailure) {
            SnackBar::show(this, message, isFailure ? SnackBarKind::failure : SnackBarKind::success);
        });
    // Puts up a page for the starting state first, so the screen is not empty before the load
    // reports anything.
    render();
    reload();
}

void StudentDetailsScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A load that ended before the router placed the page could not know whether it was pushed.
    const AppRouter *router = AppRouter::of(this);
    // The loading and not-found pages have no top bar, so there may be no button to update.
    if (m_back)
        m_back->setVisible(router && router->canPop());
}

// Takes both lists by value: the signal's references may be gone by the time the dialog closes,
// while the coroutine keeps its own copies across the wait.
QCoro::Task<> StudentDetailsScreen::_chooseSubjects(QList<Subject> subjects, QStringList selected)
{
    QPointer<StudentDetailsScreen> self(this);
    const std::optional<QStringList> chosen = co_await ManageSubjectsDialog::ask(this, subjects, selected);
    // The screen may have been destroyed while the dialog was open, hence the QPointer. A
    // cancelled dialog gives nullopt and sends no event, whereas an accepted empty list is still a
    // choice and is saved.
    if (self && chosen)
        m_bloc.add(SaveStudentSubjects { *chosen });
}

// Shared by the constructor, the refresh shortcut, the retry button and the return from the edit
// form. It only adds the event; the page changes when stateChanged runs render().
void StudentDetailsScreen::reload()
{
    m_bloc.add(LoadStudentDetails {});
}

// Rebuilds the whole page on each state, theme or language change instead of patching widgets. The
// order of the checks matters: loading wins over an error or a student still held in the state,
// and an error wins over a missing student. The last branch is thus the only one where
// contentView() and the functions it calls may dereference state().student.
void StudentDetailsScreen::render()
{
    // The old page leaves the layout before the new one goes in, so pages do not pile up in the
    // stack.
    LayoutClearing::clearLater(m_body);
    QWidget *page = nullptr;
    if (state().isLoading) {
        page = new LoadingIndicator;
        page->setObjectName(QStringLiteral("studentDetailsLoading"));
    } else if (state().error) {
        page = errorView(*state().error);
    } else if (!state().student) {
        page = notFoundView();
    } else {
        page = contentView();
    }
    m_body->addWidget(page);
    m_body->setCurrentWidget(page);
}

// Builds the bar for both the content page and the error page. With `withActions` false it holds
// only the back button and an empty title, as there may be no student to act on; with true,
// state().student must be set.
QWidget *StudentDetailsScreen::topBar(bool withActions)
{
    auto *bar = new QFrame;
    bar->setObjectName(QStringLiteral("studentDetailsTopBar"));
    StyleRole::set(bar, StyleRole::topBar);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    const QColor iconColor = ToneColors::of(Tone::grey).strong;
    // The shell has no back control of its own: a pushed page brings one.
    auto *back = new QToolButton;
    back->setObjectName(QStringLiteral("backButton"));
    back->setArrowType(AppStrings::of().isArabic() ? Qt::RightArrow : Qt::LeftArrow);
    back->setToolTip(pick(u"رجوع", u"Back"));
    back->setAutoRaise(true);
    const AppRouter *router = AppRouter::of(this);
    back->setVisible(router && router->canPop());
    // The router is looked up again on the click rather than captured, because the bar can be
    // built before the screen has its place under a router.
    connect(back, &QToolButton::clicked, this, [this] {
        if (AppRouter *router = AppRouter::of(this))
            router->pop();
    });
    row->addWidget(back);
    m_back = back;
    auto *title = new QLabel(withActions ? pick(u"تفاصيل الطالب", u"Student details") : QString());
    title->setObjectName(QStringLiteral("studentDetailsTitle"));
    StyleRole::set(title, StyleRole::topBarTitle);
    // The title takes the spare width, which pushes the actions to the far end and keeps the back
    // button at the start even when the text is empty.
    row->addWidget(title, 1);
    // Has to come before the student is dereferenced below: on the error page the optional may be
    // empty.
    if (!withActions)
        return bar;

    // A copy, which the click handlers capture in turn, so they do not depend on the state object
    // staying the same.
    const Student student = *state().student;
    QToolButton *invoice = barAction(QStringLiteral("smartInvoiceAction"),
        pick(u"الفاتورة الذكية", u"Smart invoice"), AppIcons::icon(AppIcon::money, iconColor));
    QToolButton *exportProfile = barAction(QStringLiteral("exportProfileAction"),
        pick(u"تصدير الملف", u"Export profile"), RosterStyle::icon(QStringLiteral("print"), iconColor));
    QToolButton *statement = barAction(QStringLiteral("accountStatementAction"),
        pick(u"كشف حساب", u"Account statement"), AppIcons::icon(AppIcon::inbox, iconColor));
    QToolButton *edit = barAction(QStringLiteral("editStudentAction"), pick(u"تعديل", u"Edit"),
        RosterStyle::icon(QStringLiteral("edit"), iconColor));
    for (QToolButton *action : { invoice, exportProfile, statement, edit })
        row->addWidget(action);
    // The invoice and the statement are the student's money: a role that may not open them is not
    // offered a button that only ends in a refusal.
    const QString role = m_services.center.role();
    invoice->setVisible(RoleAccess::mayOpen(role, QStringLiteral("/students/smart-invoice/") + student.id));
    statement->setVisible(
        RoleAccess::mayOpen(role, QStringLiteral("/students/account-statement/") + student.id));
    // Changing the student is for the roles whose card gives it.
    edit->setVisible(RoleAccess::holds(role, QStringLiteral("students.edit")));
    // The two routes use different keys: this one takes studentId and studentName, the statement
    // below takes id and name.
    connect(invoice, &QToolButton::clicked, this, [this, student] {
        openNamed(QStringLiteral("smartInvoice"), { { QStringLiteral("studentId"), student.id } },
            QVariantMap { { QStringLiteral("studentName"), student.name } });
    });
    connect(exportProfile, &QToolButton::clicked, this, [this] { m_bloc.add(ExportStudentProfile {}); });
    connect(statement, &QToolButton::clicked, this, [this, student] {
        openNamed(QStringLiteral("studentAccountStatement"), { { QStringLiteral("id"), student.id } },
            QVariantMap { { QStringLiteral("name"), student.name } });
    });
    connect(edit, &QToolButton::clicked, this, [this] { Async::start(_openEditForm()); });
    return bar;
}

// Pushes a route and ignores whatever it returns, which suits pages that change nothing here;
// _openEditForm() awaits its push because it needs the result. Without a router above the screen
// the call does nothing.
void StudentDetailsScreen::openNamed(
    const QString &name, const QHash<QString, QString> &parameters, const QVariant &extra)
{
    if (AppRouter *router = AppRouter::of(this))
        Async::start(router->pushNamed(name, parameters, extra));
}

// Passes the whole student to the addStudent route, so the form opens on the existing data, and
// waits until that page is popped.
QCoro::Task<> StudentDetailsScreen::_openEditForm()
{
    AppRouter *router = AppRouter::of(this);
    if (!router || !state().student)
        co_return;
    QPointer<StudentDetailsScreen> self(this);
    const QVariant result
        = co_await router->pushNamed(QStringLiteral("addStudent"), {}, QVariant::fromValue(*state().student));
    // A valid result is taken as a sign that something was saved and the student is loaded again.
    // Leaving the form without a result gives an invalid QVariant and keeps the page as it is.
    // `self` is tested first because the screen may have gone during the wait.
    if (self && result.isValid())
        reload();
}

QWidget *StudentDetailsScreen::_buildHeader(const Student &student)
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("studentHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    // The radius is scaled by ScreenUtil and rounded to whole pixels, since the avatar's size is
    // fixed from it.
    row->addWidget(new StudentAvatar(student.name, student.imageUrl, qRound(ScreenUtil::r(32))));
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    auto *name = new QLabel(student.name);
    name->setObjectName(QStringLiteral("headerName"));
    name->setFont(AppTypography::headlineSmallStyle().withWeight(700).font());
    auto *stage = new QLabel(student.stage);
    stage->setObjectName(QStringLiteral("headerStage"));
    StyleRole::set(stage, StyleRole::mutedText);
    // Each text keeps to the start of the page whatever its own script (an Arabic name in English).
    names->addWidget(name, 0, Qt::AlignLeading);
    names->addWidget(stage, 0, Qt::AlignLeading);
    row->addLayout(names, 1);
    auto *status = new TintedPill(QStringLiteral("studentStatus"));
    // Only the active status gets the green; all others share the theme's strong grey and differ
    // by their text.
    const bool isActive = student.status == StudentStatus::active;
    status->setContent(QStringLiteral("● ") + RosterStyle::statusText(student.status),
        isActive ? activeGreen : ToneColors::of(Tone::grey).strong);
    row->addWidget(status, 0, Qt::AlignTop);
    return header;
}

// Builds the five tabs from the current state and wires their requests to the clipboard, the
// router or m_bloc. Needs state().student to be set. It runs anew on each render, so it also
// restores the open tab and points m_billingCard and m_tabs at the new widgets.
QWidget *StudentDetailsScreen::tabs()
{
    auto *box = new QTabWidget;
    box->setObjectName(QStringLiteral("studentTabs"));
    box->tabBar()->setUsesScrollButtons(true);
    box->tabBar()->setExpanding(false);
    // The surrounding card draws the box: the pane keeps no frame of its own.
    box->setDocumentMode(true);
    const Student &student = *state().student;
    auto *info = new StudentInfoTab(student, state().attendanceRate, m_services.center.billingConfig());
    // Kept so that a change of the centre's settings can update this card alone, without a render.
    m_billingCard = info->billingCard();
    connect(info, &StudentInfoTab::phoneCopyRequested, this, [this](const QString &phone) {
        QApplication::clipboard()->setText(phone);
        SnackBar::show(this, pick(u"تم نسخ رقم الهاتف", u"Phone number copied"));
    });
    // `student` is a reference into the state, but capturing it by value copies the object, so a
    // click after a state change still has a whole student to pass on.
    connect(info, &StudentInfoTab::buySessionsRequested, this, [this, student] {
        if (AppRouter *router = AppRouter::of(this))
            Async::start(router->push(QStringLiteral("/payments/record"), QVariant::fromValue(student)));
    });
    box->addTab(info, pick(u"المعلومات", u"Information"));
    // The saving flag is fixed when the tab is built; a change to it shows because stateChanged
    // builds the tabs again.
    auto *subjectsTab = new StudentSubjectsTab(state().courses, state().isSavingSubjects);
    connect(subjectsTab, &StudentSubjectsTab::manageRequested, this,
        [this] { m_bloc.add(ManageStudentSubjects {}); });
    box->addTab(subjectsTab, pick(u"المواد", u"Subjects"));
    box->addTab(new StudentAttendanceTab(state().attendanceRecords), pick(u"الحضور", u"Attendance"));
    box->addTab(new StudentGradesTab, pick(u"الدرجات", u"Grades"));
    box->addTab(new StudentPaymentsTab(state().payments), pick(u"المدفوعات", u"Payments"));
    // Restored before currentChanged is connected. Adding the first tab already makes index 0
    // current, so an earlier connection would overwrite m_currentTab: with tab 3 open before a
    // reload, the page would come back on tab 0.
    box->setCurrentIndex(m_currentTab);
    m_tabs = box;
    connect(box, &QTabWidget::currentChanged, this, [this, box](int index) {
        // A replaced tab box may still emit while it is being taken down, so only the latest box
        // may write the index. The index is -1 when no tab is left, which must not be remembered.
        if (box == m_tabs && index >= 0)
            m_currentTab = index;
    });
    // The tabs sit inside a scrolling page, so the box needs a height of its own. The bar's hint
    // is added after the tabs exist because it depends on them: if ScreenUtil::h(500) gives 500
    // and the bar asks for 36, the box is 536 high.
    box->setFixedHeight(qRound(ScreenUtil::h(500)) + box->tabBar()->sizeHint().height());
    return box;
}

QWidget *StudentDetailsScreen::contentView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("studentDetailsContent"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Added outside the scroll area, so the bar stays in place while the content below it scrolls.
    column->addWidget(topBar(true));

    auto *inner = new QWidget;
    auto *content = new QVBoxLayout(inner);
    content->setContentsMargins(16, 16, 16, 24);
    content->setSpacing(16);
    content->addWidget(_buildHeader(*state().student));
    auto *tabsBox = new QFrame;
    tabsBox->setObjectName(QStringLiteral("studentTabsBox"));
    StyleRole::set(tabsBox, StyleRole::outlinedCard);
    auto *tabsLayout = new QVBoxLayout(tabsBox);
    // Inside the card's border, so its rounded corners stay whole.
    tabsLayout->setContentsMargins(1, 1, 1, 1);
    tabsLayout->addWidget(tabs());
    content->addWidget(tabsBox);
    // Takes up spare height, keeping the header and the tab card at the top of a tall window.
    content->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("studentDetailsPage"));
    scroll->setWidget(inner);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    column->addWidget(scroll, 1);
    return view;
}

// Places the icon, the message and the retry button midway down between two equal stretches, under
// a bar without actions. Retry adds a new load event, and the resulting state replaces this view.
QWidget *StudentDetailsScreen::errorView(const QString &text)
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("studentDetailsErrorView"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(topBar(false));
    column->addStretch(1);
    auto *icon = new QLabel;
    icon->setPixmap(
        AppIcons::pixmap(AppIcon::error, 64, ToneColors::of(Tone::red).strong, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto *message = new QLabel(text);
    message->setObjectName(QStringLiteral("studentDetailsErrorText"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    message->setContentsMargins(24, 0, 24, 0);
    column->addWidget(message);
    auto *retry = new AppButton(pick(u"إعادة المحاولة", u"Retry"));
    retry->setObjectName(QStringLiteral("retryButton"));
    retry->setIcon(AppIcons::icon(AppIcon::refresh, Qt::white));
    connect(retry, &AppButton::clicked, this, &StudentDetailsScreen::reload);
    column->addWidget(retry, 0, Qt::AlignCenter);
    column->addStretch(1);
    return view;
}

// Shown when loading has ended with neither an error nor a student. The label is the whole page,
// without a top bar.
QWidget *StudentDetailsScreen::notFoundView()
{
    auto *label = new QLabel(pick(u"الطالب غير موجود", u"Student not found"));
    label->setObjectName(QStringLiteral("studentNotFoundText"));
    label->setAlignment(Qt::AlignCenter);
    return label;
}
