/*
 * Lays out the entries for one price and turns them into a request for the dialog's owner. draft()
 * gathers the choices and raw texts, CoursePriceForm judges them, and the result is either a
 * refusal shown in the owner's window or a signal carrying checked values. The billing type is
 * read once in the constructor and decides which fields are shown and which are marked as
 * required. Each edit runs refreshSummary(), which keeps the two amounts in the green box in step
 * with the entries. Neither signal closes the dialog.
 */
#include "features/settings/presentation/course_price_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/snack_bar.h"

namespace {

// First entry of the grade list, standing for a price without a grade. draft() recognises it by
// its index 0 and not by this text, so it has to stay first.
const QString allGrades = QStringLiteral("كل المراحل");

// The label shown above `field`, by which a screen reader names the field.
QLabel *fieldLabel(const QString &text, QWidget *field)
{
    auto *label = new QLabel(text);
    StyleRole::set(label, StyleRole::fieldLabel);
    label->setBuddy(field);
    return label;
}

// A labelled drop-down with its icon before it.
QWidget *choiceField(const QString &label, AppIcon icon, QComboBox *combo)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(fieldLabel(label, combo));
    auto *row = new QHBoxLayout;
    auto *mark = new QLabel;
    // Drawn for the pixel ratio of the drop-down, so the icon stays sharp on a scaled display.
    mark->setPixmap(
        AppIcons::pixmap(icon, 20, ToneColors::of(Tone::grey).strong, combo->devicePixelRatioF()));
    row->addWidget(mark);
    row->addWidget(combo, 1);
    column->addLayout(row);
    combo->setMinimumHeight(40);
    return box;
}

