/*
 * Fills the add/edit group dialog with its choices and stores the form it hands back. Loading
 * publishes subjects and rooms in one state change, then an edited group's stored slots in a
 * second one. Saving turns the form into a whole group and adds or updates it, depending on
 * whether a group was handed in. Both are coroutines sharing the holder's state, whose flags
 * decide whether a save may start, and both check that the holder still exists before using it
 * after a wait.
 */
#include "features/groups/bloc/group_editor_bloc.h"

#include <QPointer>

#include <algorithm>

#include "core/error/app_exceptions.h"
#include "core/error/user_facing_error.h"
#include "features/groups/data/groups_repository.h"
#include "features/subjects/data/subjects_repository.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace {

// Ids (1, A), (2, B), (1, C) give (1, C), (2, B): the repeat renames the first entry in place and
// adds none.
QList<SubjectChoice> choicesOf(const QList<Subject> &subjects)
{
    QList<SubjectChoice> choices;
    for (const Subject &subject : subjects) {
        auto seen = std::find_if(choices.begin(), choices.end(),
            [&](const SubjectChoice &choice) { return choice.id == subject.id; });
        if (seen != choices.end())
            seen->name = subject.name;
        else
            choices.append({ subject.id, subject.name });
    }
    return choices;
}

} // namespace

// The base is built before the members, so `group.has_value()` is read before `group` is moved
// into `m_group`. An edited group therefore starts with its slots pending, a new one does not.
GroupEditorBloc::GroupEditorBloc(std::optional<Group> group, GroupsRepository &groups,
    SubjectsRepository &subjects, GroupTimetableAccess timetable, QObject *parent)
    : Bloc(GroupEditorState { .freshSlotsPending = group.has_value() }, parent)
    , m_group(std::move(group))
    , m_groups(groups)
    , m_subjects(subjects)
    , m_timetable(std::move(timetable))
{
    on<LoadGroupEditor>([this](LoadGroupEditor) { return load(); });
    on<SaveGroupForm>([this](SaveGroupForm event) { return save(std::move(event.form)); });
}

QString GroupEditorBloc::subjectNameOf(const QString &subjectId) const
{
    for (const SubjectChoice &choice : state().subjects) {
        if (choice.id == subjectId)
            return choice.name;
    }
    return {};
}

QCoro::Task<> GroupEditorBloc::load()
{
    QPointer<GroupEditorBloc> alive(this);
    try {
        QCoro::Task<QList<Subject>> subjectsRead = m_subjects.getSubjects();
        const QList<Subject> subjects = co_await std::move(subjectsRead);
        if (!alive)
            co_return;
        QCoro::Task<QList<Room>> roomsRead = m_timetable.readRooms();
        const QList<Room> rooms = co_await std::move(roomsRead);
        if (!alive)
            co_return;
        // Published only once both reads are through: if the rooms fail, the subjects read before
        // them are not offered either and `choicesLoaded` stays false.
        emitChanged([&](GroupEditorState &next) {
            next.subjects = choicesOf(subjects);
            next.rooms = rooms;
            next.choicesLoaded = true;
            next.isLoading = false;
        });

        if (m_group) {
            // A failure here is caught apart from the outer one, so the subjects and rooms already
            // published stay usable.
            try {
                QCoro::Task<Group> groupRead = m_groups.getGroup(m_group->id);
                const Group fresh = co_await std::move(groupRead);
                if (!alive)
                    co_return;
                if (!fresh.sessions.isEmpty())
                    emitChanged([&fresh](GroupEditorState &next) { next.freshSessions = fresh.sessions; });
            } catch (...) {
                Console::print(QStringLiteral("Error fetching fresh group sessions in dialog: ")
                    + errorText(std::current_exception()));
            }
        }
    } catch (...) {
        Console::print(QStringLiteral("Error loading initial data: ") + errorText(std::current_exception()));
    }
    // A read can also fail after the dialog has gone, and the catch blocks end up here, so the
    // check is needed once more.
    if (!alive)
        co_return;
    // Runs after success and failure alike. When the subjects or rooms failed, this is the only
    // place that ends the loading state.
    emitChanged([](GroupEditorState &next) {
        next.isLoading = false;
        next.freshSlotsPending = false;
    });
}

QCoro::Task<> GroupEditorBloc::save(GroupForm form)
{
    // `saved` is never cleared, so one success ends saving for this holder, while a failed save
    // can be tried again.
    if (state().isLoading || state().isSaving || state().saved)
        co_return;
    if (form.sessions.isEmpty()) {
        emit notice(GroupEditorNotice::noSlot,
            QStringLiteral("⚠️ يجب إضافة موعد واحد على الأقل"));
        co_return;
    }
    QPointer<GroupEditorBloc> alive(this);
    // Set before the first wait, so a second save request arriving meanwhile is turned away by the
    // check above.
    emitChanged([](GroupEditorState &next) { next.isSaving = true; });
    try {
        const QString subjectName = subjectNameOf(form.subjectId.value_or(QString()));
        const Group group = form.toGroup(m_group, subjectName, Clock::instance().now());
        if (m_group) {
            QCoro::Task<> update = m_groups.updateGroup(group);
            co_await std::move(update);
        } else {
            QCoro::Task<Group> add = m_groups.addGroup(group);
            co_await std::move(add);
        }
        if (alive) {
            m_timetable.forgetCache();
            // The message goes out before `saved` is set, since that state closes the dialog.
            emit notice(GroupEditorNotice::saved, QStringLiteral("✅ تم الحفظ بنجاح"));
            emitChanged([](GroupEditorState &next) {
                next.isSaving = false;
                next.saved = true;
            });
            co_return;
        }
    } catch (...) {
        if (alive)
            emit notice(GroupEditorNotice::failed, QStringLiteral("❌ خطأ: ") + UserFacingError::current());
    }
    if (!alive)
        co_return;
    emitChanged([](GroupEditorState &next) { next.isSaving = false; });
}
