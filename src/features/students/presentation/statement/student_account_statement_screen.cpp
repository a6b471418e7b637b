/*
 * Loads one student's statement through the bloc and shows a spinner, an error with a retry
 * button, or the statement itself. Each state change runs onStateChanged(), which has render()
 * replace the whole page, so no page is updated in place. The first successful load also starts a
 * fade-in, driven frame by frame by a timer and not repeated on later renders. Scrolling the
 * content feeds back into the header's height, and the header's buttons lead to the router or to
 * the PDF export.
 */
#include "features/students/presentation/statement/student_account_statement_screen.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/error/app_exceptions.h"
#include "core/error/user_facing_error.h"
#include "core/l10n/app_strings.h"
#include "core/routing/app_router.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_typography.h"
#include "core/theme/theme_manager.h"
#include "core/theme/tone_colors.h"
#include "features/students/presentation/statement/statement_header.h"
#include "features/students/presentation/statement/statement_sections.h"
#include "platform/clock.h"
#include "platform/share_service.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/layout_clearing.h"
#include "shared/widgets/loading_indicator.h"
#include "shared/widgets/snack_bar.h"

namespace {

// The pause between two fade steps, about 60 steps a second.
constexpr qint64 fadeFrameMs = 16;

QString pick(QStringView arabic, QStringView english)
{
    return AppStrings::of().pick(arabic, english);
}

// Two parabolas that meet at 0.5: slow at both ends, fastest in the middle. For t = 0.25 the
// result is 0.125, and for t = 0.75 it is 1 - 0.5 * 0.5 / 2 = 0.875.
double easeInOut(double t)
{
    return t < 0.5 ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) / 2;
}

} // namespace

// The bloc and the header are built from the members, because the parameters have already been
// moved from. This depends on m_studentId and m_studentName being declared before them.
StudentAccountStatementScreen::StudentAccountStatementScreen(
    PaymentRepository &payments, QString studentId, QString studentName, QWidget *parent)
    : QWidget(parent)
    , m_studentId(std::move(studentId))
    , m_studentName(std::move(studentName))
    , m_bloc(payments, m_studentId)
    , m_header(new StatementHeader(m_studentName))
    , m_body(new QStackedLayout)
    , m_fadeTimer(new ClockTimer(this))
{
    setObjectName(QStringLiteral("studentAccountStatementScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addLayout(m_body, 1);

    connect(m_header->backButton(), &QToolButton::clicked, this, [this] {
        // The router is looked up at the click, not here, since the screen may not have been
        // placed under one yet.
        if (AppRouter *router = AppRouter::of(this))
            router->pop();
    });
    connect(
        m_header->exportButton(), &QToolButton::clicked, this, &StudentAccountStatementScreen::_exportPDF);
    connect(m_header->shareButton(), &QToolButton::clicked, this, &StudentAccountStatementScreen::_share);
    connect(m_fadeTimer, &ClockTimer::timeout, this, &StudentAccountStatementScreen::onFadeFrame);
    connect(
        &ThemeManager::instance(), &ThemeManager::themeChanged, this, &StudentAccountStatementScreen::render);
    connect(&m_bloc, &StateHolderBase::stateChanged, this, &StudentAccountStatementScreen::onStateChanged);

    // The signals are connected and a first page is in place before the load is requested, so no
    // state change is missed.
    render();
    m_bloc.add(LoadAccountStatement {});
}

// Whether there is a page to go back to depends on where the screen sits, so it is worked out each
// time the screen is shown.
void StudentAccountStatementScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const AppRouter *router = AppRouter::of(this);
    m_header->backButton()->setVisible(router && router->canPop());
}

double StudentAccountStatementScreen::contentOpacity() const
{
    // Until a load has succeeded this is 0, whatever page is up. Afterwards a missing effect means
    // that the content is drawn fully opaque.
    if (!m_hasFaded)
        return 0;
    return m_fade ? m_fade->opacity() : 1;
}

void StudentAccountStatementScreen::reload()
{
    m_bloc.add(LoadAccountStatement {});
}

void StudentAccountStatementScreen::onStateChanged()
{
    // The page has to be rendered first: contentView() creates the opacity effect only while
    // m_hasFaded is false, and startFade() sets that flag.
    render();
    if (!state().isLoading && !state().error && !m_hasFaded)
        startFade();
}

void StudentAccountStatementScreen::render()
{
    m_header->retranslate();
    LayoutClearing::clearLater(m_body);
    QWidget *page = nullptr;
    if (state().isLoading) {
        page = new LoadingIndicator;
        page->setObjectName(QStringLiteral("statementLoading"));
    } else if (state().error) {
        page = errorView(*state().error);
    } else {
        page = contentView();
    }
    m_body->addWidget(page);
    m_body->setCurrentWidget(page);
    // Nothing is exported but a statement that was read.
    m_header->exportButton()->setEnabled(state().canExport());
    m_header->shareButton()->setEnabled(state().canExport());
    // The new page starts at its top, so a header that was folded by the old page is opened again.
    m_header->setScrolled(0);
}

QWidget *StudentAccountStatementScreen::contentView()
{
    const AccountStatement statement = state().statement.value_or(AccountStatement {});
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("statementContent"));
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(20, 20, 20, 0);
    column->setSpacing(24);
    column->addWidget(StatementSections::summary(statement));
    column->addWidget(StatementSections::enrolledSubjects(statement));
    column->addWidget(StatementSections::paymentHistory(statement));
    column->addSpacing(100 - column->spacing());
    column->addStretch(1);
    m_content = inner;
    // Only content built before the first fade starts transparent. Content rebuilt later, for
    // example on a theme change, gets no effect and appears at once. The widget owns the effect,
    // so m_fade turns null when either is deleted.
    if (!m_hasFaded) {
        m_fade = new QGraphicsOpacityEffect(inner);
        m_fade->setOpacity(0);
        inner->setGraphicsEffect(m_fade);
    }

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("statementPage"));
    scroll->setWidget(inner);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A bar that is always there keeps the viewport's width constant while the header's changing
    // height alters the scroll range.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, m_header, &StatementHeader::setScrolled);
    return scroll;
}

