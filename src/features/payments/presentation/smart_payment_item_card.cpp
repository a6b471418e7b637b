/*
 * Draws one payment item as a card: a type box, a part that depends on the type, and the amount
 * and notes fields. A user's edit changes the card's own copy in m_item, and report then hands
 * that copy to the owner's callback. Changes from the owner come in through setItem,
 * setAllowedTypes and setOptions, which report nothing back. rebuildContext replaces the
 * type-dependent controls when the type shown no longer matches the item, then syncContext copies
 * the item's values into them. The session count and unit price are kept by the card and reach the
 * item as an amount and a note.
 */
#include "features/payments/presentation/smart_payment_item_card.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"
#include "core/utils/wire_formats.h"
#include "features/payments/presentation/payment_item_kinds.h"
#include "platform/clock.h"
#include "shared/models/month_names.h"

namespace {

// These three strings go into relatedEntityType. For a session, relatedEntityId holds the
// session's id; for a book it holds the typed name itself; for a month the choice is kept in
// coverageDate instead.
const QString sessionEntityType = QStringLiteral("session");
const QString monthEntityType = QStringLiteral("month_subscription");
const QString bookEntityType = QStringLiteral("book");
// Notes the session buttons may rewrite: none yet, or a line they wrote.
const QString prepaidNotesPrefix = QStringLiteral("دفع");

QLabel *fieldLabel(const QString &text)
{
    auto *label = new QLabel(text);
    StyleRole::set(label, StyleRole::fieldLabel);
    return label;
}

// A label over its control, as one column.
QWidget *labelled(const QString &text, QWidget *control)
{
    // The block has no parent yet. Adding the label and control to its layout makes it their
    // parent, so deleting the block deletes both.
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(fieldLabel(text));
    column->addWidget(control);
    return block;
}

// What the user typed read as a number; anything else is 0.
double amountOf(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

QComboBox *choice(const QString &name, const QString &hint)
{
    auto *box = new QComboBox;
    box->setObjectName(name);
    box->setPlaceholderText(hint);
    box->setMinimumContentsLength(8);
    // The width comes from the eight-character minimum rather than the longest entry, so a long
    // subject name does not stretch the card.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

} // namespace

// Builds the parts every type shares once. Widgets are created without a parent and receive one
// when their layout is attached to the card, which then owns them.
SmartPaymentItemCard::SmartPaymentItemCard(PaymentItem item, QList<PaymentItemType> allowedTypes,
    ChangeCallback onChanged, std::function<void()> onRemove, QList<PaymentSubjectOption> subjectOptions,
    QList<PaymentSessionOption> sessionOptions, QWidget *parent)
    : QFrame(parent)
    , m_item(std::move(item))
    , m_allowedTypes(std::move(allowedTypes))
    , m_onChanged(std::move(onChanged))
    , m_onRemove(std::move(onRemove))
    , m_subjectOptions(std::move(subjectOptions))
    , m_sessionOptions(std::move(sessionOptions))
{
    setObjectName(QStringLiteral("paymentItemCard"));
    StyleRole::set(this, StyleRole::card);
    const AppStrings strings = AppStrings::of();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(12);
    column->addLayout(buildTypeRow());

    m_contextHolder = new QWidget;
    auto *holderLayout = new QVBoxLayout(m_contextHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_contextHolder);

    // An amount of 0 leaves the field blank rather than showing a zero the user would have to
    // delete.
    _amountController = new QLineEdit(m_item.amount > 0 ? WireFormats::realText(m_item.amount) : QString());
    _amountController->setObjectName(QStringLiteral("itemAmount"));
    _amountController->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // textEdited fires for the user's typing but not for setText or clear, so the card can write
    // to this field without re-entering onAmountEdited. Code that writes the field must therefore
    // set m_item.amount itself.
    connect(_amountController, &QLineEdit::textEdited, this, &SmartPaymentItemCard::onAmountEdited);

    _notesController = new QLineEdit(m_item.description.value_or(QString()));
    _notesController->setObjectName(QStringLiteral("itemNotes"));
    connect(_notesController, &QLineEdit::textEdited, this, &SmartPaymentItemCard::onNotesEdited);

    auto *fields = new QHBoxLayout;
    fields->setSpacing(12);
    fields->addWidget(labelled(strings.pick(u"المبلغ (جم)", u"Amount (EGP)"), _amountController), 2);
    fields->addWidget(labelled(strings.pick(u"ملاحظات (اختياري)", u"Notes (optional)"), _notesController), 3);
    column->addLayout(fields);

    // Runs last because it adds the type's controls to m_contextHolder, which must already have
    // its layout.
    rebuildContext();
}

SmartPaymentItemCard::~SmartPaymentItemCard() = default;

QHBoxLayout *SmartPaymentItemCard::buildTypeRow()
{
    const AppStrings strings = AppStrings::of();
    m_typeChoice = choice(QStringLiteral("itemType"), strings.pick(u"نوع الدفع", u"Payment type"));
    fillTypeChoice();
    // activated fires on a user's pick, not on setCurrentIndex, and it also fires when the current
    // entry is picked again. _updateType ignores that case, so the fields are not wiped.
    connect(m_typeChoice, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_typeChoice->itemData(index);
        if (value.isValid())
            _updateType(PaymentItemType(value.toInt()));
    });

    auto *remove = new QToolButton;
    remove->setObjectName(QStringLiteral("removeItemButton"));
    remove->setToolTip(strings.pick(u"حذف البند", u"Remove item"));
    remove->setIcon(AppIcons::icon(AppIcon::remove, ToneColors::of(Tone::red).strong));
    remove->setIconSize(QSize(20, 20));
    remove->setAutoRaise(true);
    remove->setCursor(Qt::PointingHandCursor);
    connect(remove, &QToolButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a card made without a remove callback does
        // nothing here.
        if (m_onRemove)
            m_onRemove();
    });

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(labelled(strings.pick(u"نوع الدفع", u"Payment type"), m_typeChoice), 1);
    row->addWidget(remove, 0, Qt::AlignBottom);
    return row;
}

