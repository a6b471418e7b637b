/*
 * Keeps one user's live notification feed and unread count in step with the backend. Start-up
 * registers the device, joins the feed, counts the unread rows and then follows sign-in events,
 * which later leave or rejoin the feed. Each row that arrives is logged and triggers a new count,
 * sent out through unreadCountChanged. The channel and the listened user id are set and cleared
 * together by the start and stop methods, and the auth handler compares against them.
 */
#include "core/services/notification_service.h"

#include <QDateTime>

#include "core/error/app_exceptions.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/backend_requests.h"
#include "core/supabase/realtime_client.h"
#include "core/supabase/supabase_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/console.h"

using BackendRequests::currentError;

namespace {

const QString tag = QStringLiteral("[NotificationService] ");
const QString platformName = QStringLiteral("windows");

void log(const QString &emoji, const QString &text)
{
    Console::print(emoji + QLatin1Char(' ') + tag + text);
}

} // namespace

NotificationService &NotificationService::instance()
{
    // Allocated and not deleted, so the destructor runs only for instances made separately.
    static NotificationService *service = new NotificationService;
    return *service;
}

NotificationService::NotificationService(QObject *parent)
    : QObject(parent)
{
}

NotificationService::~NotificationService()
{
    _stopRealtimeListener();
}

QCoro::Task<> NotificationService::initialize()
{
    // The flag is set when the first run begins, so it says that start-up was begun, not that it
    // has finished.
    if (m_initialized)
        co_return;
    // Set before the first await: a second call while this one runs does nothing either.
    m_initialized = true;
    // The object may be destroyed while an await is suspended. The guarded pointer then turns
    // null, and each resume checks it before touching members.
    QPointer<NotificationService> self(this);
    _initLocalNotifications();
    co_await _registerDeviceToken();
    if (!self)
        co_return;
    // Joined before the first count, so a row delivered while that count is running brings a
    // recount of its own.
    _startRealtimeListener();
    co_await _updateUnreadCount();
    if (!self)
        co_return;
    // Reached without a signed-in user too, so a later sign-in can still start the feed.
    followSignIns();
    log(QStringLiteral("🔔"), QStringLiteral("Initialized for Admin Desktop"));
}

void NotificationService::showSystemErrorAlert(const QString &message, const QString &title)
{
    log(QStringLiteral("🔔"),
        QStringLiteral("System Error (Windows/Web - Not Displayed): ") + title + QStringLiteral(" - ")
            + message);
}

void NotificationService::_initLocalNotifications()
{
    log(QStringLiteral("ℹ️"), QStringLiteral("Local notifications are not supported on Windows/Web."));
}

QCoro::Task<> NotificationService::_registerDeviceToken()
{
    const std::optional<AuthUser> user = SupabaseClientManager::currentUser();
    if (!user)
        co_return;
    try {
        // The token is derived, not random: user id "42" gives "42_desktop_windows". A later start
        // by the same user produces the same user_id and token pair, so the upsert refreshes that
        // row instead of adding another.
        const QJsonObject row {
            { QStringLiteral("user_id"), user->id },
            { QStringLiteral("token"), user->id + QStringLiteral("_desktop_") + platformName },
            { QStringLiteral("platform"), platformName },
            { QStringLiteral("device_type"), platformName },
            { QStringLiteral("app_type"), QStringLiteral("admin") },
            // Local time without a zone, as the other devices of the user write it.
            { QStringLiteral("last_active"),
                Clock::instance().now().toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) },
        };
        co_await BackendRequests::from(QStringLiteral("device_tokens"))
            .upsert(row, QStringLiteral("user_id, token"))
            .execute();
        log(QStringLiteral("✅"), QStringLiteral("Device token registered"));
    } catch (const BackendException &error) {
        // A backend error with a code is logged with its message and code; one without a code
        // falls back to the general error text.
        if (!error.code().isEmpty())
            log(QStringLiteral("⚠️"),
                QStringLiteral("Failed to register token: ") + error.message() + QStringLiteral(" (code: ")
                    + error.code() + QStringLiteral(")"));
        else
            log(QStringLiteral("⚠️"), QStringLiteral("Failed to register token: ") + currentError());
    } catch (...) {
        // Swallowed like the backend errors above, so initialize() still goes on to the feed and
        // the count.
        log(QStringLiteral("⚠️"), QStringLiteral("Failed to register token: ") + currentError());
    }
}

