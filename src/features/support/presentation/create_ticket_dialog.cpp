/*
 * Builds the form for a new ticket and ties it to its cubit. The two combo boxes write each change
 * into the cubit at once, while the subject and details are read only when the send button is
 * clicked. What the cubit decides comes back by signals: a changed state goes through render(), an
 * opened ticket closes the dialog, and a failure shows a message and leaves the form open. The
 * first values of the combo boxes also come from the cubit, so the two agree from the start.
 */
#include "features/support/presentation/create_ticket_dialog.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/style_role.h"
#include "features/support/presentation/support_labels.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_fit.h"
#include "shared/widgets/form_field.h"
#include "shared/widgets/snack_bar.h"

namespace {

const QString required = QStringLiteral("مطلوب");

// The user sees the label, while the value travels as the item's data, which findData() and
// currentData() read. If `chosen` is not among the values, findData() gives -1 and the box starts
// with nothing selected.
QComboBox *choices(const QString &name, const QList<QPair<QString, QString>> &values, const QString &chosen)
{
    auto *combo = new QComboBox;
    combo->setObjectName(name);
    for (const auto &[value, label] : values)
        combo->addItem(label, value);
    combo->setCurrentIndex(combo->findData(chosen));
    combo->setMinimumHeight(40);
    return combo;
}

} // namespace

// m_cubit must stay declared before the combo boxes in the class: members are built in that order,
// and both boxes read its state for their first choice.
CreateTicketDialog::CreateTicketDialog(SupportRepository &repository, QWidget *parent)
    : QDialog(parent)
    , m_cubit(repository)
    , m_category(choices(
          QStringLiteral("ticketCategory"), SupportLabels::categoryChoices(), m_cubit.state().category))
    , m_priority(choices(
          QStringLiteral("ticketPriorityChoice"), SupportLabels::priorityChoices(), m_cubit.state().priority))
    , m_subject(new QLineEdit)
    , m_description(new QPlainTextEdit)
    , m_subjectError(FormField::errorLabel(QStringLiteral("ticketSubjectError"), required))
    , m_descriptionError(FormField::errorLabel(QStringLiteral("ticketDescriptionError"), required))
    , m_cancel(new QPushButton(QStringLiteral("إلغاء")))
    , m_send(new AppButton(QStringLiteral("إرسال")))
{
    setObjectName(QStringLiteral("createTicketDialog"));
    // The dialog deletes itself once closed, and the cubit goes with it as a member, so callers
    // must not hold on to the pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("فتح تذكرة جديدة"));

    auto *title = new QLabel(windowTitle());
    title->setObjectName(QStringLiteral("createTicketTitle"));
    StyleRole::set(title, StyleRole::dialogTitle);

    m_subject->setObjectName(QStringLiteral("ticketSubjectField"));
    m_subject->setMinimumHeight(40);
    m_description->setObjectName(QStringLiteral("ticketDescriptionField"));
    const int lineHeight = QFontMetrics(m_description->font()).lineSpacing();
    // Room for five lines of the field's own font: with a line spacing of 18 this gives 5 * 18 +
    // 16 = 106 pixels.
    m_description->setFixedHeight(lineHeight * 5 + 16);
    // Tab moves on to the next widget instead of typing a tab character, which keeps the form
    // usable by keyboard.
    m_description->setTabChangesFocus(true);
    m_cancel->setObjectName(QStringLiteral("cancelTicketButton"));
    StyleRole::set(m_cancel, StyleRole::textButton);
    m_send->setObjectName(QStringLiteral("sendTicketButton"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(14);
    column->addWidget(title);
    column->addWidget(FormField::labelled(QStringLiteral("التصنيف"), m_category, nullptr));
    column->addWidget(FormField::labelled(QStringLiteral("الأولوية"), m_priority, nullptr));
    column->addWidget(FormField::labelled(QStringLiteral("عنوان المشكلة"), m_subject, m_subjectError));
    column->addWidget(
        FormField::labelled(QStringLiteral("تفاصيل المشكلة"), m_description, m_descriptionError));
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(m_cancel);
    actions->addWidget(m_send);
    column->addLayout(actions);
    // The height hint comes from the layout, so it is asked for only after all the rows are in.
    DialogFit::resizeWithin(this, QSize(548, sizeHint().height()));

    // Connected after choices() has set the first index, so that first selection is not sent back
    // to the cubit as a change.
    connect(m_category, &QComboBox::currentIndexChanged, this,
        [this] { m_cubit.setCategory(m_category->currentData().toString()); });
    connect(m_priority, &QComboBox::currentIndexChanged, this,
        [this] { m_cubit.setPriority(m_priority->currentData().toString()); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_send, &AppButton::clicked, this,
        [this] { m_cubit.submit(m_subject->text(), m_description->toPlainText()); });
    connect(&m_cubit, &CreateTicketCubit::stateChanged, this, [this] { render(m_cubit.state()); });
    connect(&m_cubit, &CreateTicketCubit::opened, this, [this] {
        // The message goes to the window beneath because this dialog is closing. Without a parent
        // the dialog just closes.
        QWidget *beneath = parentWidget();
        accept();
        if (beneath)
            SnackBar::show(beneath, QStringLiteral("تم إرسال التذكرة بنجاح"), SnackBarKind::success);
    });
    connect(&m_cubit, &CreateTicketCubit::failed, this, [this](const QString &error) {
        SnackBar::show(
            parentWidget() ? parentWidget() : this, QStringLiteral("فشل: ") + error, SnackBarKind::failure);
    });
    // The signal tells only of later changes, so the starting state is drawn by hand.
    render(m_cubit.state());
}

// Both error marks follow the state, on the label and on the field's border role alike. While a
// ticket is being sent, the disabled send button takes no second click and the choices stay as
// they were sent.
void CreateTicketDialog::render(const CreateTicketState &state)
{
    m_subjectError->setVisible(state.subjectMissing);
    m_descriptionError->setVisible(state.descriptionMissing);
    StyleRole::setHasError(m_subject, state.subjectMissing);
    StyleRole::setHasError(m_description, state.descriptionMissing);
    m_send->setLoading(state.submitting);
    m_send->setEnabled(!state.submitting);
    m_cancel->setEnabled(!state.submitting);
    m_category->setEnabled(!state.submitting);
    m_priority->setEnabled(!state.submitting);
}