void SmartPaymentItemCard::fillTypeChoice()
{
    const QSignalBlocker quiet(m_typeChoice);
    m_typeChoice->clear();
    for (const PaymentItemType type : std::as_const(m_allowedTypes)) {
        m_typeChoice->addItem(
            PaymentItemKinds::typeIcon(type) + u' ' + PaymentItemKinds::typeLabel(type), int(type));
    }
    // If the item's type is not among the allowed ones, findData returns -1 and the box shows its
    // hint. The item keeps its type, and the controls for that type stay on the card.
    m_typeChoice->setCurrentIndex(m_typeChoice->findData(int(m_item.itemType)));
}

void SmartPaymentItemCard::setItem(const PaymentItem &item)
{
    m_item = item;
    {
        const QSignalBlocker quiet(m_typeChoice);
        m_typeChoice->setCurrentIndex(m_typeChoice->findData(int(m_item.itemType)));
    }
    // With an unchanged type this only refreshes the existing controls, so a book name being typed
    // keeps its field and cursor when the owner hands the item back.
    rebuildContext();
}

void SmartPaymentItemCard::setAllowedTypes(const QList<PaymentItemType> &allowedTypes)
{
    if (allowedTypes == m_allowedTypes)
        return;
    // Only the offered list changes here; m_item is left alone and nothing is reported, even if
    // its type is no longer offered.
    m_allowedTypes = allowedTypes;
    fillTypeChoice();
}

void SmartPaymentItemCard::setOptions(
    const QList<PaymentSubjectOption> &subjectOptions, const QList<PaymentSessionOption> &sessionOptions)
{
    m_subjectOptions = subjectOptions;
    m_sessionOptions = sessionOptions;
    // An empty m_contextType never equals the item's type, so rebuildContext must build the
    // controls again. That is needed because the subject box is filled only while it is being
    // built.
    m_contextType.reset();
    rebuildContext();
}

void SmartPaymentItemCard::rebuildContext()
{
    // m_contextType records which type the controls were built for. It is empty at first, so the
    // first call always builds.
    if (m_contextType != m_item.itemType) {
        if (m_context) {
            // The old context may be the sender of the signal being handled.
            m_context->hide();
            m_context->deleteLater();
        }
        // deleteLater leaves the old controls alive until the event loop runs, so their QPointers
        // would not be null yet. Clearing them by hand keeps syncContext, which tests each
        // pointer, from updating controls of the previous type.
        m_subjectChoice = nullptr;
        m_sessionChoice = nullptr;
        m_sessionChoiceBlock = nullptr;
        m_countLabel = nullptr;
        m_minus = nullptr;
        m_monthChoice = nullptr;
        m_bookName = nullptr;
        switch (m_item.itemType) {
        case PaymentItemType::session:
            m_context = _buildSessionContext();
            break;
        case PaymentItemType::monthlySubscription:
            m_context = _buildMonthContext();
            break;
        case PaymentItemType::books:
            m_context = _buildBookContext();
            break;
        case PaymentItemType::materials:
        case PaymentItemType::registration:
        case PaymentItemType::other:
            m_context = nullptr;
            break;
        }
        if (m_context)
            m_contextHolder->layout()->addWidget(m_context);
        // Materials, registration and other have no controls of their own. Hiding the empty holder
        // also removes the column spacing around it.
        m_contextHolder->setVisible(m_context != nullptr);
        m_contextType = m_item.itemType;
    }
    syncContext();
}

