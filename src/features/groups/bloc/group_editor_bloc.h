#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "features/groups/bloc/group_editor_event.h"
#include "features/groups/bloc/group_editor_state.h"
#include "features/groups/bloc/group_timetable_access.h"
#include "platform/bloc.h"

class GroupsRepository;
class SubjectsRepository;

// The add/edit group dialog's state holder: reads the subjects and rooms it offers, an edited
// group's slots as stored, and saves the form (a new group, or the edited one) one save at a time.
// After a save the timetable's cache is dropped, since the group's slots are part of it.
class GroupEditorBloc final : public Bloc<GroupEditorEvent, GroupEditorState>
{
    Q_OBJECT
public:
    // `group` is the group edited, none for a new one. The repositories must outlive the holder.
    GroupEditorBloc(std::optional<Group> group, GroupsRepository &groups, SubjectsRepository &subjects,
        GroupTimetableAccess timetable, QObject *parent = nullptr);

    bool isEditing() const { return m_group.has_value(); }
    // The name of a subject offered; empty when none has that id.
    QString subjectNameOf(const QString &subjectId) const;

signals:
    // A message for the user.
    void notice(GroupEditorNotice kind, const QString &message);

private:
    QCoro::Task<> load();
    QCoro::Task<> save(GroupForm form);

    std::optional<Group> m_group;
    GroupsRepository &m_groups;
    SubjectsRepository &m_subjects;
    GroupTimetableAccess m_timetable;
};
