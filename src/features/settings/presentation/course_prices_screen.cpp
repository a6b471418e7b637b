#include "features/settings/presentation/course_prices_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/error/app_exceptions.h"
#include "core/error/message_exception.h"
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
#include "platform/async.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/circular_spinner.h"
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

QString failureText(const std::exception_ptr &error)
{
    return QStringLiteral("خطأ: ") + errorText(error);
}

} // namespace

CoursePricesScreen::CoursePricesScreen(SettingsRepository &prices, SubjectsRepository &subjects,
                                       CenterProvider &center, std::optional<QString> preselectedSubject,
                                       bool autoOpenAddDialog, QWidget *parent)
    : QWidget(parent)
    , m_prices(prices)
    , m_subjects(subjects)
    , m_center(center)
    , m_preselectedSubject(std::move(preselectedSubject))
    , m_autoOpenAddDialog(autoOpenAddDialog)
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

    connect(refresh, &QToolButton::clicked, this, [this] { Async::start(loadData()); });
    connect(m_addButton, &AppButton::clicked, this, [this] { showPriceDialog(std::nullopt, std::nullopt); });
    // The role may be resolved after the screen opened: the write controls follow it.
    connect(&m_center, &CenterProvider::changed, this, [this] { render(m_state); });

    render(m_state);
    Async::start(loadData());
}

QString CoursePricesScreen::centerId() const
{
    const std::optional<QString> id = m_center.centerId();
    if (!id || id->isEmpty())
        throw MessageException(QStringLiteral("السنتر غير معرف"));
    return *id;
}

bool CoursePricesScreen::canChange() const
{
    return m_center.isManager();
}

QCoro::Task<> CoursePricesScreen::loadData()
{
    const int generation = ++m_loadGeneration;
    QPointer<CoursePricesScreen> self(this);
    CoursePricesState next = m_state;
    next.loading = true;
    next.error.reset();
    render(next);
    try {
        QList<CoursePrice> prices = co_await m_prices.getCoursePrices(centerId());
        if (!self)
            co_return;
        QList<Subject> subjects = co_await m_subjects.getSubjects();
        if (!self || generation != m_loadGeneration)
            co_return;
        next = CoursePricesState{std::move(prices), std::move(subjects), m_center.billingConfig(),
                                 false, std::nullopt};
    } catch (...) {
        if (!self || generation != m_loadGeneration)
            co_return;
        next = m_state;
        next.loading = false;
        next.error = errorText(std::current_exception());
        render(next);
        co_return;
    }
    render(next);

    if (!m_autoOpenAddDialog || !m_preselectedSubject || !canChange())
        co_return;
    co_await Async::delay(autoOpenDelayMs);
    if (self && !m_priceDialog)
        showPriceDialog(std::nullopt, m_preselectedSubject);
}

void CoursePricesScreen::render(const CoursePricesState &state)
{
    m_state = state;
    LayoutClearing::clearLater(m_body);

    QWidget *page = nullptr;
    if (state.loading) {
        page = new LoadingIndicator;
    } else if (state.error) {
        page = errorView(*state.error);
    } else if (state.prices.isEmpty()) {
        page = emptyState();
    } else {
        auto *list = new CoursePricesList(state.prices, canChange(), m_expandedSubjects);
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
    m_body->setCurrentWidget(page);
    m_addButton->setVisible(canChange());
    m_addButton->raise();
    placeAddButton();
}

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
    connect(retry, &AppButton::clicked, this, [this] { Async::start(loadData()); });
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

void CoursePricesScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeAddButton();
}

void CoursePricesScreen::placeAddButton()
{
    const QSize size = m_addButton->sizeHint();
    const int margin = 24;
    // The end of the line: the left edge when the screen reads right to left.
    const int x = layoutDirection() == Qt::RightToLeft ? margin : width() - size.width() - margin;
    m_addButton->setGeometry(x, height() - size.height() - margin, size.width(), size.height());
}

