/*
 * Runs the payment form: choose a student, list the items, pick a method, then submit. Edits live
 * in the screen itself (_selectedStudent, _items, _paymentMethod and the notes box), and
 * _recordPayment hands them to m_bloc in one event. Answers come back by two signals: stateChanged
 * leads to render, which locks the buttons and leaves the page after a recorded payment, and
 * notice leads to a snack bar. Choosing a student also opens the invoice page, and the form is
 * reset once that push completes. _items and m_cards run in parallel, one card for each item at
 * the same index, so the two must change together.
 */
#include "features/payments/presentation/record_payment_screen.h"

#include <QComboBox>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/l10n/app_strings.h"
#include "core/providers/center_provider.h"
#include "core/routing/app_router.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"
#include "core/utils/form_utils.h"
#include "core/utils/wire_formats.h"
#include "features/payments/presentation/record_payment_header.h"
#include "features/payments/presentation/smart_payment_item_card.h"
#include "features/payments/presentation/smart_student_picker_dialog.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/snack_bar.h"

namespace {

// The wait between two steps of the fade, about 60 a second.
constexpr qint64 fadeFrameMs = 16;
constexpr int bodyMaxWidth = 880;

// The student card's row: a button laid out like a list row, with a hover shade.
class ChoiceRow final : public QAbstractButton
{
public:
    ChoiceRow()
    {
        setObjectName(QStringLiteral("studentPickerRow"));
        setCursor(Qt::PointingHandCursor);
    }
    // Takes the size its layout asks for, but at least 64 high; the 0 leaves the width as it is.
    QSize sizeHint() const override
    {
        return layout() ? layout()->sizeHint().expandedTo({ 0, 64 }) : QSize(0, 64);
    }

protected:
    // QAbstractButton leaves painting to its subclasses, so the frame and the hover shade are
    // drawn here; the labels on top paint themselves.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor line = palette().color(QPalette::Mid);
        painter.setPen(QPen(line, 1));
        QColor fill = palette().color(QPalette::Highlight);
        fill.setAlpha(underMouse() ? 24 : 0);
        painter.setBrush(fill);
        // The half-pixel inset puts the one-pixel outline on whole pixels and keeps it inside the
        // widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};

// `ratio` is the screen's pixel ratio, passed on so that the icon can be drawn at the right
// density.
QLabel *iconLabel(AppIcon icon, int size, const QColor &color, qreal ratio)
{
    auto *label = new QLabel;
    label->setPixmap(AppIcons::pixmap(icon, size, color, ratio));
    return label;
}

QLabel *heading(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFont(AppTypography::titleMediumStyle().withWeight(700).font());
    return label;
}

// The students area's invoice page of one student.
QString invoiceRoute()
{
    return QStringLiteral("smartInvoice");
}
QString invoiceStudentKey()
{
    return QStringLiteral("studentId");
}
QString invoiceNameKey()
{
    return QStringLiteral("studentName");
}
QString invoiceFailureLine()
{
    return QStringLiteral("❌ [RecordPayment] Could not open the invoice: ");
}

// A cubic curve, slow at both ends. A quarter of the time gives 4 * 0.25³ = 0.0625, half gives
// 0.5, and three quarters gives 1 - 0.5³ / 2 = 0.9375.
double easeInOut(double t)
{
    return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
}

} // namespace

// Builds the widgets first, connects the signals next and fills in the state last, because the
// render methods write to widgets that the build methods create. The students and centre objects
// are held by reference and must outlive the screen.
RecordPaymentScreen::RecordPaymentScreen(PaymentRepository &payments, StudentsRepository &students,
    CenterProvider &center, std::optional<Student> initialStudent, QWidget *parent)
    : QWidget(parent)
    , m_students(students)
    , m_center(center)
    , m_bloc(payments, center)
{
    setObjectName(QStringLiteral("recordPaymentScreen"));
    StyleRole::set(this, StyleRole::page);

    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("recordPaymentBody"));
    auto *content = new QVBoxLayout(m_body);
    // The header covers the first 160 pixels of the scrolled page, so the content starts at 180,
    // below it.
    content->setContentsMargins(20, RecordPaymentHeader::expandedHeight + 20, 20, 24);
    content->setSpacing(16);
    content->addWidget(buildStudentCard());
    content->addWidget(buildItemsSection());
    content->addWidget(buildDetailsCard());
    content->addStretch(1);

