#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "features/students/bloc/students_event.h"
#include "features/students/bloc/students_state.h"
#include "features/students/domain/invitation_codes.h"
#include "platform/bloc.h"

class StudentsRepository;

// How a quick edit or a deletion ended: `error` holds the failure's text, none when the
// repository took the change (offline it is stored and queued, which counts as taken).
struct StudentChangeOutcome
{
    enum class Kind {
        updated,
        deleted,
    };
    Kind kind = Kind::updated;
    QString studentId;
    QString studentName;
    std::optional<QString> error;
};

// How a read of a student's invitation codes ended: the codes to show, or instead a `message` for
// the user (a failure when `isFailure`, else a warning that the student has none).
struct InvitationCodesOutcome
{
    QString studentId;
    InvitationCodes codes;
    std::optional<QString> message;
    bool isFailure = false;
};

// The roster's state holder: pages of 20 read through the repository, the search text and the two
// filters sent with every read, sorting in memory, and quick edits and deletions. A search is read
// once the typing pauses, and only the newest read of page 1 (a load, a search or a filter) is
// shown: an answer that a newer one overtook is dropped, and so is a next page read for the list
// it replaced. It also reads a student's invitation codes when a row asks for them.
class StudentsBloc final : public Bloc<StudentsEvent, StudentsState>
{
    Q_OBJECT
public:
    static constexpr int pageSize = 20;
    static inline const QString allStages = QStringLiteral("الكل");
    static inline const QString loadMoreFailurePrefix = QStringLiteral("Failed to load more students: ");
    // How long the search text must stay unchanged before it is read.
    static constexpr qint64 defaultSearchPauseMs = 300;
    // A longer search text is cut to this length: no name or phone is longer.
    static constexpr int maxSearchLength = 200;

    // `onDataChanged` runs after a deletion the repository took (the roster passes the centre's
    // recount of its figures).
    explicit StudentsBloc(
        StudentsRepository &repository, std::function<void()> onDataChanged = {}, QObject *parent = nullptr);

    // A copy of `students` ordered by the key, ascending by code unit: "name", "stage" or
    // "created_at" (the registration time). No key, or an empty one, gives the list itself; another
    // key gives it unsorted.
    static QList<Student> _sortStudents(const QList<Student> &students, const std::optional<QString> &key);

    // A caller that already waits for a pause in the typing reads each search at once (0).
    void setSearchPause(qint64 ms) { m_searchPauseMs = ms; }

signals:
    void changeFinished(const StudentChangeOutcome &outcome);
    void invitationCodesRead(const InvitationCodesOutcome &outcome);

private:
    QCoro::Task<> onLoad(LoadStudents event);
    QCoro::Task<> onLoadMore(LoadMoreStudents event);
    QCoro::Task<> onSearch(SearchStudents event);
    QCoro::Task<> onFilter(FilterStudents event);
    QCoro::Task<> onSort(SortStudents event);
    QCoro::Task<> onUpdate(UpdateStudent event);
    QCoro::Task<> onDelete(DeleteStudent event);
    QCoro::Task<> onShowInvitationCodes(ShowInvitationCodes event);

    // Reads page 1 for the state just emitted and shows it, unless a newer read began meanwhile.
    QCoro::Task<> readFirstPage(quint64 generation);
    // The figures of the centre's whole roster, for the header.
    QCoro::Task<> refreshRosterCounts();
    QCoro::Task<QList<Student>> readPage(int page);
    // The loaded students that pass the search text and the filters, in load order.
    QList<Student> _applyFilters() const;

    StudentsRepository &m_repository;
    std::function<void()> m_onDataChanged;
    // Every student loaded since the last read of page 1, in load order.
    QList<Student> m_loaded;
    // Bumped by every read of page 1 and by every change of the search text.
    quint64 m_generation = 0;
    qint64 m_searchPauseMs = defaultSearchPauseMs;
};
