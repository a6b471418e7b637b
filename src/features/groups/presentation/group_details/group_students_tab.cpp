/*
 * Keeps four views in a stack (loading, failure, empty and the list of cards) and lets render()
 * choose one from the state. The first three are built once, while the cards are rebuilt on each
 * render that reaches the list. Clicks on cards and view buttons leave as the tab's own signals,
 * so the tab itself changes no data; a new state has to come back through render().
 */
#include "features/groups/presentation/group_details/group_students_tab.h"

#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/theme/style_role.h"
#include "features/groups/presentation/group_details/group_student_card.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/loading_indicator.h"

GroupStudentsTab::GroupStudentsTab(QWidget *parent)
    : QWidget(parent)
    , m_views(new QStackedWidget)
    , m_loading(new LoadingIndicator)
{
    setObjectName(QStringLiteral("groupStudentsTab"));
    m_loading->setObjectName(QStringLiteral("studentsLoading"));
    m_failure = buildFailureView();
    m_empty = buildEmptyView();

    auto *listContent = new QWidget;
    m_cardsColumn = new QVBoxLayout(listContent);
    m_cardsColumn->setContentsMargins(16, 16, 16, 96);
    m_cardsColumn->setSpacing(10);
    // The stretch stays the last item and keeps a short list at the top; render() inserts the
    // cards before it.
    m_cardsColumn->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("studentsList"));
    scroll->setWidget(listContent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_list = scroll;

    for (QWidget *view : { m_loading, m_failure, m_empty, m_list })
        m_views->addWidget(view);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_views);
}

// The order of the tests matters. Loading wins over everything, and a failed load shows the
// failure view only when there are no students to show, so a failed reload keeps those already in
// the state. The early returns leave the old cards in place behind the other view until a later
// render replaces them.
void GroupStudentsTab::render(const GroupDetailsState &state)
{
    if (state.isLoading()) {
        m_views->setCurrentWidget(m_loading);
        return;
    }
    if (state._enrollmentsLoadFailed && state._enrollments.isEmpty()) {
        m_views->setCurrentWidget(m_failure);
        return;
    }
    if (state._enrollments.isEmpty()) {
        m_views->setCurrentWidget(m_empty);
        return;
    }
    // A card's own menu may be what led here: the old cards go once that event is over.
    for (GroupStudentCard *card : std::as_const(m_cards)) {
        // A card stays in the layout until it is really deleted; hiding it makes the layout give
        // it no space in the meantime.
        card->hide();
        card->deleteLater();
    }
    m_cards.clear();
    for (const StudentGroupEnrollment &enrollment : state._enrollments) {
        // A student without a payment row is normal: the lookup then yields an empty optional,
        // which becomes a pending mark. The iterator is dereferenced only when a row was found.
        const auto row = state._paymentStatusByStudent.constFind(enrollment.studentId);
        auto *card = new GroupStudentCard(enrollment,
            PaymentMark::of(
                row == state._paymentStatusByStudent.cend() ? std::nullopt : std::optional(*row)));
        connect(card, &GroupStudentCard::collectRequested, this, &GroupStudentsTab::collectRequested);
        connect(card, &GroupStudentCard::transferRequested, this, &GroupStudentsTab::transferRequested);
        connect(card, &GroupStudentCard::withdrawRequested, this, &GroupStudentsTab::withdrawRequested);
        // The count includes hidden old cards and the stretch. With three old cards it is 4, so
        // the first new card goes to index 3, just before the stretch, and the state's order is
        // kept.
        m_cardsColumn->insertWidget(m_cardsColumn->count() - 1, card);
        m_cards.append(card);
    }
    m_views->setCurrentWidget(m_list);
}

QWidget *GroupStudentsTab::buildFailureView()
{
    QWidget *view = centredView(QStringLiteral("studentsFailure"), QStringLiteral("☁"),
        QStringLiteral("تعذّر تحميل قائمة الطلاب"), QStringLiteral("تحقق من الاتصال وأعد المحاولة"),
        QStringLiteral("retryButton"), QStringLiteral("إعادة المحاولة"));
    // The lookup relies on centredView() having given the button this same name; the two strings
    // must change together.
    connect(view->findChild<AppButton *>(QStringLiteral("retryButton")), &AppButton::clicked, this,
        &GroupStudentsTab::retryRequested);
    return view;
}

QWidget *GroupStudentsTab::buildEmptyView()
{
    // The message is passed empty, so this view has a title and a button but no second text.
    QWidget *view = centredView(QStringLiteral("studentsEmpty"), QStringLiteral("👥"),
        QStringLiteral("لا يوجد طلاب في هذه المجموعة"), QString(), QStringLiteral("addStudentButton"),
        QStringLiteral("إضافة طالب"));
    connect(view->findChild<AppButton *>(QStringLiteral("addStudentButton")), &AppButton::clicked, this,
        &GroupStudentsTab::enrollRequested);
    return view;
}

// Builds the layout shared by the failure and empty views, centred by a stretch above and below.
// The view is returned without a parent and belongs to the tab once the constructor adds it to the
// stack.
QWidget *GroupStudentsTab::centredView(const QString &name, const QString &icon, const QString &title,
    const QString &message, const QString &buttonName, const QString &buttonText)
{
    auto *view = new QWidget;
    view->setObjectName(name);
    auto *column = new QVBoxLayout(view);
    column->setSpacing(10);
    column->addStretch(1);
    auto *iconLabel = new QLabel(icon);
    iconLabel->setAlignment(Qt::AlignCenter);
    QFont big = iconLabel->font();
    // Only the size unit that the font really uses can be scaled: 14 pixels become 42, while a
    // font set in points reports -1 pixels and takes the other branch.
    if (big.pixelSize() > 0)
        big.setPixelSize(big.pixelSize() * 3);
    else
        big.setPointSizeF(big.pointSizeF() * 3);
    iconLabel->setFont(big);
    StyleRole::set(iconLabel, StyleRole::mutedText);
    column->addWidget(iconLabel);
    auto *titleLabel = new QLabel(title);
    titleLabel->setObjectName(name + QStringLiteral("Title"));
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setWordWrap(true);
    StyleRole::set(titleLabel, StyleRole::emptyTitle);
    column->addWidget(titleLabel);
    if (!message.isEmpty()) {
        auto *messageLabel = new QLabel(message);
        messageLabel->setAlignment(Qt::AlignCenter);
        messageLabel->setWordWrap(true);
        StyleRole::set(messageLabel, StyleRole::emptyMessage);
        column->addWidget(messageLabel);
    }
    auto *button = new AppButton(buttonText);
    button->setObjectName(buttonName);
    // The alignment keeps the button at its own width; without it the column would stretch it
    // across the view.
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}