    auto *page = new QWidget;
    auto *centred = new QHBoxLayout(page);
    centred->setContentsMargins(0, 0, 0, 0);
    // With no alignment given, Qt centres a widget that may not fill its cell: on a page 1200
    // wide, 160 stay free on either side.
    m_body->setMaximumWidth(bodyMaxWidth);
    centred->addWidget(m_body);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("recordPaymentScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(page);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Must follow setWidget, which turns background filling on for the widget it is given.
    page->setAutoFillBackground(false);

    m_header = new RecordPaymentHeader;
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, m_header,
        &RecordPaymentHeader::setScrolled);
    // Does nothing when there is no router or no page to go back to.
    connect(m_header->backButton(), &QToolButton::clicked, this, [this] {
        if (AppRouter *router = AppRouter::of(this); router && router->canPop())
            router->pop();
    });
    connect(m_header->saveButton(), &AppButton::clicked, this, [this] { _recordPayment(); });

    // The header floats over the top of the scrolling form, which starts below its full height.
    auto *stage = new QWidget;
    auto *grid = new QGridLayout(stage);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_scroll, 0, 0);
    // Sharing cell 0,0 makes the grid lay the two over each other. The alignment holds the header
    // at the top as its height changes, and raise() keeps it above the form.
    grid->addWidget(m_header, 0, 0, Qt::AlignTop);
    m_header->raise();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(stage, 1);
    column->addWidget(buildBottomBar());

    connect(&m_center, &CenterProvider::changed, this, &RecordPaymentScreen::followCentre);
    connect(&m_bloc, &RecordPaymentBloc::stateChanged, this, &RecordPaymentScreen::render);
    connect(&m_bloc, &RecordPaymentBloc::notice, this, &RecordPaymentScreen::onNotice);
    // Must run before _addItem: it fills m_allowedTypes, which makeCard passes to the first card.
    // It is called by hand because `changed` may not be emitted while the page opens.
    followCentre();
    startFade();
    // The form starts with one item. Its card stays out of sight until a student is chosen, as
    // renderStudent hides the whole section.
    _addItem();
    renderStudent();
    renderTotal();
    // The student is copied into the queued call, as the constructor's argument is gone by the
    // time it runs. The call is tied to this screen, so Qt drops it if the screen is deleted
    // first.
    if (initialStudent) {
        // Once the router has placed this page: the invoice page goes on top of it.
        QMetaObject::invokeMethod(
            this, [this, student = *initialStudent] { Async::start(_onStudentSelected(student)); },
            Qt::QueuedConnection);
    }
}

RecordPaymentScreen::~RecordPaymentScreen() = default;

// The row holds both a search icon and an avatar; renderStudent shows one or the other, depending
// on whether a student is chosen.
QWidget *RecordPaymentScreen::buildStudentCard()
{
    const AppStrings strings = AppStrings::of();
    const qreal ratio = devicePixelRatioF();
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("studentCard"));
    StyleRole::set(card, StyleRole::card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(12);
    auto *title = new QHBoxLayout;
    title->addWidget(iconLabel(AppIcon::person, 22, ToneColors::of(Tone::blue).strong, ratio));
    title->addWidget(heading(strings.pick(u"الطالب", u"Student")), 1);
    column->addLayout(title);

    m_studentRow = new ChoiceRow;
    auto *row = new QHBoxLayout(m_studentRow);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);
    m_studentIcon = iconLabel(AppIcon::search, 22, ToneColors::of(Tone::grey).strong, ratio);
    m_studentAvatar = new QLabel;
    m_studentAvatar->setObjectName(QStringLiteral("studentAvatar"));
    m_studentAvatar->setAlignment(Qt::AlignCenter);
    m_studentAvatar->setFixedSize(40, 40);
    const ToneColors green = ToneColors::of(Tone::green);
    // A radius of 20 on a 40 by 40 label makes it a circle.
    m_studentAvatar->setStyleSheet(
        QStringLiteral("background:%1; color:%2; border-radius:20px; font-weight:600;")
            .arg(green.tint.name(), green.deep.name()));
    m_studentName = new QLabel;
    m_studentName->setObjectName(QStringLiteral("studentName"));
    // The start of the line in the program's direction, whatever the script of the name.
    m_studentName->setAlignment(
        (QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft)
        | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_studentSubtitle = new QLabel(strings.pick(u"طالب", u"Student"));
    StyleRole::set(m_studentSubtitle, StyleRole::mutedText);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_studentName);
    texts->addWidget(m_studentSubtitle);
    row->addWidget(m_studentIcon);
    row->addWidget(m_studentAvatar);
    row->addLayout(texts, 1);
    row->addWidget(iconLabel(AppIcon::expandMore, 22, ToneColors::of(Tone::grey).strong, ratio));
    // Presses anywhere on the row then reach the row itself, not a label. This has to come after
    // the row is filled, since findChildren sees only labels that are already its children.
    for (QLabel *label : m_studentRow->findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_studentRow, &QAbstractButton::clicked, this, &RecordPaymentScreen::_showSmartStudentPicker);
    column->addWidget(m_studentRow);
    return card;
}

