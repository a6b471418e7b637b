/*
 * Builds a modal list of subjects with a tick box for each and returns the choice as an awaitable
 * result. m_selection starts as the ids passed in and is edited on each toggle, so accepting has
 * nothing left to collect. ask() opens the dialog without blocking, waits for QDialog::finished
 * and gives a value only for Accepted; on any other result the edited list goes with the dialog.
 */
#include "features/students/presentation/details/manage_subjects_dialog.h"

#include <QCheckBox>
#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/theme/style_role.h"
#include "shared/widgets/app_button.h"

namespace {

QString pick(QStringView arabic, QStringView english)
{
    return AppStrings::of().pick(arabic, english);
}

} // namespace

ManageSubjectsDialog::ManageSubjectsDialog(
    const QList<Subject> &subjects, QStringList selection, QWidget *parent)
    : QDialog(parent)
    , m_selection(std::move(selection))
{
    setObjectName(QStringLiteral("manageSubjectsDialog"));
    setWindowTitle(pick(u"إدارة المواد", u"Manage subjects"));
    auto *column = new QVBoxLayout(this);
    auto *title = new QLabel(windowTitle());
    StyleRole::set(title, StyleRole::dialogTitle);
    column->addWidget(title);

    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setSpacing(6);
    for (const Subject &subject : subjects) {
        auto *row = new QWidget;
        auto *rowLayout = new QVBoxLayout(row);
        rowLayout->setContentsMargins(0, 2, 0, 2);
        rowLayout->setSpacing(0);
        auto *box = new QCheckBox(subject.name);
        box->setObjectName(QStringLiteral("subjectCheck_") + subject.id);
        // Set before toggled is connected, so the starting ticks do not run the handler and the
        // given order stays as it was.
        box->setChecked(m_selection.contains(subject.id));
        auto *subtitle = new QLabel(pick(u"حسب جدول الأسعار", u"Per the price list"));
        StyleRole::set(subtitle, StyleRole::mutedText);
        subtitle->setContentsMargins(26, 0, 26, 0);
        rowLayout->addWidget(box, 0, Qt::AlignLeading);
        rowLayout->addWidget(subtitle);
        rows->addWidget(row);
        // Copied because the loop's reference ends here, while the handler runs as long as the box
        // lives.
        const QString id = subject.id;
        connect(box, &QCheckBox::toggled, this, [this, id](bool ticked) {
            // Removing first drops all copies of the id and sends a new tick to the end: from [a,
            // b], unticking a gives [b], and ticking it again gives [b, a]. Given ids that have no
            // box here stay in the selection.
            m_selection.removeAll(id);
            if (ticked)
                m_selection.append(id);
        });
    }
    rows->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumSize(400, 400);
    column->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new AppButton(pick(u"إلغاء", u"Cancel"), AppButtonType::text);
    cancel->setObjectName(QStringLiteral("manageSubjectsCancelButton"));
    auto *save = new AppButton(pick(u"حفظ", u"Save"));
    save->setObjectName(QStringLiteral("manageSubjectsSaveButton"));
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    connect(cancel, &AppButton::clicked, this, &QDialog::reject);
    connect(save, &AppButton::clicked, this, &QDialog::accept);
}

QCoro::Task<std::optional<QStringList>> ManageSubjectsDialog::ask(
    QWidget *parent, QList<Subject> subjects, QStringList selection)
{
    QPointer<ManageSubjectsDialog> dialog = new ManageSubjectsDialog(subjects, std::move(selection), parent);
    dialog->setModal(true);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    // The parent may have deleted its child dialog during the wait; the QPointer is then null.
    if (!dialog)
        co_return std::nullopt;
    // Deletion waits for the event loop, so selection() can still be read below.
    dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return dialog->selection();
}