QWidget *SmartPaymentItemCard::_buildSessionContext()
{
    const AppStrings strings = AppStrings::of();
    auto *context = new QWidget;
    context->setObjectName(QStringLiteral("sessionContext"));
    auto *column = new QVBoxLayout(context);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_subjectChoice = choice(
        QStringLiteral("itemSubject"), strings.pick(u"اختر المادة / المدرس", u"Choose subject / teacher"));
    // The session box further down is left empty here, as its entries depend on the subject;
    // syncContext fills it.
    fillSubjectChoice(m_subjectChoice, true);
    connect(m_subjectChoice, &QComboBox::activated, this, &SmartPaymentItemCard::onSessionSubjectChosen);
    column->addWidget(m_subjectChoice);

    auto *countRow = new QHBoxLayout;
    countRow->setSpacing(8);
    countRow->addWidget(new QLabel(strings.pick(u"عدد الحصص:", u"Sessions:")));
    countRow->addStretch(1);
    m_minus = new QToolButton;
    m_minus->setObjectName(QStringLiteral("sessionMinus"));
    m_minus->setText(QStringLiteral("−"));
    m_minus->setMinimumSize(32, 32);
    connect(m_minus, &QToolButton::clicked, this, [this] { stepSessions(-1); });
    m_countLabel = new QLabel;
    m_countLabel->setObjectName(QStringLiteral("sessionCount"));
    m_countLabel->setAlignment(Qt::AlignCenter);
    m_countLabel->setMinimumWidth(28);
    m_countLabel->setFont(AppTypography::bodyLargeStyle().withWeight(700).font());
    auto *plus = new QToolButton;
    plus->setObjectName(QStringLiteral("sessionPlus"));
    plus->setText(QStringLiteral("+"));
    plus->setMinimumSize(32, 32);
    connect(plus, &QToolButton::clicked, this, [this] { stepSessions(1); });
    countRow->addWidget(m_minus);
    countRow->addWidget(m_countLabel);
    countRow->addWidget(plus);
    column->addLayout(countRow);

    m_sessionChoiceBlock = new QWidget;
    auto *sessionColumn = new QVBoxLayout(m_sessionChoiceBlock);
    sessionColumn->setContentsMargins(0, 0, 0, 0);
    sessionColumn->setSpacing(4);
    m_sessionChoice = choice(
        QStringLiteral("itemSession"), strings.pick(u"تحديد الحصة (اختياري)", u"Session (optional)"));
    connect(m_sessionChoice, &QComboBox::activated, this, &SmartPaymentItemCard::onSessionChosen);
    sessionColumn->addWidget(m_sessionChoice);
    auto *help = new QLabel(strings.pick(
        u"يساعد في تتبع الحضور والغياب (مدفوعة/غير مدفوعة)", u"Helps track attendance (paid/unpaid)"));
    StyleRole::set(help, StyleRole::mutedText);
    help->setWordWrap(true);
    sessionColumn->addWidget(help);
    column->addWidget(m_sessionChoiceBlock);
    return context;
}

QWidget *SmartPaymentItemCard::_buildMonthContext()
{
    const AppStrings strings = AppStrings::of();
    auto *context = new QWidget;
    context->setObjectName(QStringLiteral("monthContext"));
    auto *row = new QHBoxLayout(context);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_subjectChoice = choice(QStringLiteral("itemMonthSubject"), strings.pick(u"المادة", u"Subject"));
    fillSubjectChoice(m_subjectChoice, false);
    connect(m_subjectChoice, &QComboBox::activated, this, &SmartPaymentItemCard::onMonthSubjectChosen);
    m_monthChoice = choice(QStringLiteral("itemMonth"), strings.pick(u"الشهر", u"Month"));
    connect(m_monthChoice, &QComboBox::activated, this, &SmartPaymentItemCard::onMonthChosen);
    row->addWidget(m_subjectChoice, 3);
    row->addWidget(m_monthChoice, 2);
    return context;
}

QWidget *SmartPaymentItemCard::_buildBookContext()
{
    // For a book, relatedEntityId is the name as typed. Starting from it restores the text when
    // setOptions forces a rebuild, while after a change of type it is empty.
    m_bookName = new QLineEdit(m_item.relatedEntityId.value_or(QString()));
    m_bookName->setObjectName(QStringLiteral("itemBookName"));
    connect(m_bookName, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_item.relatedEntityId = text;
        m_item.relatedEntityType = bookEntityType;
        report();
    });
    QWidget *context
        = labelled(AppStrings::of().pick(u"اسم الكتاب / المذكرة", u"Book / handout name"), m_bookName);
    context->setObjectName(QStringLiteral("bookContext"));
    return context;
}

