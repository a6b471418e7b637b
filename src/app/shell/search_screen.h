#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class CenterProvider;
class ClockTimer;
class GroupsBloc;
class GroupsList;
class GroupsRepository;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class StudentsBloc;
class StudentsList;
class StudentsRepository;

// The global search ("/search"): one field whose text, once the user has paused for 300 ms, goes
// to a students and a groups state holder, shown on two tabs, students first. A text equal to the
// last one sent is not sent again. Until the centre context names a centre only a spinner shows;
// the tabs are built when it arrives. The holders live as long as the screen: the students one is
// made with the tabs, the groups one when its tab is first shown or the first search is sent.
class SearchScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchScreen)
public:
    static constexpr int debounceMs = 300;

    SearchScreen(StudentsRepository &students, GroupsRepository &groups, CenterProvider &center,
        QWidget *parent = nullptr);
    ~SearchScreen() override;

    // None until made.
    StudentsBloc *studentsBloc() const { return m_studentsBloc.get(); }
    GroupsBloc *groupsBloc() const { return m_groupsBloc.get(); }

private:
    void render();
    QWidget *buildPage();
    QWidget *buildField();
    void ensureGroupsBloc();
    void _onSearchChanged(const QString &text);
    void sendSearch(const QString &text);

    StudentsRepository &m_studentsRepository;
    GroupsRepository &m_groupsRepository;
    CenterProvider &m_center;
    QWidget *m_waiting;
    QWidget *m_page = nullptr;
    QLineEdit *_searchController = nullptr;
    QToolButton *m_clearButton = nullptr;
    QTabWidget *_tabController = nullptr;
    GroupsList *m_groupsList = nullptr;
    ClockTimer *_debounceTimer;
    QString m_pendingText;
    QString _lastQuery;
    std::unique_ptr<StudentsBloc> m_studentsBloc;
    std::unique_ptr<GroupsBloc> m_groupsBloc;
};
