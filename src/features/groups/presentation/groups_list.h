#pragma once

#include <QWidget>

class GroupsBloc;
class ResultsStack;

// The groups tab of the global search: the state holder's matching groups as cards (name; subject
// and teacher; schedule and place; occupancy). A spinner while the holder loads, the search-off
// icon with "لا توجد مجموعات" when nothing matches; a failed load keeps what was shown. The cards
// open nothing. The dark flag and the texts follow the theme.
class GroupsList final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GroupsList)
public:
    explicit GroupsList(GroupsBloc &bloc, QWidget *parent = nullptr);

private:
    void render();

    GroupsBloc &m_bloc;
    ResultsStack *m_results;
};