// Fills the entries but sets no selection; syncContext does that once the context has been built.
// Each entry carries the subject's id as data, which the handlers look up again through
// subjectOption.
void SmartPaymentItemCard::fillSubjectChoice(QComboBox *box, bool withTeacher)
{
    const QSignalBlocker quiet(box);
    box->clear();
    for (const PaymentSubjectOption &option : std::as_const(m_subjectOptions)) {
        QString label = option.name;
        if (withTeacher)
            label += QStringLiteral(" - ") + option.teacherName;
        box->addItem(label, option.id);
    }
}

void SmartPaymentItemCard::fillSessionChoice()
{
    const QSignalBlocker quiet(m_sessionChoice.data());
    m_sessionChoice->clear();
    // Entry 0 carries an invalid QVariant, which onSessionChosen turns into an empty
    // relatedEntityId.
    m_sessionChoice->addItem(AppStrings::of().pick(u"بدون تحديد حصة", u"No particular session"), QVariant());
    for (const PaymentSessionOption &session : std::as_const(m_sessionOptions)) {
        if (session.subjectId != m_item.subjectId)
            continue;
        m_sessionChoice->addItem(sessionLabel(session), session.id);
    }
    // No stored id selects entry 0. An id that is not in this subject's list gives -1, which shows
    // the hint.
    m_sessionChoice->setCurrentIndex(
        m_item.relatedEntityId ? m_sessionChoice->findData(*m_item.relatedEntityId) : 0);
}

// Each control is tested for null, so one function serves every type. The signal blockers keep
// these updates from looking like changes to anything listening to the boxes.
void SmartPaymentItemCard::syncContext()
{
    if (m_subjectChoice) {
        const QSignalBlocker quiet(m_subjectChoice.data());
        m_subjectChoice->setCurrentIndex(
            m_item.subjectId ? m_subjectChoice->findData(*m_item.subjectId) : -1);
    }
    if (m_countLabel) {
        m_countLabel->setText(QString::number(_sessionCount));
        m_minus->setEnabled(_sessionCount >= 2);
    }
    if (m_sessionChoiceBlock) {
        // Sessions are filtered by subject, so the block stays hidden until one is chosen.
        m_sessionChoiceBlock->setVisible(m_item.subjectId.has_value());
        if (m_item.subjectId)
            fillSessionChoice();
    }
    if (m_monthChoice) {
        // Counted from today whenever the card is drawn again.
        const QList<QDateTime> months = monthChoices(Clock::instance().now().toLocalTime().date());
        const QSignalBlocker quiet(m_monthChoice.data());
        // A new box has no entries, so it is filled on the first pass. Later it is refilled only
        // when the month has changed: drawn on 31 January it starts at 1 December, and drawn again
        // on 1 February it must start at 1 January.
        if (m_monthChoice->count() != months.size()
            || m_monthChoice->itemData(0).toDateTime() != months.first()) {
            m_monthChoice->clear();
            for (const QDateTime &month : months)
                m_monthChoice->addItem(monthLabel(month.date()), month);
        }
        // findData compares whole date-times, so coverageDate must be local midnight on the first
        // of a listed month to be selected. Otherwise the hint is shown.
        m_monthChoice->setCurrentIndex(
            m_item.coverageDate ? m_monthChoice->findData(*m_item.coverageDate) : -1);
    }
}

QList<QDateTime> SmartPaymentItemCard::monthChoices(QDate today)
{
    // Counting from the first avoids addMonths shortening late days, such as 31 January becoming
    // 28 February. For 15 December 2025 the list runs from 1 November 2025 to 1 March 2026.
    const QDate first(today.year(), today.month(), 1);
    QList<QDateTime> months;
    for (int offset = -1; offset <= 3; ++offset)
        months.append(QDateTime(first.addMonths(offset), QTime(0, 0)));
    return months;
}

QString SmartPaymentItemCard::monthLabel(QDate firstDay)
{
    return MonthNames::arabicName(firstDay.month()) + u' ' + QString::number(firstDay.year());
}

QString SmartPaymentItemCard::sessionLabel(const PaymentSessionOption &session)
{
    // The date is converted to local time before the day is taken: 23:30 UTC on 19 January reads
    // 20/01 at UTC+2. A missing date leaves the day blank.
    const QString day
        = session.date ? session.date->toLocalTime().date().toString(QStringLiteral("dd/MM")) : QString();
    return QStringLiteral("حصة ") + day + QStringLiteral(" (")
        + session.status.value_or(QStringLiteral("مجدولة")) + u')';
}

