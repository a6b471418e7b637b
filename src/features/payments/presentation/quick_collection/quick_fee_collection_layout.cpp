/*
 * Builds the desk's widgets once and redraws them from the bloc's state. Data runs in a ring: a
 * tap or a typed letter becomes an event added to m_bloc, and the state that comes back is copied
 * into the widgets by render. The build functions keep pointers to the widgets that change later,
 * and render uses these without checking them, so buildUi has to run before the first render. One
 * of three pages is on show at a time: loading, error or the desk itself. Whether the options are
 * open is the one thing kept in a widget and not in the state.
 */
#include "features/payments/presentation/quick_collection/quick_fee_collection_screen.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "core/theme/tone_colors.h"
#include "core/utils/wire_formats.h"
#include "features/payments/bloc/quick_fee_rules.h"
#include "features/payments/presentation/quick_collection/awaiting_payments_panel.h"
#include "features/payments/presentation/quick_collection/quick_action_card.h"
#include "features/payments/presentation/quick_collection/quick_desk_style.h"
#include "features/payments/presentation/quick_collection/quick_student_box.h"
#include "features/payments/presentation/quick_collection/quick_student_picker_dialog.h"
#include "features/payments/presentation/quick_collection/today_log_panel.h"
#include "platform/clock.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/back_button.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/loading_indicator.h"

using QuickDeskStyle::iconLabel;
using QuickDeskStyle::pillStyle;

namespace {

// The total, the chips and the cards all take their text from here, so an amount reads the same in
// each of them.
QString money(double amount)
{
    return WireFormats::realText(amount) + QuickFeeCollectionScreen::currency;
}

} // namespace

// Called once by the constructor, before it listens to the bloc. The loading page goes in first
// because a stacked layout shows the first page it is given, so the desk opens on the indicator
// until render picks a page. The error page is not built here; render adds it when there is an
// error to show.
void QuickFeeCollectionScreen::buildUi()
{
    m_body = new QStackedLayout(this);
    m_loadingPage = new LoadingIndicator;
    m_loadingPage->setObjectName(QStringLiteral("quickDeskLoading"));
    m_body->addWidget(m_loadingPage);

    m_readyPage = new QWidget;
    m_readyPage->setObjectName(QStringLiteral("quickDeskPage"));
    auto *page = new QVBoxLayout(m_readyPage);
    page->setContentsMargins(16, 12, 16, 16);
    page->setSpacing(14);
    page->addWidget(buildHeader());

    auto *mainColumn = new QWidget;
    auto *sections = new QVBoxLayout(mainColumn);
    sections->setContentsMargins(0, 0, 4, 0);
    sections->setSpacing(14);
    m_awaitingPanel = new AwaitingPaymentsPanel;
    connect(
        m_awaitingPanel, &AwaitingPaymentsPanel::sendRequested, this, &QuickFeeCollectionScreen::confirmSend);
    connect(
        m_awaitingPanel, &AwaitingPaymentsPanel::dropRequested, this, &QuickFeeCollectionScreen::confirmDrop);
    sections->addWidget(m_awaitingPanel);
    sections->addWidget(_buildCoursePriceSelector());
    sections->addWidget(_buildStudentSelector());
    sections->addWidget(_buildQuickActionCards());
    sections->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("quickDeskScroll"));
    // The column takes the width of the view, and the sideways bar is off, so content that cannot
    // shrink to that width would be cut off with no way to reach it. That is why long labels in
    // the sections wrap and the price chips can flow onto a second line.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(mainColumn);

    m_logPanel = new TodayLogPanel;
    connect(m_logPanel, &TodayLogPanel::undoRequested, this, &QuickFeeCollectionScreen::confirmUndo);
    auto *columns = new QHBoxLayout;
    columns->setSpacing(16);
    // The scrolling column has the stretch, so it gets the width the log panel leaves; the panel's
    // own width is set in resizeEvent.
    columns->addWidget(scroll, 1);
    columns->addWidget(m_logPanel);
    page->addLayout(columns, 1);
    m_body->addWidget(m_readyPage);

    // Style sheets hold colours as fixed text, so a theme change runs the whole of render again to
    // look up the tones and write them anew.
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &QuickFeeCollectionScreen::render);
}