// Makes the frame for the item cards but no card; makeCard adds them to m_cardsLayout later.
QWidget *RecordPaymentScreen::buildItemsSection()
{
    const AppStrings strings = AppStrings::of();
    m_itemsSection = new QWidget;
    m_itemsSection->setObjectName(QStringLiteral("itemsSection"));
    auto *column = new QVBoxLayout(m_itemsSection);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *title = new QHBoxLayout;
    title->addWidget(iconLabel(AppIcon::inbox, 22, ToneColors::of(Tone::orange).strong, devicePixelRatioF()));
    title->addWidget(heading(strings.pick(u"1. بنود الدفعة", u"1. Payment items")), 1);
    auto *add = new AppButton(
        strings.pick(u"إضافة بند", u"Add item"), AppButtonType::outlined, AppButtonSize::small);
    add->setObjectName(QStringLiteral("addItemButton"));
    add->setIcon(AppIcons::icon(AppIcon::add, add->look().foreground));
    connect(add, &AppButton::clicked, this, &RecordPaymentScreen::_addItem);
    title->addWidget(add);
    column->addLayout(title);
    m_cardsLayout = new QVBoxLayout;
    m_cardsLayout->setSpacing(12);
    column->addLayout(m_cardsLayout);
    return m_itemsSection;
}

QWidget *RecordPaymentScreen::buildDetailsCard()
{
    const AppStrings strings = AppStrings::of();
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("paymentDetailsCard"));
    StyleRole::set(card, StyleRole::card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(8);

    auto *methodLabel = new QLabel(strings.pick(u"طريقة الدفع", u"Payment method"));
    StyleRole::set(methodLabel, StyleRole::fieldLabel);
    column->addWidget(methodLabel);
    m_method = new QComboBox;
    // A screen reader names each field by the label shown above it.
    methodLabel->setBuddy(m_method);
    m_method->setObjectName(QStringLiteral("paymentMethod"));
    // The translated label is shown, while the method's name goes into the item data and is what
    // gets submitted.
    for (const PaymentItemKinds::MethodEntry &method : PaymentItemKinds::methods())
        m_method->addItem(method.label, method.name);
    // Connected after the entries are in, so filling the list doesn't trigger it.
    connect(m_method, &QComboBox::currentIndexChanged, this,
        [this](int index) { _paymentMethod = m_method->itemData(index).toString(); });
    column->addWidget(m_method);

    auto *notesLabel
        = new QLabel(strings.pick(u"ملاحظات عامة على الفاتورة", u"General notes on the invoice"));
    StyleRole::set(notesLabel, StyleRole::fieldLabel);
    column->addSpacing(6);
    column->addWidget(notesLabel);
    _generalNotesController = new QPlainTextEdit;
    _generalNotesController->setObjectName(QStringLiteral("generalNotes"));
    notesLabel->setBuddy(_generalNotesController);
    _generalNotesController->setTabChangesFocus(true);
    const int line = _generalNotesController->fontMetrics().lineSpacing();
    // Two lines of text plus 22 pixels: a line spacing of 18 gives 58.
    _generalNotesController->setFixedHeight(2 * line + 22);
    column->addWidget(_generalNotesController);
    return card;
}

