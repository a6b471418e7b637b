#pragma once

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QStringList>

#include <functional>

#include "features/groups/bloc/smart_enrollment_bloc.h"
#include "shared/models/group_models.h"

class AppButton;
class CenterProvider;
class CircularSpinner;
class GroupsRepository;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class SmartEnrollmentEmptyView;
class SmartStudentCard;

// Enrols several students into one group at once. It offers the students of the group's subject
// (all the centre's students for an independent teacher, or when the subject has none), narrows
// them as the user types, and enrols the chosen ones in the order they were chosen. Candidates
// who attend another group on the same weekday are shown but cannot be chosen. It closes itself
// after an enrolment that took everyone; `onEnrolled` runs after every enrolment that took anyone.
// It draws its state holder's state and sends it what the user does.
class SmartEnrollmentDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SmartEnrollmentDialog)
public:
    SmartEnrollmentDialog(Group group, std::function<void()> onEnrolled, GroupsRepository &groups,
        CenterProvider &center, QWidget *parent);

    // Opens the dialog modally over `parent`'s window without waiting for it; it deletes itself
    // once closed.
    static SmartEnrollmentDialog *showFor(QWidget *parent, Group group, std::function<void()> onEnrolled,
        GroupsRepository &groups, CenterProvider &center);

    const Group &group() const { return m_bloc.group(); }
    const SmartEnrollmentState &state() const { return m_bloc.state(); }
    // The card of every shown candidate, in the list's order.
    QList<SmartStudentCard *> cards() const { return m_cards; }

private:
    void onNotice(SmartEnrollmentNotice kind, const QString &message);

    void buildUi();
    QWidget *buildSearch();
    QWidget *_buildStudentsList();
    QWidget *buildLoadingView();
    QWidget *buildListView();
    QWidget *buildFooter();
    void applyTheme();
    void render();
    void renderCards();
    // Messages show in the window the dialog was opened over, so they outlive the dialog.
    QWidget *messageHost();

    std::function<void()> m_onEnrolled;
    SmartEnrollmentBloc m_bloc;

    QFrame *m_searchBox = nullptr;
    QLabel *m_searchIcon = nullptr;
    QLineEdit *m_search = nullptr;
    QToolButton *m_clearSearch = nullptr;
    QStackedWidget *m_views = nullptr;
    QWidget *m_loadingView = nullptr;
    QWidget *m_listView = nullptr;
    SmartEnrollmentEmptyView *m_emptyView = nullptr;
    QFrame *m_allNotice = nullptr;
    QLabel *m_allNoticeIcon = nullptr;
    QLabel *m_count = nullptr;
    QPushButton *m_selectAll = nullptr;
    QPushButton *m_clearSelection = nullptr;
    QVBoxLayout *m_cardsColumn = nullptr;
    QList<SmartStudentCard *> m_cards;
    QStringList m_cardIds;
    QLabel *m_selectedBadge = nullptr;
    QPushButton *m_cancel = nullptr;
    CircularSpinner *m_enrollSpinner = nullptr;
    AppButton *m_enroll = nullptr;
};