QWidget *QuickFeeCollectionScreen::buildHeader()
{
    const ToneColors blue = ToneColors::of(Tone::blue);
    auto *header = new QFrame;
    header->setObjectName(QStringLiteral("quickDeskHeader"));
    StyleRole::set(header, StyleRole::card);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(14, 12, 16, 12);
    row->setSpacing(12);

    m_backButton = new BackButton(this, ToneColors::of(Tone::grey).strong, QString());
    m_backButton->setIconSize(QSize(22, 22));
    // Hidden until showEvent has asked the router whether there is a page to go back to.
    m_backButton->hide();
    row->addWidget(m_backButton);

    QLabel *bolt = iconLabel(AppIcon::bolt, blue.strong, 28, this);
    bolt->setFixedSize(48, 48);
    bolt->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;").arg(blue.tint.name()));
    row->addWidget(bolt);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("تحصيل الرسوم السريع"));
    title->setObjectName(QStringLiteral("quickDeskTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    auto *subtitle
        = new QLabel(QStringLiteral("التسجيل الفوري لاشتراكات الأشهر أو الحصص اليومية بضغطة زر وبدون قيود"));
    subtitle->setWordWrap(true);
    StyleRole::set(subtitle, StyleRole::mutedText);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    row->addLayout(titles, 1);

    auto *totalPill = new QFrame;
    // render uses this name in the pill's style sheet, so that the background and border fall on
    // the frame and not on the icon and label inside it. It reaches the frame as the parent of
    // m_totalLabel, so the label must stay a direct child of this frame.
    totalPill->setObjectName(QStringLiteral("todayTotalPill"));
    auto *pillRow = new QHBoxLayout(totalPill);
    pillRow->setContentsMargins(12, 6, 12, 6);
    pillRow->setSpacing(8);
    m_totalLabel = new QLabel;
    m_totalLabel->setObjectName(QStringLiteral("todayTotal"));
    pillRow->addWidget(iconLabel(AppIcon::money, ToneColors::of(Tone::green).strong, 20, this));
    pillRow->addWidget(m_totalLabel);
    row->addWidget(totalPill, 0, Qt::AlignVCenter);

    auto *refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setToolTip(QStringLiteral("تحديث البيانات"));
    refresh->setAccessibleName(refresh->toolTip());
    refresh->setAutoRaise(true);
    refresh->setIconSize(QSize(22, 22));
    refresh->setIcon(AppIcons::icon(AppIcon::refresh, ToneColors::of(Tone::grey).strong));
    // The constructor sends the same event with readsAgain left at its default; here and on the
    // error page's retry button it is set.
    connect(
        refresh, &QToolButton::clicked, this, [this] { m_bloc.add(LoadQuickDesk { .readsAgain = true }); });
    row->addWidget(refresh);
    return header;
}

QWidget *QuickFeeCollectionScreen::_buildCoursePriceSelector()
{
    QWidget *card = nullptr;
    // The heading is passed empty, so section adds no title of its own: this card needs one that
    // shares its row with the badge.
    QVBoxLayout *column = QuickDeskStyle::section(card, QStringLiteral("priceSection"), QString());
    auto *headingRow = new QHBoxLayout;
    auto *heading = new QLabel(QStringLiteral("1. تحديد المادة / المجموعة المستهدفة"));
    heading->setWordWrap(true);
    heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    headingRow->addWidget(heading, 1);
    m_activeBadge = new QLabel(QStringLiteral("تسعير نشط"));
    m_activeBadge->setObjectName(QStringLiteral("activePricingBadge"));
    headingRow->addWidget(m_activeBadge);
    column->addLayout(headingRow);

    m_priceSelector = new QComboBox;
    m_priceSelector->setObjectName(QStringLiteral("priceSelector"));
    m_priceSelector->setPlaceholderText(QStringLiteral("اختر المادة لتطبيق التسعير التلقائي..."));
    m_priceSelector->setAccessibleName(QStringLiteral("تحديد المادة / المجموعة المستهدفة"));
    m_priceSelector->setMinimumHeight(44);
    // activated comes from the user's choice and not from setCurrentIndex, so the selection made
    // in render does not come back as an event. The index sent is a row of the list, which matches
    // a place in state().coursePrices because render adds the items in that order; sorting or
    // filtering the box would break this.
    connect(m_priceSelector, &QComboBox::activated, this,
        [this](int index) { m_bloc.add(ChooseQuickPrice { index }); });
    column->addWidget(m_priceSelector);

    // The two chips share a line where there is room and take one each where there is not.
    m_priceChips = new QWidget;
    auto *chips = new FlowLayout(18, 8, m_priceChips);
    chips->setContentsMargins(0, 0, 0, 0);
    m_monthlyChip = new QLabel;
    m_monthlyChip->setObjectName(QStringLiteral("monthlyPriceChip"));
    m_sessionChip = new QLabel;
    m_sessionChip->setObjectName(QStringLiteral("sessionPriceChip"));
    // Icon and chip go into one holder so that the flow layout moves them to the next line
    // together. The holders sit inside m_priceChips, so hiding that one widget hides both pairs.
    const auto withIcon = [this](AppIcon icon, Tone tone, QLabel *chip) {
        auto *pair = new QWidget;
        auto *row = new QHBoxLayout(pair);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        row->addWidget(iconLabel(icon, ToneColors::of(tone).strong, 18, this));
        row->addWidget(chip);
        return pair;
    };
    chips->addWidget(withIcon(AppIcon::calendar, Tone::blue, m_monthlyChip));
    chips->addWidget(withIcon(AppIcon::clock, Tone::orange, m_sessionChip));
    column->addWidget(m_priceChips);
    return card;
}

QWidget *QuickFeeCollectionScreen::_buildStudentSelector()
{
    QWidget *card = nullptr;
    QVBoxLayout *column = QuickDeskStyle::section(
        card, QStringLiteral("studentSection"), QStringLiteral("2. اختيار الطالب (أو مسح باركود الكارنيه)"));
    m_studentBox = new QuickStudentBox;
    // A tap while the dialog is on show asks for nothing. Two quick taps before it appears can
    // both pass this test, which is why openPicker makes the same test again when the bloc's
    // answer arrives.
    connect(m_studentBox, &QuickStudentBox::clicked, this, [this] {
        if (!m_picker || !m_picker->isVisible())
            m_bloc.add(OpenQuickStudentPicker {});
    });
    connect(
        m_studentBox, &QuickStudentBox::clearRequested, this, [this] { m_bloc.add(ClearQuickStudent {}); });
    column->addWidget(m_studentBox);
    return card;
}

QWidget *QuickFeeCollectionScreen::_buildQuickActionCards()
{
    QWidget *card = nullptr;
    QVBoxLayout *column = QuickDeskStyle::section(
        card, QStringLiteral("paySection"), QStringLiteral("3. إتمام السداد الفوري (ضغطة واحدة للتسجيل)"));

    m_monthlyCard = new QuickActionCard(AppIcon::calendar, Tone::blue, QStringLiteral("سداد اشتراك شهر"));
    m_monthlyCard->setObjectName(QStringLiteral("monthlyCard"));
    m_sessionCard = new QuickActionCard(AppIcon::clock, Tone::orange, QStringLiteral("سداد الحصة الحالية"));
    m_sessionCard->setObjectName(QStringLiteral("sessionCard"));
    m_sessionCard->setSubtitle(QStringLiteral("تسجيل رسوم حصة اليوم مباشرة"));
    // The event names the kind of payment and carries no amount: the figure on the card is for
    // display and is not read back from its text.
    connect(m_monthlyCard, &QuickActionCard::clicked, this,
        [this] { m_bloc.add(RecordQuickPayment { PaymentItemType::monthlySubscription }); });
    connect(m_sessionCard, &QuickActionCard::clicked, this,
        [this] { m_bloc.add(RecordQuickPayment { PaymentItemType::session }); });
    auto *cards = new QHBoxLayout;
    cards->setSpacing(14);
    cards->addWidget(m_monthlyCard, 1);
    cards->addWidget(m_sessionCard, 1);
    column->addLayout(cards);
    column->addWidget(buildOptions());
    return card;
}

QWidget *QuickFeeCollectionScreen::buildOptions()
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("optionsSection"));
    StyleRole::set(box, StyleRole::outlinedCard);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(12, 8, 12, 10);
    column->setSpacing(8);
    // A full-width button: in a narrow column its long text ends in "…" rather than widening the
    // column past the window.
    m_optionsToggle
        = new AppButton(QStringLiteral("خيارات إضافية: تعديل المبلغ أو إضافة ملاحظات الخصم (اختياري)"),
            AppButtonType::text, AppButtonSize::small);
    m_optionsToggle->setObjectName(QStringLiteral("optionsToggle"));
    m_optionsToggle->setCheckable(true);
    m_optionsToggle->setFullWidth(true);
    // Gives the whole text on hover when the button has cut it short.
    m_optionsToggle->setToolTip(m_optionsToggle->text());
    column->addWidget(m_optionsToggle);

    m_optionsBody = new QWidget;
    m_optionsBody->setObjectName(QStringLiteral("optionsBody"));
    auto *fields = new QHBoxLayout(m_optionsBody);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(12);
    // Puts a caption above its field. The notes field is given twice the stretch of the amount
    // field, so of 300 spare pixels it would get about 200.
    const auto labelled = [](const QString &label, QLineEdit *field) {
        auto *holder = new QWidget;
        auto *stack = new QVBoxLayout(holder);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(4);
        auto *caption = new QLabel(label);
        caption->setWordWrap(true);
        StyleRole::set(caption, StyleRole::fieldLabel);
        stack->addWidget(caption);
        stack->addWidget(field);
        return holder;
    };
    m_amountController = new QLineEdit;
    m_amountController->setObjectName(QStringLiteral("amountField"));
    m_amountController->setPlaceholderText(QStringLiteral("مثال: 150"));
    m_amountController->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_notesController = new QLineEdit;
    m_notesController->setObjectName(QStringLiteral("notesField"));
    m_notesController->setPlaceholderText(QStringLiteral("مثال: خصم تفوق أو دفع جزئي..."));
    fields->addWidget(
        labelled(QStringLiteral("المبلغ المحصّل فعلياً (عوضاً عن التلقائي)"), m_amountController), 1);
    fields->addWidget(
        labelled(QStringLiteral("ملاحظة أو سبب الخصم (ستظهر في كشف الحساب)"), m_notesController), 2);
    // Starts hidden to agree with the toggle, which starts unchecked; from then on the toggled
    // handler keeps the two in step.
    m_optionsBody->hide();
    column->addWidget(m_optionsBody);
    // textChanged fires for typing and also when render sets the text. The second case ends there,
    // because the text then already equals the state that it came from.
    connect(m_amountController, &QLineEdit::textChanged, this,
        [this](const QString &text) { m_bloc.add(EditQuickAmount { text }); });
    connect(m_notesController, &QLineEdit::textChanged, this,
        [this](const QString &text) { m_bloc.add(EditQuickNote { text }); });
    // The bloc is not told that the options were opened, so no state change follows; render is
    // called by hand to turn the arrow.
    connect(m_optionsToggle, &AppButton::toggled, this, [this](bool open) {
        m_optionsBody->setVisible(open);
        render();
    });
    return box;
}

