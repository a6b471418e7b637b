/*
 * Shows the centre's prices and carries each user action to the bloc as an event. State changes
 * come back through onStateChanged(), which rebuilds the page only when what it draws has changed
 * and otherwise just updates the open dialogs. The price and removal dialogs open without
 * blocking; the screen keeps a pointer to each and closes it when the bloc reports success. Write
 * controls depend on canChange(), which is asked again on each render.
 */
#include "features/settings/presentation/course_prices_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/providers/center_provider.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"
#include "features/settings/data/settings_repository.h"
#include "features/settings/presentation/course_price_dialog.h"
#include "features/settings/presentation/course_prices_list.h"
#include "features/settings/presentation/price_impact_dialog.h"
#include "features/settings/presentation/price_removal_dialog.h"
#include "features/subjects/data/subjects_repository.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/circular_spinner.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/layout_clearing.h"
#include "shared/widgets/loading_indicator.h"
#include "shared/widgets/snack_bar.h"

namespace {

QLabel *centredLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

QLabel *iconLabel(AppIcon icon, const QColor &color, int size, QWidget *context)
{
    auto *label = new QLabel;
    label->setPixmap(AppIcons::pixmap(icon, size, color, context->devicePixelRatioF()));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A centred progress circle that only its owner closes.
QDialog *progressDialog(QWidget *parent)
{
    auto *dialog = new QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint);
    dialog->setObjectName(QStringLiteral("impactProgressDialog"));
    dialog->setModal(true);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(28, 28, 28, 28);
    column->addWidget(new CircularSpinner, 0, Qt::AlignCenter);
    return dialog;
}

} // namespace

// The bloc's loader captures `subjects` by reference and the screen keeps a reference to `center`,
// so both must outlive the screen.
CoursePricesScreen::CoursePricesScreen(SettingsRepository &prices, SubjectsRepository &subjects,
    CenterProvider &center, std::optional<QString> preselectedSubject, bool autoOpenAddDialog,
    QWidget *parent)
    : QWidget(parent)
    , m_center(center)
    , m_preselectedSubject(preselectedSubject)
    , m_autoOpenAddDialog(autoOpenAddDialog)
    , m_bloc(
          prices, center, [&subjects] { return subjects.getSubjects(); }, std::move(preselectedSubject),
          autoOpenAddDialog)
    , m_body(new QStackedLayout)
    , m_addButton(new AppButton(QStringLiteral("إضافة سعر"), AppButtonType::success))
{
    setObjectName(QStringLiteral("coursePricesScreen"));

    auto *title = new QLabel(QStringLiteral("💰 جدول الأسعار"));
    title->setObjectName(QStringLiteral("coursePricesTitle"));
    StyleRole::set(title, StyleRole::dialogTitle);
    auto *refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setToolTip(QStringLiteral("تحديث"));
    // The button shows only an icon, so a screen reader needs this name.
    refresh->setAccessibleName(AppStrings::of().pick(u"تحديث", u"Refresh"));
    refresh->setIcon(AppIcons::icon(AppIcon::refresh, ToneColors::of(Tone::grey).strong));
    refresh->setIconSize(QSize(22, 22));
    refresh->setAutoRaise(true);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(16, 12, 16, 4);
    bar->addWidget(title, 1);
    bar->addWidget(refresh);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(bar);
    column->addLayout(m_body, 1);

    // Floats over the list at the end of the bottom edge.
    m_addButton->setParent(this);
    m_addButton->setObjectName(QStringLiteral("addPriceButton"));
    m_addButton->setIcon(AppIcons::icon(AppIcon::add, Qt::white));

    // Sends the same event as the opening load and the retry button, so all three take one path.
    connect(refresh, &QToolButton::clicked, this, [this] { m_bloc.add(LoadCoursePrices {}); });
    connect(m_addButton, &AppButton::clicked, this, [this] { showPriceDialog(std::nullopt, std::nullopt); });
    // The role may be resolved after the screen opened: the write controls follow it.
    connect(&m_center, &CenterProvider::changed, this, &CoursePricesScreen::render);
    connect(&m_bloc, &StateHolderBase::stateChanged, this, &CoursePricesScreen::onStateChanged);
    connect(&m_bloc, &CoursePricesBloc::notice, this,
        [this](CoursePricesNotice, const QString &message) { SnackBar::show(this, message); });
    // Only a successful save closes the dialog, so a failed one leaves the typed entries in place.
    connect(&m_bloc, &CoursePricesBloc::priceSaved, this, [this] {
        if (m_priceDialog)
            m_priceDialog->close();
    });
    connect(&m_bloc, &CoursePricesBloc::priceDeleted, this, [this] {
        if (m_removalDialog)
            m_removalDialog->close();
    });
    connect(&m_bloc, &CoursePricesBloc::impactReady, this, &CoursePricesScreen::showImpact);
    // Ignored while a price dialog is open, so a second one does not cover entries the user is
    // still typing.
    connect(&m_bloc, &CoursePricesBloc::addDialogWanted, this, [this](const QString &subject) {
        if (!m_priceDialog)
            showPriceDialog(std::nullopt, subject);
    });

    // The first render gives the screen a page and records what was drawn, which onStateChanged()
    // compares with. The load comes last, when the connections are in place to hear its results.
    render();
    m_bloc.add(LoadCoursePrices {});
}

