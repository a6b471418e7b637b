#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class SupabaseClient;

// Where a user's centre was found. The look-ups run in this order and the first that finds one
// decides.
enum class CenterSource {
    Administrator,
    Teacher,
    Student,
    Metadata,
};

struct ResolvedCenter
{
    QString centerId;
    CenterSource source = CenterSource::Administrator;
    // What the look-up answered: the administered centre (id, name, is_active, approval_status),
    // the teacher's enrolment (center_id), the student's enrolment (center_id, status and the
    // centre embedded as "centers"); empty for metadata.
    QJsonObject row;
    // The centre's own row (at least id, name, is_active) when the look-up gave it.
    std::optional<QJsonObject> center;
};

// Hears each look-up, so that every caller writes its own log lines.
class CenterLookupObserver
{
public:
    virtual ~CenterLookupObserver() = default;
    virtual void lookingUp(CenterSource) { }
    virtual void found(const ResolvedCenter &) { }
    virtual void notFound(CenterSource) { }
    virtual void failed(CenterSource, std::exception_ptr) { }
};

// The one answer to "which centre does this user work in", asked by sign-in and by the centre
// context so the two can never disagree. The backend's own rows decide first: the centre the user
// administers (not deleted), an active teacher enrolment, an accepted student enrolment that was
// not deleted; the user's metadata comes last, read by CenterScope's rule. A failed look-up lets
// the next one decide; when none finds a centre and one of them failed, the answer is unknown and
// the resolution fails with that look-up's error. Every request has a time limit.
class CenterResolver final
{
public:
    static constexpr qint64 requestTimeLimitMs = 30'000;

    CenterResolver() = delete;

    // Asks through `client`, which the look-ups keep alive even if the program replaces its
    // client meanwhile. `userMetadata` none: the metadata step is skipped. `stillWanted`, asked
    // after each request, stops the look-ups when it turns false (the answer is then none). None:
    // every look-up answered and none found a centre.
    static QCoro::Task<std::optional<ResolvedCenter>> resolve(std::shared_ptr<SupabaseClient> client,
        QString userId, std::optional<QJsonObject> userMetadata,
        std::shared_ptr<CenterLookupObserver> observer = nullptr, std::function<bool()> stillWanted = {});
};