// Makes a new page for one message, which is fixed in its label. render adds the page to the
// stack, and drops it once a load starts or the error is gone, so a retry that fails gets a page
// with its own message.
QWidget *QuickFeeCollectionScreen::errorView(const QString &message)
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("quickDeskError"));
    auto *column = new QVBoxLayout(view);
    column->setSpacing(14);
    column->addStretch(1);
    column->addWidget(iconLabel(AppIcon::error, ToneColors::of(Tone::red).strong, 64, this));
    auto *text = new QLabel(message);
    text->setObjectName(QStringLiteral("quickDeskErrorText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    auto *retry = new AppButton(QStringLiteral("إعادة المحاولة"));
    retry->setObjectName(QStringLiteral("retryButton"));
    retry->setIcon(AppIcons::icon(AppIcon::refresh, Qt::white));
    connect(retry, &AppButton::clicked, this, [this] { m_bloc.add(LoadQuickDesk { .readsAgain = true }); });
    column->addWidget(retry, 0, Qt::AlignCenter);
    column->addStretch(1);
    return view;
}

// Brings the widgets in line with the state; it can run at any time after buildUi and any number
// of times. Loading is tested before the error, so a state with both shows the indicator. Either
// case returns early and leaves the desk's widgets with their last values, which are refreshed
// before they matter again because the rest of the function runs whenever the desk is the page on
// show.
void QuickFeeCollectionScreen::render()
{
    if (m_errorPage && (state().isLoading || !state().errorMessage)) {
        // The click that led here may have come from the retry button on this very page, so the
        // page is deleted later, from the event loop. The pointer is cleared at once, so that the
        // next error builds a new page and does not show one that is about to go.
        m_errorPage->deleteLater();
        m_errorPage.clear();
    }
    if (state().isLoading) {
        m_body->setCurrentWidget(m_loadingPage);
        return;
    }
    if (state().errorMessage) {
        if (!m_errorPage) {
            m_errorPage = errorView(*state().errorMessage);
            m_body->addWidget(m_errorPage);
        }
        m_body->setCurrentWidget(m_errorPage);
        return;
    }
    m_body->setCurrentWidget(m_readyPage);

    const ToneColors green = ToneColors::of(Tone::green);
    const ToneColors blue = ToneColors::of(Tone::blue);
    const ToneColors orange = ToneColors::of(Tone::orange);
    m_backButton->setColor(ToneColors::of(Tone::grey).strong);
    m_totalLabel->setText(QStringLiteral("إجمالي تحصيلات اليوم: ") + money(m_bloc.todayTotal()));
    m_totalLabel->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(green.deep.name()));
    m_totalLabel->parentWidget()->setStyleSheet(
        QStringLiteral("#todayTotalPill { background: %1; border: 1px solid %2; "
                       "border-radius: 18px; }")
            .arg(green.tint.name(), green.border.name()));

    // Section 1: the prices.
    m_priceSelector->blockSignals(true);
    // The list is rebuilt on each render. Signals are off meanwhile, so that clearing and
    // refilling the box is not taken for a change made by the user.
    m_priceSelector->clear();
    // Stays -1 when no price is chosen or the chosen one is no longer in the list, and the box
    // then shows its placeholder. Prices are matched by id, so a list that was read again still
    // finds its choice: with three prices and the second chosen, the index becomes 1.
    int selectedIndex = -1;
    for (int i = 0; i < state().coursePrices.size(); ++i) {
        const CoursePrice &price = state().coursePrices.at(i);
        m_priceSelector->addItem(price.gradeLevel
                ? price.subjectName + QStringLiteral(" • ") + *price.gradeLevel
                : price.subjectName);
        if (state().selectedPrice && price.id == state().selectedPrice->id)
            selectedIndex = i;
    }
    m_priceSelector->setCurrentIndex(selectedIndex);
    m_priceSelector->blockSignals(false);
    m_activeBadge->setVisible(state().selectedPrice.has_value());
    m_activeBadge->setStyleSheet(pillStyle(green));
    m_priceChips->setVisible(state().selectedPrice.has_value());
    // Without a price there is nothing to read amounts from. The chips keep their old text then,
    // but their holder has just been hidden.
    if (state().selectedPrice) {
        m_monthlyChip->setText(QStringLiteral("الاشتراك الشهري: ")
            + money(QuickFeeRules::monthlyAmountOf(*state().selectedPrice)));
        m_sessionChip->setText(QStringLiteral("سعر الحصة: ") + money(state().selectedPrice->sessionPrice));
    }
    m_monthlyChip->setStyleSheet(pillStyle(blue));
    m_sessionChip->setStyleSheet(pillStyle(orange));

    // The typed fields follow the state: cleared after a record and for a new student.
    if (m_amountController->text() != state().amountText)
        m_amountController->setText(state().amountText);
    // Both fields are written only when they differ from the state. Setting the text puts the
    // cursor at the end, so writing it on each render would disturb someone typing in the middle
    // of a word.
    if (m_notesController->text() != state().noteText)
        m_notesController->setText(state().noteText);

    // Section 2: the student.
    m_studentBox->setStudent(state().selectedStudent);

    // Section 3: the cards follow the price and the invoice, never the typed amount.
    const QDate today = Clock::instance().now().toLocalTime().date();
    // The month is taken from the local date, so it turns at local midnight: at 23:30 UTC on 31
    // March, a desk two hours ahead already shows month 4.
    m_monthlyCard->setSubtitle(
        QStringLiteral("تسجيل دفعة شهر ") + QString::number(today.month()) + QStringLiteral(" الفورية"));
    // The price and the invoice may both be missing here, since the card shows an amount before
    // anything is picked; the rules get them as they are and have to cope with that.
    m_monthlyCard->setAmountText(
        money(QuickFeeRules::monthlyCardAmount(state().selectedPrice, state().studentInvoice)));
    // The empty text matters: it takes away a mark left by the student or price shown before.
    m_monthlyCard->setProRateReason(QuickFeeRules::isProRated(state().selectedPrice, state().studentInvoice)
            ? QStringLiteral("تم احتساب المبلغ جزئياً لأن الطالب انضم بعد بداية الشهر")
            : QString());
    m_sessionCard->setAmountText(money(state().selectedPrice ? state().selectedPrice->sessionPrice : 0.0));
    const bool ready = state().selectedPrice && state().selectedStudent;
    // A missing price or student is tested first and wins over saving. With a price but no student
    // the cards are disabled even if isSaving is true; with both, isSaving decides between saving
    // and enabled. Both cards get the same mode, so recording one kind of payment holds back the
    // other as well.
    const QuickActionCard::Mode mode = !ready ? QuickActionCard::Mode::disabled
        : state().isSaving                    ? QuickActionCard::Mode::saving
                                              : QuickActionCard::Mode::enabled;
    m_monthlyCard->setMode(mode);
    m_sessionCard->setMode(mode);
    // The icon is drawn in the button's own text colour, so it is made again here to follow a
    // theme change as well as the toggle.
    m_optionsToggle->setIcon(
        AppIcons::icon(m_optionsToggle->isChecked() ? AppIcon::arrowUp : AppIcon::expandMore,
            m_optionsToggle->look().foreground));

    // Waiting payments are passed on whatever showsDayTakings says; that flag hides just the day's
    // total and the log.
    m_awaitingPanel->setPayments(state().awaitingDecision);
    m_totalLabel->parentWidget()->setVisible(state().showsDayTakings);
    m_logPanel->setVisible(state().showsDayTakings);
    // The panel gets a function and not a list of flags, so whether a payment can be undone is
    // answered by the bloc, by payment id.
    m_logPanel->setPayments(
        state().todayPayments, [this](const Payment &payment) { return m_bloc.canUndo(payment.id); });
}