// A labelled number entry with its icon inside and "ج.م" after it when `suffix` is set.
QWidget *numberField(const QString &name, const QString &label, const QString &hint, AppIcon icon,
    bool suffix, QLineEdit *input)
{
    auto *box = new QWidget;
    // The names of the box and the title derive from the entry's own: "sessionPriceField" gives
    // "sessionPriceFieldBox" and "sessionPriceFieldLabel".
    box->setObjectName(name + QStringLiteral("Box"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    QLabel *title = fieldLabel(label, input);
    title->setObjectName(name + QStringLiteral("Label"));
    column->addWidget(title);
    input->setObjectName(name);
    input->setPlaceholderText(hint);
    // Only a hint for on-screen keyboards. Letters can still be typed or pasted, so the text has
    // to go through CoursePriceForm before it counts as a number.
    input->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    input->setMinimumHeight(40);
    input->addAction(AppIcons::icon(icon, ToneColors::of(Tone::grey).strong), QLineEdit::LeadingPosition);
    auto *row = new QHBoxLayout;
    row->addWidget(input, 1);
    if (suffix)
        row->addWidget(new QLabel(QStringLiteral("ج.م")));
    column->addLayout(row);
    return box;
}

} // namespace

// `setup.editing` is moved into m_editing here, so the body must read the edited price from
// m_editing. The other members of `setup` stay intact and are still used below. Without a billing
// setup both billing flags are false.
CoursePriceDialog::CoursePriceDialog(CoursePriceDialogSetup setup, QWidget *owner)
    : QDialog(owner)
    , m_editing(std::move(setup.editing))
    , m_monthlyBilling(setup.billing && setup.billing->billingType == BillingType::monthly)
    , m_perSessionBilling(setup.billing && setup.billing->billingType == BillingType::perSession)
    , m_owner(owner)
    , m_subject(new QComboBox)
    , m_grade(new QComboBox)
    , m_sessionPrice(new QLineEdit)
    , m_monthlyPrice(new QLineEdit)
    , m_sessionsPerMonth(new QLineEdit)
    , m_summarySession(new QLabel)
    , m_summaryMonth(new QLabel)
    , m_save(new AppButton(QStringLiteral("حفظ")))
{
    setObjectName(QStringLiteral("priceDialog"));
    setWindowTitle(m_editing ? QStringLiteral("تعديل السعر") : QStringLiteral("إضافة سعر جديد"));
    setMinimumWidth(480);

    // A subject or grade the lists do not offer opens as no choice.
    std::optional<QString> subject = m_editing ? std::optional(m_editing->subjectName) : setup.subject;
    std::optional<QString> grade = m_editing ? m_editing->gradeLevel : std::nullopt;
    if (subject && !setup.subjectNames.contains(*subject))
        subject.reset();
    if (grade && !setup.gradeNames.contains(*grade))
        grade.reset();

    auto *title = new QLabel(windowTitle());
    title->setObjectName(QStringLiteral("priceDialogTitle"));
    StyleRole::set(title, StyleRole::dialogTitle);

    m_subject->setObjectName(QStringLiteral("subjectField"));
    m_subject->addItems(setup.subjectNames);
    // Index -1 leaves the drop-down without a choice. draft() then reports no subject and
    // CoursePriceForm::check refuses to save until one is picked.
    m_subject->setCurrentIndex(subject ? int(setup.subjectNames.indexOf(*subject)) : -1);
    m_grade->setObjectName(QStringLiteral("gradeField"));
    m_grade->addItem(allGrades);
    m_grade->addItems(setup.gradeNames);
    // The entry for all grades takes index 0, so each grade sits one place further than in
    // `gradeNames`: the third grade, at 2 in the list, is at 3 here. No grade selects 0.
    m_grade->setCurrentIndex(grade ? int(setup.gradeNames.indexOf(*grade)) + 1 : 0);

    // The entries are filled before their signals are connected, so this does not run
    // refreshSummary(); the call at the end of the constructor does it once for all of them.
    if (m_editing) {
        m_sessionPrice->setText(CoursePriceForm::editText(m_editing->sessionPrice));
        // A price without a monthly amount leaves the entry empty, not "0". The empty text is what
        // makes refreshSummary() work out the month from the session price.
        if (m_editing->monthlyPrice)
            m_monthlyPrice->setText(CoursePriceForm::editText(*m_editing->monthlyPrice));
        m_sessionsPerMonth->setText(QString::number(m_editing->sessionsPerMonth));
    } else {
        // The same count CoursePriceForm::sessionsPerMonth falls back to when the entry holds no
        // usable number.
        m_sessionsPerMonth->setText(QStringLiteral("8"));
    }

    auto *form = new QWidget;
    auto *fields = new QVBoxLayout(form);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(14);
    fields->addWidget(choiceField(QStringLiteral("المادة *"), AppIcon::book, m_subject));
    fields->addWidget(choiceField(QStringLiteral("المرحلة الدراسية (اختياري)"), AppIcon::school, m_grade));
    QWidget *session = numberField(QStringLiteral("sessionPriceField"),
        m_perSessionBilling ? QStringLiteral("سعر الحصة *") : QStringLiteral("سعر الحصة"),
        QStringLiteral("50"), AppIcon::money, true, m_sessionPrice);
    QWidget *monthly = numberField(QStringLiteral("monthlyPriceField"),
        m_monthlyBilling ? QStringLiteral("الاشتراك الشهري *") : QStringLiteral("السعر الشهري (اختياري)"),
        QStringLiteral("400"), AppIcon::calendar, true, m_monthlyPrice);
    QWidget *sessions
        = numberField(QStringLiteral("sessionsPerMonthField"), QStringLiteral("عدد الحصص في الشهر"),
            QStringLiteral("8"), AppIcon::calendar, false, m_sessionsPerMonth);
    session->setVisible(!m_monthlyBilling);
    monthly->setVisible(!m_perSessionBilling);
    sessions->setVisible(!m_monthlyBilling);
    fields->addWidget(session);
    fields->addWidget(monthly);
    fields->addWidget(sessions);

    const ToneColors green = ToneColors::of(Tone::green);
    auto *summary = new QFrame;
    summary->setObjectName(QStringLiteral("priceSummary"));
    // The selector names this one frame because QLabel is a QFrame too: a plain "QFrame" rule
    // would also draw the border and background around each summary line.
    summary->setStyleSheet(
        QStringLiteral("QFrame#priceSummary { background: %1; border: 1px solid %2; border-radius: 8px; }")
            .arg(green.tint.name(), green.border.name()));
    auto *summaryLines = new QVBoxLayout(summary);
    summaryLines->setContentsMargins(12, 10, 12, 10);
    m_summarySession->setObjectName(QStringLiteral("summarySessionLabel"));
    m_summarySession->setStyleSheet(QStringLiteral("color: %1;").arg(green.deep.name()));
    m_summarySession->setVisible(!m_monthlyBilling);
    m_summaryMonth->setObjectName(QStringLiteral("summaryMonthLabel"));
    m_summaryMonth->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(green.strong.name()));
    summaryLines->addWidget(m_summarySession);
    summaryLines->addWidget(m_summaryMonth);
    fields->addWidget(summary);
    fields->addStretch(1);

    auto *scroll = new QScrollArea;
    // The scroll area takes ownership of the form, and with it of the entries laid out inside.
    scroll->setWidget(form);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The form stands on the dialog's own surface.
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    // The whole form shows at once unless the window is too low for it; then it scrolls.
    scroll->setMinimumHeight(qMin(form->sizeHint().height(), 560));

    const ToneColors purple = ToneColors::of(Tone::purple);
    auto *impact = new QPushButton(QStringLiteral("تحليل التأثير (Impact Analysis)"));
    impact->setObjectName(QStringLiteral("impactButton"));
    impact->setIcon(AppIcons::icon(AppIcon::analytics, purple.strong));
    impact->setMinimumHeight(40);
    impact->setStyleSheet(QStringLiteral(
        "QPushButton { color: %1; border: 1.5px solid %1; border-radius: 8px; background: transparent; }"
        "QPushButton:hover { background: %2; }")
                              .arg(purple.strong.name(), purple.tint.name()));
    auto *cancel = new QPushButton(QStringLiteral("إلغاء"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    StyleRole::set(cancel, StyleRole::textButton);
    m_save->setObjectName(QStringLiteral("saveButton"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(14);
    column->addWidget(title);
    // The scroll area takes the spare height, while the title and the buttons stay in view however
    // far the form is scrolled.
    column->addWidget(scroll, 1);
    column->addWidget(impact);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(cancel);
    actions->addWidget(m_save);
    column->addLayout(actions);

    connect(m_subject, &QComboBox::currentIndexChanged, this, &CoursePriceDialog::refreshSummary);
    connect(m_grade, &QComboBox::currentIndexChanged, this, &CoursePriceDialog::refreshSummary);
    // The summary follows the typing, so it never shows amounts the entries no longer hold.
    for (QLineEdit *input : { m_sessionPrice, m_monthlyPrice, m_sessionsPerMonth })
        connect(input, &QLineEdit::textChanged, this, &CoursePriceDialog::refreshSummary);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &AppButton::clicked, this, &CoursePriceDialog::onSaveClicked);
    connect(impact, &QPushButton::clicked, this, &CoursePriceDialog::onImpactClicked);
    // Shows the opening amounts. A new price starts with "0" for the session and, from 0 times 8,
    // "0" for the month.
    refreshSummary();
}

// Driven by the owner, which knows when a save starts and ends; the dialog does not set this flag
// itself when it emits saveRequested.
void CoursePriceDialog::setSaving(bool saving)
{
    m_saving = saving;
    m_save->setLoading(saving);
    refreshSummary();
}

// A snapshot of the entries as typed, with nothing parsed or checked. Fields hidden by the billing
// type are read as well, so an edited price under monthly billing still carries the session price
// it was opened with.
CoursePriceDraft CoursePriceDialog::draft() const
{
    CoursePriceDraft d;
    // Without a choice the optional stays empty, which is how the form rules tell a missing
    // subject from a named one.
    if (m_subject->currentIndex() >= 0)
        d.subjectName = m_subject->currentText();
    // Index 0 is the entry for all grades and -1 is no selection; both leave the grade empty.
    if (m_grade->currentIndex() > 0)
        d.gradeLevel = m_grade->currentText();
    d.sessionPriceText = m_sessionPrice->text();
    d.monthlyPriceText = m_monthlyPrice->text();
    d.sessionsPerMonthText = m_sessionsPerMonth->text();
    d.monthlyBilling = m_monthlyBilling;
    d.perSessionBilling = m_perSessionBilling;
    return d;
}

// Shows the texts as typed, so an entry that is not yet a valid price appears unchanged. A typed
// monthly price wins; while it is empty the month is worked out from the other two entries: "37.5"
// and "8" give "300".
void CoursePriceDialog::refreshSummary()
{
    const QString session = m_sessionPrice->text().isEmpty() ? QStringLiteral("0") : m_sessionPrice->text();
    const QString month = m_monthlyPrice->text().isEmpty()
        ? CoursePriceForm::monthlyAmount(m_sessionPrice->text(), m_sessionsPerMonth->text())
        : m_monthlyPrice->text();
    m_summarySession->setText(QStringLiteral("الحصة: ") + session + QStringLiteral(" ج.م"));
    m_summaryMonth->setText(QStringLiteral("الشهر: ") + month + QStringLiteral(" ج.م"));
}

// Shown on the owner, and the dialog stays open so the user can correct the entry.
void CoursePriceDialog::refuse(const QString &message)
{
    SnackBar::show(m_owner, message);
}

// The check returns either values or a message, so the signal only ever carries values that
// passed. The dialog then waits: its owner closes it after a successful save, and a failed one
// leaves the entries for another try.
void CoursePriceDialog::onSaveClicked()
{
    const std::variant<CoursePriceValues, QString> checked = CoursePriceForm::check(draft());
    // get_if gives null when the variant holds the values instead, so reaching the emit below
    // means std::get cannot throw.
    if (const QString *refusal = std::get_if<QString>(&checked)) {
        refuse(*refusal);
        return;
    }
    emit saveRequested(std::get<CoursePriceValues>(checked));
}

// Passes the stored monthly price, not the text the dialog opened with, as the amount to compare
// against. A new price has none, so the test for an unchanged price does not apply to it.
void CoursePriceDialog::onImpactClicked()
{
    const std::variant<PriceImpactQuestion, QString> question
        = CoursePriceForm::impactQuestion(draft(), m_editing ? m_editing->monthlyPrice : std::nullopt);
    if (const QString *refusal = std::get_if<QString>(&question)) {
        refuse(*refusal);
        return;
    }
    emit impactRequested(std::get<PriceImpactQuestion>(question));
}
