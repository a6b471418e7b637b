#pragma once

#include <QList>
#include <QWidget>

#include "features/groups/bloc/group_details_state.h"

class GroupStudentCard;
class QStackedWidget;
class QVBoxLayout;

// The group page's first tab: a spinner while it loads, a failure view with a retry when the
// students could not be read, an empty view that offers to enrol, else one card per student.
class GroupStudentsTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GroupStudentsTab)
public:
    explicit GroupStudentsTab(QWidget *parent = nullptr);

    void render(const GroupDetailsState &state);
    QList<GroupStudentCard *> cards() const { return m_cards; }

signals:
    void retryRequested();
    void enrollRequested();
    void collectRequested(const StudentGroupEnrollment &enrollment);
    void transferRequested(const StudentGroupEnrollment &enrollment);
    void withdrawRequested(const StudentGroupEnrollment &enrollment);

private:
    QWidget *buildFailureView();
    QWidget *buildEmptyView();
    QWidget *centredView(const QString &name, const QString &icon, const QString &title,
        const QString &message, const QString &buttonName, const QString &buttonText);

    QStackedWidget *m_views;
    QWidget *m_loading;
    QWidget *m_failure;
    QWidget *m_empty;
    QWidget *m_list;
    QVBoxLayout *m_cardsColumn = nullptr;
    QList<GroupStudentCard *> m_cards;
};
