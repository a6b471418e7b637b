#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

#include "features/groups/bloc/groups_management_bloc.h"
#include "features/groups/domain/groups_insights.h"
#include "features/groups/presentation/groups_management/groups_filter_chips.h"
#include "shared/models/group_models.h"

class AppButton;
class CardEntrance;
class CenterProvider;
class EntranceSlot;
class GroupsFilterChips;
class GroupsHeader;
class GroupsRepository;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class ScheduleRepository;
class SubjectsRepository;
struct GroupDialogServices;

// The root's services the groups screen reads and writes through; they outlive the screen.
struct GroupsScreenServices
{
    GroupsRepository &groups;
    SubjectsRepository &subjects;
    ScheduleRepository &schedule;
    CenterProvider &center;
};

// The attendance pages the screen opens, built by the composition root; a missing one is not
// offered.
struct GroupsScreenPages
{
    // The live QR attendance session of one group.
    std::function<QWidget *(const Group &group)> liveAttendance;
    // The centre-wide attendance QR code.
    std::function<QWidget *()> centreQr;
};

// The centre's groups at a glance: the banner with its figures, the smart insights, the search
// field with the status, grade and subject chips, and one card per group that opens its details,
// its live attendance, its edit dialog or its deletion. It draws its state holder's state and sends
// it what the user does; the reads, the deletion and what follows them are the holder's.
class GroupsManagementScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GroupsManagementScreen)
public:
    static constexpr int fabMargin = 24;

    GroupsManagementScreen(GroupsScreenServices services, GroupsScreenPages pages, QWidget *parent = nullptr);
    ~GroupsManagementScreen() override;

    const QList<Group> &loadedGroups() const { return m_bloc.state().groups; }
    bool isLoading() const { return m_bloc.state().loading; }
    const GroupFilters &filters() const { return m_bloc.state().filters; }
    QString searchText() const { return m_bloc.state().searchText; }

    // The loaded groups whose name, teacher or subject contains the search text (both sides
    // lower-cased, the text not trimmed); all of them for an empty text.
    QList<Group> _filteredGroups() const;
    QList<GroupInsight> _analyzeGroups() const;
    // A forced reload, awaited as pulling the list down is (F5 and the refresh button).
    QCoro::Task<> refresh() { return m_bloc.loadGroups(true); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _showAddGroupDialog();
    void _showEditGroupDialog(const Group &group);
    QCoro::Task<> _showGroupDetails(Group group);
    void _confirmDeleteGroup(const Group &group);
    void onNotice(GroupsManagementNotice kind, const QString &message);
    void openAttendance(const Group &group);
    void openCentreQr();
    void applyFilters(const GroupFilters &filters);
    void onInsightAction(const GroupInsight &insight);
    void onSearchEdited(const QString &text);
    // Redraws what the holder's new state changed.
    void onStateChanged();

    // Everything drawn from the state; renderBody() only the list part.
    void render();
    void renderInsights();
    void renderChips();
    void renderBody();
    QWidget *buildSearchPanel();
    QWidget *_buildSmartInsights();
    QWidget *_buildEmptyState();
    QWidget *_buildGroupCard(const Group &group);
    GroupDialogServices dialogServices() const;
    void placeFab();

    GroupsScreenServices m_services;
    GroupsScreenPages m_pages;
    GroupsManagementBloc m_bloc;
    // The state last drawn: a change of the groups or of the loading redraws the list.
    GroupsManagementState m_drawn;

    CardEntrance *m_entrance;
    QScrollArea *m_scroll;
    GroupsHeader *m_header;
    QVBoxLayout *m_insightsHost;
    GroupsFilterChips *m_chips;
    QLineEdit *m_search;
    QToolButton *m_clearSearch;
    QVBoxLayout *m_bodyHost;
    QList<EntranceSlot *> m_cardSlots;
    AppButton *m_fab;
};