void CoursePricesScreen::showPriceDialog(std::optional<CoursePrice> editing, std::optional<QString> preselectedSubject)
{
    if (!canChange())
        return;
    CoursePriceDialogSetup setup;
    setup.editing = std::move(editing);
    setup.subject = std::move(preselectedSubject);
    for (const Subject &subject : m_state.subjects)
        setup.subjectNames.append(subject.name);
    setup.gradeNames = m_center.availableGrades();
    setup.billing = m_state.billing;

    auto *dialog = new CoursePriceDialog(std::move(setup), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_priceDialog = dialog;
    QPointer<CoursePriceDialog> guarded(dialog);
    connect(dialog, &CoursePriceDialog::saveRequested, this,
            [this, guarded](const CoursePriceValues &values) { Async::start(savePrice(guarded, values)); });
    connect(dialog, &CoursePriceDialog::impactRequested, this,
            [this, guarded](const PriceImpactQuestion &question) { Async::start(analyseImpact(guarded, question)); });
    dialog->open();
}

QCoro::Task<> CoursePricesScreen::savePrice(QPointer<CoursePriceDialog> dialog, CoursePriceValues values)
{
    if (!dialog || dialog->isSaving())
        co_return;
    QPointer<CoursePricesScreen> self(this);
    dialog->setSaving(true);
    try {
        co_await m_prices.upsertCoursePrice(centerId(), values.subjectName, values.sessionPrice,
                                                                 values.gradeLevel, values.monthlyPrice,
                                                                 values.sessionsPerMonth);
    } catch (...) {
        if (self && dialog) {
            dialog->setSaving(false);
            SnackBar::show(this, failureText(std::current_exception()));
        }
        co_return;
    }
    if (!self || !dialog)
        co_return;
    dialog->close();
    Async::start(loadData());
    SnackBar::show(this, QStringLiteral("تم حفظ السعر بنجاح ✅"));
}

QCoro::Task<> CoursePricesScreen::analyseImpact(QPointer<CoursePriceDialog> dialog, PriceImpactQuestion question)
{
    QPointer<CoursePricesScreen> self(this);
    QPointer<QDialog> progress(progressDialog(dialog));
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->open();
    QJsonObject result;
    try {
        result = co_await m_prices.simulatePriceImpact(centerId(), question.subjectName,
                                                                           question.gradeLevel,
                                                                           question.newMonthlyPrice);
    } catch (...) {
        if (progress)
            progress->close();
        if (self && dialog)
            SnackBar::show(this, failureText(std::current_exception()));
        co_return;
    }
    if (progress)
        progress->close();
    if (!self || !dialog)
        co_return;
    auto *answer = new PriceImpactDialog(result, dialog);
    answer->setAttribute(Qt::WA_DeleteOnClose);
    answer->open();
}

void CoursePricesScreen::confirmDeletePrice(const CoursePrice &price)
{
    if (!canChange())
        return;
    auto *dialog = new PriceRemovalDialog(price, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<PriceRemovalDialog> guarded(dialog);
    const QString priceId = price.id;
    connect(dialog, &PriceRemovalDialog::confirmed, this, [this, guarded, priceId] {
        Async::start([](QPointer<CoursePricesScreen> self, QPointer<PriceRemovalDialog> dialog,
                        QString id) -> QCoro::Task<> {
            dialog->setBusy(true);
            try {
                co_await self->m_prices.deleteCoursePrice(id);
            } catch (...) {
                if (self && dialog) {
                    dialog->setBusy(false);
                    SnackBar::show(self, failureText(std::current_exception()));
                }
                co_return;
            }
            if (!self || !dialog)
                co_return;
            dialog->close();
            Async::start(self->loadData());
            SnackBar::show(self, QStringLiteral("تم الحذف"));
        }(this, guarded, priceId));
    });
    dialog->open();
}