bool CoursePricesScreen::canChange() const
{
    return m_bloc.canChange();
}

// A rebuild makes a new scroll area and loses the scroll position, so it happens only when the
// loading flag, the error or the prices differ from those last drawn. Changes to saving, deleting
// or simulating alone reach only showBusy().
void CoursePricesScreen::onStateChanged()
{
    const CoursePricesState &now = state();
    if (now.loading != m_drawnLoading || now.error != m_drawnError || now.prices != m_drawnPrices)
        render();
    showBusy();
}

// Brings the open dialogs in line with the state. It can run any number of times for the same
// state, because each step sets a value or first checks what is already open.
void CoursePricesScreen::showBusy()
{
    if (m_priceDialog)
        m_priceDialog->setSaving(state().saving);
    if (m_removalDialog)
        m_removalDialog->setBusy(state().deleting);
    // The check on m_progress keeps repeated state changes during one analysis from opening a
    // second circle. It needs the price dialog as its parent, so without one none is shown.
    if (state().simulating && !m_progress && m_priceDialog) {
        m_progress = progressDialog(m_priceDialog);
        m_progress->setAttribute(Qt::WA_DeleteOnClose);
        m_progress->open();
    } else if (!state().simulating && m_progress) {
        m_progress->close();
    }
}

// Replaces the page instead of updating it. Which cards are open survives in m_expandedSubjects,
// and the drawn values are recorded first so that the next state is compared with what is now on
// screen.
void CoursePricesScreen::render()
{
    const CoursePricesState &state = this->state();
    m_drawnLoading = state.loading;
    m_drawnError = state.error;
    m_drawnPrices = state.prices;
    LayoutClearing::clearLater(m_body);

    QWidget *page = nullptr;
    // The order matters: loading hides an earlier error or list, and an error comes before the
    // empty state, so a failed load is not presented as a centre without prices.
    if (state.loading) {
        page = new LoadingIndicator;
    } else if (state.error) {
        page = errorView(*state.error);
    } else if (state.prices.isEmpty()) {
        page = emptyState();
    } else {
        auto *list = new CoursePricesList(state.prices, canChange(), m_expandedSubjects);
        // Each toggle is remembered by subject name, so the next list built here opens the same
        // cards again.
        connect(list, &CoursePricesList::expandedChanged, this, [this](const QString &subject, bool open) {
            if (open)
                m_expandedSubjects.insert(subject);
            else
                m_expandedSubjects.remove(subject);
        });
        connect(list, &CoursePricesList::editRequested, this,
            [this](const CoursePrice &price) { showPriceDialog(price, std::nullopt); });
        connect(list, &CoursePricesList::deleteRequested, this, &CoursePricesScreen::confirmDeletePrice);
        auto *scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("pricesScroll"));
        scroll->setWidget(list);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        page = scroll;
    }
    m_body->addWidget(page);
    // Adding a page to a stacked layout that already has a current one does not switch to it, so
    // it is selected explicitly.
    m_body->setCurrentWidget(page);
    // Asked again on each render, because a change in the centre can grant or withdraw the right
    // to edit.
    m_addButton->setVisible(canChange());
    // The new page is a later sibling and would lie above the button, so the button is raised
    // again after each rebuild.
    m_addButton->raise();
    placeAddButton();
}

// Replaces the list completely; the retry button starts a new load, and the state that follows
// draws the next page.
QWidget *CoursePricesScreen::errorView(const QString &text)
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("pricesErrorView"));
    auto *column = new QVBoxLayout(view);
    column->addStretch(1);
    column->addWidget(iconLabel(AppIcon::error, ToneColors::of(Tone::red).strong, 64, this));
    QLabel *message = centredLabel(text);
    message->setObjectName(QStringLiteral("pricesErrorText"));
    column->addWidget(message);
    auto *retry = new AppButton(QStringLiteral("إعادة المحاولة"));
    retry->setObjectName(QStringLiteral("retryButton"));
    connect(retry, &AppButton::clicked, this, [this] { m_bloc.add(LoadCoursePrices {}); });
    column->addWidget(retry, 0, Qt::AlignCenter);
    column->addStretch(1);
    return view;
}