QWidget *StudentAccountStatementScreen::errorView(const QString &text)
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("statementErrorView"));
    auto *column = new QVBoxLayout(view);
    column->addStretch(1);
    auto *icon = new QLabel;
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(
        AppIcons::pixmap(AppIcon::error, 64, ToneColors::of(Tone::red).strong, devicePixelRatioF()));
    column->addWidget(icon);
    auto *title = new QLabel(pick(u"حدث خطأ", u"An error occurred"));
    title->setObjectName(QStringLiteral("statementErrorTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(AppTypography::titleLargeStyle().withWeight(700).font());
    column->addWidget(title);
    auto *message = new QLabel(text);
    message->setObjectName(QStringLiteral("statementErrorText"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    message->setContentsMargins(24, 0, 24, 0);
    QPalette red = message->palette();
    red.setColor(QPalette::WindowText, ToneColors::of(Tone::red).strong);
    message->setPalette(red);
    column->addWidget(message);
    auto *retry = new AppButton(pick(u"إعادة المحاولة", u"Retry"));
    retry->setObjectName(QStringLiteral("retryButton"));
    retry->setIcon(AppIcons::icon(AppIcon::refresh, Qt::white));
    connect(retry, &AppButton::clicked, this, &StudentAccountStatementScreen::reload);
    column->addWidget(retry, 0, Qt::AlignCenter);
    column->addStretch(1);
    return view;
}

void StudentAccountStatementScreen::startFade()
{
    // Set before the first frame, so a further state change during the fade does not start it
    // again.
    m_hasFaded = true;
    m_fadeStartMs = Clock::instance().now().toMSecsSinceEpoch();
    m_fadeTimer->start(fadeFrameMs, false);
}

void StudentAccountStatementScreen::onFadeFrame()
{
    // Progress comes from the clock and not from a count of frames, so late frames do not stretch
    // the fade. After 200 of the 800 ms, t is 0.25 and the opacity 0.125.
    const qint64 elapsed = Clock::instance().now().toMSecsSinceEpoch() - m_fadeStartMs;
    const double t = std::clamp(double(elapsed) / fadeMs, 0.0, 1.0);
    // Ends when the time is up or when the fading page has been replaced. Removing the effect also
    // deletes it, and the content is then painted directly.
    if (t >= 1.0 || !m_fade) {
        if (m_content && m_fade)
            m_content->setGraphicsEffect(nullptr);
        m_fade = nullptr;
        return;
    }
    m_fade->setOpacity(easeInOut(t));
    // Each frame schedules the next, and the last wait is cut short: at 790 ms it is 10 ms, not
    // 16.
    m_fadeTimer->start(std::min(fadeFrameMs, fadeMs - elapsed), false);
}

void StudentAccountStatementScreen::_exportPDF()
{
    // Checks the state again, although render() already disables the buttons, so that no caller
    // gets past the rule.
    if (!state().canExport())
        return;
    // An exception from building or sharing the PDF stops here and becomes a message, so it does
    // not escape into Qt's event loop. The error text is fetched inside the handler, while the
    // exception is still current.
    try {
        ShareService::instance().sharePdf(
            m_bloc.statementPdf(m_studentName), QStringLiteral("statement_"), m_studentId);
    } catch (...) {
        SnackBar::show(this, pick(u"فشل التصدير: ", u"Export failed: ") + UserFacingError::current(),
            SnackBarKind::failure);
    }
}

void StudentAccountStatementScreen::_share()
{
    _exportPDF();
}