void SmartPaymentItemCard::_updateType(PaymentItemType type)
{
    if (type == m_item.itemType)
        return;
    // A plain copy: copyWith cannot clear the fields that belonged to the old type.
    PaymentItem changed = m_item;
    changed.itemType = type;
    changed.subjectId.reset();
    changed.teacherId.reset();
    changed.relatedEntityId.reset();
    changed.coverageDate.reset();
    changed.amount = 0;
    changed.description = QString();
    m_item = changed;
    // clear does not emit textEdited, so the owner hears of the whole change once, from the report
    // at the end.
    _amountController->clear();
    _notesController->clear();
    // The count and price belonged to the old choice; the price stays 0 until a session subject is
    // picked.
    _sessionCount = 1;
    _sessionPrice = 0;
    rebuildContext();
    report();
}

void SmartPaymentItemCard::onAmountEdited(const QString &text)
{
    m_item.amount = amountOf(text);
    report();
}

void SmartPaymentItemCard::onNotesEdited(const QString &text)
{
    m_item.description = text;
    report();
}

// Returns a copy of the first option with this id, or nothing, in which case the callers leave the
// item unchanged.
std::optional<PaymentSubjectOption> SmartPaymentItemCard::subjectOption(const QString &id) const
{
    for (const PaymentSubjectOption &option : m_subjectOptions) {
        if (option.id == id)
            return option;
    }
    return std::nullopt;
}

void SmartPaymentItemCard::onSessionSubjectChosen(int index)
{
    const QVariant id = m_subjectChoice->itemData(index);
    const std::optional<PaymentSubjectOption> option
        = id.isValid() ? subjectOption(id.toString()) : std::nullopt;
    if (!option)
        return;
    _sessionPrice = option->sessionPrice;
    // The count already chosen is kept: with 3 sessions, picking a subject priced at 80 sets the
    // amount to 240, replacing what was typed.
    const double amount = _sessionPrice * _sessionCount;
    _amountController->setText(WireFormats::realText(amount));
    m_item.subjectId = id.toString();
    m_item.subjectName = option->name;
    m_item.teacherId = option->teacherId;
    m_item.amount = amount;
    // Must follow the change to subjectId, since the session block's visibility and its entries
    // are both read from the item.
    syncContext();
    report();
}

// Unlike the session handler, this leaves the amount for the user to enter.
void SmartPaymentItemCard::onMonthSubjectChosen(int index)
{
    const QVariant id = m_subjectChoice->itemData(index);
    const std::optional<PaymentSubjectOption> option
        = id.isValid() ? subjectOption(id.toString()) : std::nullopt;
    if (!option)
        return;
    m_item.subjectId = id.toString();
    m_item.subjectName = option->name;
    m_item.teacherId = option->teacherId;
    report();
}

void SmartPaymentItemCard::onSessionChosen(int index)
{
    const QVariant id = m_sessionChoice->itemData(index);
    m_item.relatedEntityId = id.isValid() ? std::optional(id.toString()) : std::nullopt;
    m_item.relatedEntityType = sessionEntityType;
    report();
}

void SmartPaymentItemCard::onMonthChosen(int index)
{
    const QVariant month = m_monthChoice->itemData(index);
    if (!month.isValid())
        return;
    m_item.coverageDate = month.toDateTime();
    m_item.relatedEntityType = monthEntityType;
    report();
}

void SmartPaymentItemCard::stepSessions(int by)
{
    // The count never drops below 1. syncContext also disables the minus button at 1.
    if (_sessionCount + by < 1)
        return;
    _sessionCount += by;
    // At a price of 50, going from 1 to 2 sessions gives 100, and stepping back gives 50.
    const double amount = _sessionPrice * _sessionCount;
    _amountController->setText(WireFormats::realText(amount));
    const QString notes = _notesController->text();
    if (notes.isEmpty() || notes.startsWith(prepaidNotesPrefix))
        _notesController->setText(QStringLiteral("دفع %1 حصص مقدماً").arg(_sessionCount));
    m_item.amount = amount;
    // Read back from the field, so the item gets either the new prepaid line or the user's own
    // note, whichever the field now holds.
    m_item.description = _notesController->text();
    syncContext();
    report();
}

// Each edit handler calls this last, so the owner receives a finished item and may call setItem
// from inside the callback.
void SmartPaymentItemCard::report()
{
    if (m_onChanged)
        m_onChanged(m_item);
}