QWidget *CoursePricesScreen::emptyState()
{
    const ToneColors grey = ToneColors::of(Tone::grey);
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("pricesEmptyState"));
    auto *column = new QVBoxLayout(view);
    column->setSpacing(10);
    column->addStretch(1);
    column->addWidget(iconLabel(AppIcon::priceTag, grey.strong, 80, this));
    QLabel *title = centredLabel(QStringLiteral("لا توجد أسعار بعد"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px;"));
    column->addWidget(title);
    QLabel *hint = centredLabel(QStringLiteral("أضف أسعار المواد لتسهيل عملية الدفع"));
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(grey.strong.name()));
    column->addWidget(hint);
    // Users who may not change prices see the message without a button that would do nothing for
    // them.
    if (canChange()) {
        auto *first = new AppButton(QStringLiteral("إضافة أول سعر"));
        first->setObjectName(QStringLiteral("addFirstPriceButton"));
        first->setIcon(AppIcons::icon(AppIcon::add, Qt::white));
        connect(first, &AppButton::clicked, this, [this] { showPriceDialog(std::nullopt, std::nullopt); });
        column->addWidget(first, 0, Qt::AlignCenter);
    }
    column->addStretch(1);
    return view;
}

// The floating button belongs to no layout, so nothing else moves it when the window changes size.
void CoursePricesScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeAddButton();
}

// Keeps the button 24 pixels from the bottom and from the side where a line ends. In an 800 by 600
// screen, a button of 140 by 40 sits at x 636, y 536 when reading left to right, and at x 24 when
// reading right to left.
void CoursePricesScreen::placeAddButton()
{
    const QSize size = m_addButton->sizeHint();
    const int margin = 24;
    // The end of the line: the left edge when the screen reads right to left.
    const int x = layoutDirection() == Qt::RightToLeft ? margin : width() - size.width() - margin;
    m_addButton->setGeometry(x, height() - size.height() - margin, size.width(), size.height());
}

// Both arguments empty means a new price with no subject chosen. When `editing` is set, the dialog
// takes the subject from it and ignores `preselectedSubject`.
void CoursePricesScreen::showPriceDialog(
    std::optional<CoursePrice> editing, std::optional<QString> preselectedSubject)
{
    // Checked here as well as on the buttons, because the bloc can also ask for this dialog
    // through addDialogWanted.
    if (!canChange())
        return;
    CoursePriceDialogSetup setup;
    setup.editing = std::move(editing);
    setup.subject = std::move(preselectedSubject);
    // Subjects, grades and billing are copied as they stand now; a later change of state does not
    // reach a dialog that is already open.
    for (const Subject &subject : state().subjects)
        setup.subjectNames.append(subject.name);
    setup.gradeNames = m_center.availableGrades();
    setup.billing = state().billing;

    auto *dialog = new CoursePriceDialog(std::move(setup), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Kept so that showBusy(), priceSaved and showImpact() can reach the open dialog.
    m_priceDialog = dialog;
    connect(dialog, &CoursePriceDialog::saveRequested, this,
        [this](const CoursePriceValues &values) { m_bloc.add(SaveCoursePrice { values }); });
    connect(dialog, &CoursePriceDialog::impactRequested, this,
        [this](const PriceImpactQuestion &question) { m_bloc.add(SimulatePriceImpact { question }); });
    // open() returns at once instead of waiting for an answer as exec() would; the outcome arrives
    // later through the connections above and the bloc's signals.
    dialog->open();
}

void CoursePricesScreen::showImpact(const PriceImpact &impact)
{
    // The answer shows over the price dialog it was asked from, while that is open.
    if (!m_priceDialog)
        return;
    auto *answer = new PriceImpactDialog(impact, m_priceDialog);
    answer->setAttribute(Qt::WA_DeleteOnClose);
    answer->open();
}

// The dialog only asks. Its confirmation sends the delete event, and the dialog stays until the
// bloc reports priceDeleted or the user closes it.
void CoursePricesScreen::confirmDeletePrice(const CoursePrice &price)
{
    if (!canChange())
        return;
    auto *dialog = new PriceRemovalDialog(price, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_removalDialog = dialog;
    // Copied because `price` is a reference that may not last until the user confirms: a rebuild
    // can replace the list it came from while the dialog is open.
    const QString priceId = price.id;
    connect(dialog, &PriceRemovalDialog::confirmed, this,
        [this, priceId] { m_bloc.add(DeleteCoursePrice { priceId }); });
    dialog->open();
}