void NotificationService::_startRealtimeListener()
{
    const std::optional<AuthUser> user = SupabaseClientManager::currentUser();
    if (!user)
        return;
    // Leaves any earlier channel first, since m_channel holds only one and would otherwise lose
    // track of it.
    _stopRealtimeListener();
    RealtimeChannel *channel
        = SupabaseClientManager::client().channel(QStringLiteral("notifications_") + user->id);
    QPointer<NotificationService> self(this);
    // The filter limits the feed to this user's rows, for example "user_id=eq.42". The handler is
    // attached before subscribe(), and it captures the guarded pointer because the channel belongs
    // to the client and may outlive this service.
    channel->onInsert(QStringLiteral("public"), QStringLiteral("notifications"),
        QStringLiteral("user_id=eq.") + user->id, [self](const QJsonObject &row) {
            if (!self || row.isEmpty())
                return;
            self->_showLocalNotification(row);
            // Counts again instead of adding one, so the number also reflects rows read elsewhere.
            // The handler cannot await, so the coroutine is started on its own.
            Async::start(self->_updateUnreadCount());
        });
    channel->subscribe();
    m_channel = channel;
    m_listenedUserId = user->id;
}

void NotificationService::_stopRealtimeListener()
{
    // The pointer is already null if the client destroyed the channel, and the client is only
    // asked for while it is initialized. Both members are cleared either way, so calling this with
    // no feed is harmless.
    if (m_channel && SupabaseClientManager::isInitialized())
        SupabaseClientManager::client().removeChannel(m_channel);
    m_channel = nullptr;
    m_listenedUserId.clear();
}

void NotificationService::_showLocalNotification(const QJsonObject &row)
{
    const QJsonValue title = row.value(QStringLiteral("title"));
    // A missing or non-string title is logged as the word null.
    log(QStringLiteral("🔔"),
        QStringLiteral("postgres notification (Windows/Web - Not Displayed): ")
            + (title.isString() ? title.toString() : QStringLiteral("null")));
}

QCoro::Task<> NotificationService::_updateUnreadCount()
{
    const std::optional<AuthUser> user = SupabaseClientManager::currentUser();
    if (!user)
        co_return;
    QPointer<NotificationService> self(this);
    try {
        // Counted by the backend: the rows themselves are not needed.
        const qint64 count = co_await BackendRequests::from(QStringLiteral("notifications"))
                                 .select(QStringLiteral("id"))
                                 .eq(QStringLiteral("user_id"), user->id)
                                 .eq(QStringLiteral("is_read"), false)
                                 .count();
        // The service may have gone during the request, so the signal is sent only through the
        // guarded pointer. The catch below needs no such check, as log() is a free function.
        if (self)
            emit self->unreadCountChanged(int(count));
    } catch (...) {
        log(QStringLiteral("⚠️"), QStringLiteral("Failed to update count: ") + currentError());
    }
}

// The feed belongs to the user signed in now: a sign-out leaves it, so that the next user on this
// machine never hears the previous one's notifications, and a sign-in joins the new user's feed.
void NotificationService::followSignIns()
{
    // The subscription object doubles as the marker that events are already followed, which
    // prevents a second handler.
    if (m_authSubscription || !SupabaseClientManager::isInitialized())
        return;
    m_authSubscription = std::make_unique<QObject>();
    // The callback captures this unguarded and relies on the context object passed with it, which
    // the service owns and destroys along with itself.
    SupabaseClientManager::auth().onAuthStateChange(
        m_authSubscription.get(), [this](const AuthStateChange &change) { onAuthEvent(change); });
}

void NotificationService::onAuthEvent(const AuthStateChange &change)
{
    if (change.event == AuthChangeEvent::SignedOut) {
        // Logged before the stop, which clears the user id this test depends on.
        if (!m_listenedUserId.isEmpty())
            log(QStringLiteral("🔕"), QStringLiteral("Signed out: leaving the notifications feed"));
        _stopRealtimeListener();
        return;
    }
    // Other events leave the feed as it is, and so does a sign-in that carries no session.
    if (change.event != AuthChangeEvent::SignedIn || !change.session)
        return;
    // A repeated sign-in of the same user keeps the live channel. If the channel has gone, the id
    // alone is not enough and the feed is joined again.
    if (m_channel && m_listenedUserId == change.session->user.id)
        return;
    // Replaces a previous user's feed; the user is read again from the client manager, not taken
    // from the event.
    _startRealtimeListener();
}