// Sits outside the scroll area, so the total and the pay button stay in view. The button does the
// same as the one in the header, and m_total is empty until renderTotal runs.
QWidget *RecordPaymentScreen::buildBottomBar()
{
    const AppStrings strings = AppStrings::of();
    auto *bar = new QFrame;
    bar->setObjectName(QStringLiteral("bottomBar"));
    StyleRole::set(bar, StyleRole::topBar);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(24, 12, 24, 12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *caption = new QLabel(strings.pick(u"الإجمالي المطلوب", u"Total due"));
    StyleRole::set(caption, StyleRole::mutedText);
    m_total = new QLabel;
    m_total->setObjectName(QStringLiteral("totalAmount"));
    m_total->setFont(AppTypography::headlineSmallStyle().withWeight(700).font());
    texts->addWidget(caption);
    texts->addWidget(m_total);
    row->addLayout(texts, 1);
    m_payNow
        = new AppButton(strings.pick(u"دفع الآن", u"Pay now"), AppButtonType::primary, AppButtonSize::large);
    m_payNow->setObjectName(QStringLiteral("payNowButton"));
    m_payNow->setMinimumSize(160, 56);
    connect(m_payNow, &AppButton::clicked, this, [this] { _recordPayment(); });
    row->addWidget(m_payNow);
    return bar;
}

// Hides the body behind an opacity effect and brings it in step by step. m_body owns the effect;
// the timer belongs to the screen.
void RecordPaymentScreen::startFade()
{
    _fadeAnimation = new QGraphicsOpacityEffect(m_body);
    _fadeAnimation->setOpacity(0);
    m_body->setGraphicsEffect(_fadeAnimation);
    _animationController = new ClockTimer(this);
    connect(_animationController, &ClockTimer::timeout, this, &RecordPaymentScreen::onFadeFrame);
    // Progress is measured from this moment and not by counting frames, so a late frame jumps
    // ahead instead of making the fade longer.
    m_fadeStartMs = Clock::instance().now().toMSecsSinceEpoch();
    _animationController->start(fadeFrameMs, false);
}

void RecordPaymentScreen::onFadeFrame()
{
    const qint64 elapsed = Clock::instance().now().toMSecsSinceEpoch() - m_fadeStartMs;
    // The clamp also covers a clock that is set back during the fade: a negative time counts as 0.
    const double t = std::clamp(double(elapsed) / fadeMs, 0.0, 1.0);
    if (t >= 1.0) {
        // A finished fade leaves no effect behind: the body then paints directly.
        m_body->setGraphicsEffect(nullptr);
        // Removing the effect from the body deleted it, so the pointer is cleared with it.
        _fadeAnimation = nullptr;
        return;
    }
    _fadeAnimation->setOpacity(easeInOut(t));
    // Each frame starts the timer for the next one. Near the end the wait is cut to what is left:
    // with 5 ms to go it is 5, not 16. It can't reach 0, because a finished fade has returned
    // above.
    _animationController->start(std::min(fadeFrameMs, fadeMs - elapsed), false);
}

QList<PaymentItemType> RecordPaymentScreen::_getAllowedTypes() const
{
    return PaymentItemKinds::allowedTypes(m_center.billingConfig().billingType);
}

// Runs once from the constructor and again whenever the centre reports a change. The header is
// refreshed every time, but the cards only when the list of allowed types differs.
void RecordPaymentScreen::followCentre()
{
    const BillingType billing = m_center.billingConfig().billingType;
    m_header->setLook(PaymentItemKinds::headerLook(billing));
    const QList<PaymentItemType> allowed = _getAllowedTypes();
    if (allowed == m_allowedTypes)
        return;
    // Stored as well as passed on, because makeCard gives this list to cards added later.
    m_allowedTypes = allowed;
    for (SmartPaymentItemCard *card : std::as_const(m_cards))
        card->setAllowedTypes(allowed);
}

// Appends the item and its card together, which keeps their indexes equal. The new item's type is
// picked from what the centre allows at this moment.
void RecordPaymentScreen::_addItem()
{
    PaymentItem item = PaymentItem::empty();
    item.id = WireFormats::epochMillisText(Clock::instance().now());
    item.createdAt = Clock::instance().now().toLocalTime();
    item.itemType = PaymentItemKinds::newItemType(_getAllowedTypes());
    _items.append(item);
    m_cards.append(makeCard(item));
    renderTotal();
}

// Builds a card whose callbacks find their own position. They need a pointer to a card that
// doesn't exist yet, so they share `placed`, which is filled in once the card is built; a callback
// made before that is ignored.
SmartPaymentItemCard *RecordPaymentScreen::makeCard(const PaymentItem &item)
{
    // The card's place is looked up at each call: cards before it may have gone.
    auto placed = std::make_shared<QPointer<SmartPaymentItemCard>>();
    // With three cards, removing the first moves the third from index 2 to 1, so a stored index
    // would edit the wrong item. A card already taken out of the list gives -1, which _updateItem
    // and _removeItem reject.
    auto changed = [this, placed](const PaymentItem &edited) {
        if (*placed)
            _updateItem(int(m_cards.indexOf(placed->data())), edited);
    };
    auto removed = [this, placed] {
        if (*placed)
            _removeItem(int(m_cards.indexOf(placed->data())));
    };
    // The card gets the subjects and sessions known now; later changes reach it through render().
    auto *card = new SmartPaymentItemCard(item, m_allowedTypes, std::move(changed), std::move(removed),
        m_bloc.state().itemOptions.subjects, m_bloc.state().itemOptions.sessions);
    *placed = card;
    m_cardsLayout->addWidget(card);
    return card;
}

// Stores the edited copy from the card and brings the total up to date. An index outside the list
// is ignored.
void RecordPaymentScreen::_updateItem(int index, const PaymentItem &item)
{
    if (index < 0 || index >= _items.size())
        return;
    _items[index] = item;
    renderTotal();
}

// The last remaining item can't be removed, so the form keeps at least one.
void RecordPaymentScreen::_removeItem(int index)
{
    if (_items.size() <= 1 || index < 0 || index >= _items.size())
        return;
    // Both lists lose the same index, which keeps the later items matched to their cards.
    _items.removeAt(index);
    SmartPaymentItemCard *card = m_cards.takeAt(index);
    // The click that asked for this is still being delivered to the card's button.
    card->hide();
    // Deleting the card at once would destroy the button while it is still handling its click;
    // this waits for the event loop.
    card->deleteLater();
    renderTotal();
}

// Leaves the form with no items at all, so the caller has to add one afterwards, as resetForm
// does.
void RecordPaymentScreen::clearCards()
{
    for (SmartPaymentItemCard *card : std::as_const(m_cards)) {
        card->hide();
        card->deleteLater();
    }
    m_cards.clear();
    _items.clear();
}

void RecordPaymentScreen::_showSmartStudentPicker()
{
    // The picker may call back after this screen is gone; the guarded pointer is then null and the
    // choice is dropped.
    QPointer<RecordPaymentScreen> self(this);
    SmartStudentPickerDialog::open(this, m_students, [self](const Student &student) {
        if (self)
            Async::start(self->_onStudentSelected(student));
    });
}

// A coroutine: it records the choice, opens the invoice page and resets the form when that push
// completes. The student is taken by value because the caller's object may be gone before the
// coroutine resumes.
QCoro::Task<> RecordPaymentScreen::_onStudentSelected(Student student)
{
    _selectedStudent = student;
    m_bloc.add(ChooseStudent { student });
    renderStudent();

    AppRouter *router = AppRouter::of(this);
    // Without a router there is no invoice page to open, so the choice stands and the form can be
    // filled in here.
    if (!router)
        co_return;
    // The screen may be deleted during the wait below, so no member may be touched afterwards
    // until this pointer has been checked.
    QPointer<RecordPaymentScreen> self(this);
    QHash<QString, QString> parameters { { invoiceStudentKey(), student.id } };
    const QVariantMap extra { { invoiceNameKey(), student.name } };
    try {
        co_await router->pushNamed(invoiceRoute(), std::move(parameters), extra);
    } catch (const std::exception &error) {
        Console::print(invoiceFailureLine() + QString::fromUtf8(error.what()));
        // The form is not reset here, so the chosen student and the items stay. Neither this line
        // nor the one above uses a member of the screen.
        co_return;
    }
    if (!self)
        co_return;
    resetForm();
}

// Returns the form to its opening state: no student, one new item, the first method and empty
// notes.
void RecordPaymentScreen::resetForm()
{
    _selectedStudent.reset();
    clearCards();
    _addItem();
    m_method->setCurrentIndex(0);
    // Set by hand because setCurrentIndex emits nothing when the index was already 0.
    _paymentMethod = m_method->itemData(0).toString();
    _generalNotesController->clear();
    renderStudent();
    renderTotal();
}

double RecordPaymentScreen::_totalAmount() const
{
    return RecordPaymentBloc::totalOf(_items);
}

// Passes the form on as it stands, even with no student chosen. The verdict comes back through
// onNotice and render.
void RecordPaymentScreen::_recordPayment()
{
    m_bloc.add(
        SubmitPayment { _selectedStudent, _items, _paymentMethod, _generalNotesController->toPlainText() });
}

// The text arrives ready to show; what is chosen here is the kind of snack bar. The switch has no
// default, so a compiler that warns about unhandled enum values can point out a new kind.
void RecordPaymentScreen::onNotice(RecordPaymentNotice kind, const QString &message)
{
    switch (kind) {
    case RecordPaymentNotice::chooseStudent:
        SnackBar::show(this, message, SnackBarKind::warning, 4000);
        break;
    case RecordPaymentNotice::invalidAmount:
        SnackBar::show(this, message, SnackBarKind::warning);
        break;
    case RecordPaymentNotice::recorded:
        SnackBar::show(this, message, SnackBarKind::success);
        break;
    case RecordPaymentNotice::failed:
        SnackBar::show(this, message, SnackBarKind::failure);
        break;
    }
}

// Runs on every state change of the bloc, so each part compares with what was last shown before
// doing more than setting the buttons.
void RecordPaymentScreen::render()
{
    const bool saving = m_bloc.state().isSaving();
    m_header->setSaving(saving);
    m_payNow->setLoading(saving);
    // Both save buttons are locked together, so neither can submit again while a save is running.
    m_payNow->setEnabled(!saving);
    // The cards are given new lists only when these differ from the last ones shown.
    if (m_bloc.state().itemOptions != m_shownOptions) {
        m_shownOptions = m_bloc.state().itemOptions;
        for (SmartPaymentItemCard *card : std::as_const(m_cards))
            card->setOptions(m_shownOptions.subjects, m_shownOptions.sessions);
    }
    const RecordPaymentStep step = m_bloc.state().step;
    // Acts on a step only when it is new, so a second state change while still at `recorded`
    // doesn't close another page.
    if (step == m_shownStep)
        return;
    m_shownStep = step;
    if (step != RecordPaymentStep::recorded)
        return;
    // Pops with true, unlike the back button, which passes no value.
    if (AppRouter *router = AppRouter::of(this); router && router->canPop())
        router->pop(true);
}

// Shows either the prompt or the chosen student. The search icon gives way to the avatar and
// subtitle, and the items section appears only with a student.
void RecordPaymentScreen::renderStudent()
{
    const bool chosen = _selectedStudent.has_value();
    m_studentIcon->setVisible(!chosen);
    m_studentAvatar->setVisible(chosen);
    m_studentSubtitle->setVisible(chosen);
    if (chosen) {
        const QString name = _selectedStudent->name;
        // The avatar shows the first character of the name, or a question mark when the name is
        // empty.
        m_studentAvatar->setText(name.isEmpty() ? QStringLiteral("?") : name.left(1));
        m_studentName->setText(name);
    } else {
        m_studentName->setText(AppStrings::of().pick(u"اختر الطالب", u"Choose the student"));
    }
    // Its face is labels: a reader is told what it shows.
    m_studentRow->setAccessibleName(m_studentName->text());
    // Hiding the section leaves its cards and items in place, so the total still counts them.
    m_itemsSection->setVisible(chosen);
}

// Recomputes the sum from _items each time instead of keeping a running total, so it must be
// called after any change to that list.
void RecordPaymentScreen::renderTotal()
{
    m_total->setText(FormUtils::fixedHalfUp(_totalAmount(), 2) + AppStrings::of().pick(u" ج.م", u" EGP"));
}
