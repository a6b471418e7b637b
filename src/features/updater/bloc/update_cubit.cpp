/*
 * Drives an update from the version check through the download to the installation, and publishes
 * each stage as a state. A check leads to UpdateAvailable, downloadUpdate() to
 * UpdateReadyToInstall with the saved path, and installUpdate() takes that path on. The states
 * double as locks: a check or a download in progress is recognised by the state held. At most one
 * download stream is owned at a time, and it is let go through deleteLater() because its signals
 * lead back here. The version that failed on this machine is kept between calls and filters the
 * check at the start.
 */
#include "features/updater/bloc/update_cubit.h"

#include <QFileInfo>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>

#include "core/error/app_exceptions.h"
#include "core/monitoring/app_logger.h"
#include "core/offline/network_monitor.h"
#include "core/services/app_version_resolver.h"
#include "features/updater/domain/entities/update_exception.h"
#include "features/updater/domain/entities/version.h"
#include "platform/app_paths.h"

// The three use cases are built from *m_repository, so m_repository must stay declared above them:
// members are initialised in the order of their declaration, not of this list.
UpdateCubit::UpdateCubit(
    std::unique_ptr<UpdateRepository> repository, NetworkMonitor &network, QObject *parent)
    : Cubit(UpdateInitial {}, parent)
    , m_repository(std::move(repository))
    , m_network(network)
    , m_check(*m_repository)
    , m_download(*m_repository)
    , m_apply(*m_repository)
    , m_runningVersion(AppVersionResolver::fallbackVersion)
{
}

QCoro::Task<> UpdateCubit::loadRunningVersion()
{
    // The cubit may be destroyed while the version is being read. The coroutine can still resume
    // then, and the QPointer, null by that time, keeps it from touching members.
    const QPointer<UpdateCubit> alive(this);
    const QString version = co_await AppVersionResolver::resolve();
    if (!alive || isClosed() || version == m_runningVersion)
        co_return;
    m_runningVersion = version;
    emit runningVersionChanged();
}

// Letting the unique_ptr delete the stream would skip cancel(). In FileDownload, for instance,
// cancel() removes the partial file, while its destructor only stops the transfer.
UpdateCubit::~UpdateCubit()
{
    stopDownload();
}

// Ends in UpdateInitial, UpdateFailure or UpdateAvailable unless the cubit is destroyed on the
// way. The request needs the running version, so that is resolved first, and the failed version is
// read only once a release has been found.
QCoro::Task<> UpdateCubit::checkForUpdates(CheckOrigin origin)
{
    if (std::holds_alternative<UpdateChecking>(state()) || std::holds_alternative<UpdateDownloading>(state()))
        co_return;
    // Going offline is no failure: the state falls back to UpdateInitial, which also replaces an
    // earlier failure or offer on the screen.
    if (!m_network.isOnline()) {
        AppLogger::info(QStringLiteral(
            "ℹ️ الجهاز في وضع الأوفلاين — إلغاء فحص التحديثات الشبكي"));
        emitState(UpdateInitial {});
        co_return;
    }
    const QPointer<UpdateCubit> alive(this);
    // Checking before the version is read: a second call meanwhile must find the check running.
    emitState(UpdateChecking {});
    const QString running = co_await AppVersionResolver::resolve();
    if (!alive)
        co_return;
    AppLogger::info(QStringLiteral("🔍 بدء فحص التحديثات المتاحة... النسخة الحالية: ") + running);
    QCoro::Task<Result<std::optional<AppVersionInfo>>> checking = m_check.call(running);
    const Result<std::optional<AppVersionInfo>> result = co_await std::move(checking);
    if (!alive)
        co_return;
    if (result.isFailure()) {
        const QString message = result.failure().message();
        AppLogger::error(QStringLiteral("❌ فشل فحص التحديثات: ") + message, QVariant(), std::nullopt,
            ErrorSource::network);
        emitState(UpdateFailure {
            message, UpdateFailureStep::check, UpdateFailureCause::of(result.failure().exception()) });
        co_return;
    }
    // A successful result without a value means that there is no newer release, unlike a failure,
    // which is handled above.
    if (!result.value()) {
        AppLogger::info(
            QStringLiteral("✨ التطبيق محدث بالفعل لأحدث نسخة (") + running + QStringLiteral(")."));
        emitState(UpdateInitial {});
        co_return;
    }
    // The reference points into `result`, a local of the coroutine, so it stays valid across the
    // wait below.
    const AppVersionInfo &release = *result.value();
    QCoro::Task<std::optional<QString>> readingFailed = m_repository->getFailedUpdateVersion();
    m_failedVersion = co_await std::move(readingFailed);
    if (!alive)
        co_return;
    // Only the check at the start hides such a release. A check by the user goes on to
    // UpdateAvailable, and failedHere() lets the screens tell that it failed before.
    if (origin == CheckOrigin::start && failedHere(release)) {
        AppLogger::info(QStringLiteral("ℹ️ الإصدار ") + release.version
            + QStringLiteral(" فشل تشغيله على هذا الجهاز من قبل — يُعرض عند الفحص اليدوي فقط"));
        emitState(UpdateInitial {});
        co_return;
    }
    AppLogger::success(QStringLiteral("🆕 يوجد تحديث متاح: ") + release.version,
        QVariantMap { { QStringLiteral("version"), release.version },
            { QStringLiteral("is_mandatory"), release.isMandatory },
            { QStringLiteral("running_version"), running } });
    emitState(UpdateAvailable { release });
}

// Compares parsed versions rather than their text. Without a recorded failure the answer is false
// and nothing is parsed.
bool UpdateCubit::failedHere(const AppVersionInfo &release) const
{
    return m_failedVersion && Version::parse(*m_failedVersion) == Version::parse(release.version);
}

QString UpdateCubit::downloadFolder()
{
    return AppPaths::temporary() + QStringLiteral("/updates");
}

// For version 2.1.0 and an address whose path ends in "/files/Setup.EXE", the name becomes
// "setup.exe" and the result ends in "/updates/update_2.1.0.exe". A path ending in a slash has an
// empty last segment and throws.
QString UpdateCubit::downloadTarget(const AppVersionInfo &release)
{
    // The file's kind is that of the last segment of the address's path: "app.exe.zip" is an
    // archive, and a query naming an ".exe" changes nothing.
    const QString name = QUrl(release.downloadUrl).path().section(QLatin1Char('/'), -1).toLower();
    QString extension;
    if (name.endsWith(QLatin1String(".exe")))
        extension = QStringLiteral("exe");
    else if (name.endsWith(QLatin1String(".zip")))
        extension = QStringLiteral("zip");
    else
        throw UpdateException(UpdateFailureReason::unsupportedFile, unsupportedFileType);
    return downloadFolder() + QStringLiteral("/update_") + release.version + QLatin1Char('.') + extension;
}

void UpdateCubit::downloadUpdate(const AppVersionInfo &release)
{
    // A closed cubit must not start a stream, since close() has already done its stopping.
    if (isClosed() || std::holds_alternative<UpdateDownloading>(state()))
        return;
    AppLogger::info(QStringLiteral("📥 بدء تحميل التحديث بالخلفية: ") + release.version);
    // The state changes before the set-up, so listeners see the download at 0 even if the address
    // is then rejected and UpdateFailure follows with the step prepareDownload.
    emitState(UpdateDownloading { release, 0 });
    QString target;
    try {
        target = downloadTarget(release);
        stopDownload();
        m_stream = m_download.call(release, target);
    } catch (...) {
        const QString message
            = QStringLiteral("خطأ أثناء تهيئة تحميل التحديث: ") + errorText(std::current_exception());
        AppLogger::error(message, std::current_exception(), std::nullopt, ErrorSource::frontend);
        emitState(UpdateFailure {
            message, UpdateFailureStep::prepareDownload, UpdateFailureCause::of(std::current_exception()) });
        return;
    }
    DownloadProgressStream *stream = m_stream.get();
    // The lambdas capture copies of the release and the path, because the signals arrive after
    // this call has returned and its references may be gone.
    connect(stream, &DownloadProgressStream::progressed, this, [this, release](double share) {
        emitState(UpdateDownloading { release, share });
    });
    // Both endings go to one handler, which tells them apart by stream->error(). The captured
    // pointer lets it recognise a stream that is no longer the current one.
    connect(stream, &DownloadProgressStream::finished, this,
        [this, stream, release, target] { onDownloadEnded(stream, release, target); });
    connect(stream, &DownloadProgressStream::failed, this,
        [this, stream, release, target] { onDownloadEnded(stream, release, target); });
    // Listening starts last, so that every handler is connected before the stream can report
    // anything. FileDownload, for one, sends its request only here.
    stream->listen();
}

void UpdateCubit::onDownloadEnded(
    DownloadProgressStream *stream, const AppVersionInfo &release, const QString &target)
{
    // A stream that was replaced or stopped must not change the state of the current download.
    if (m_stream.get() != stream)
        return;
    // The stream is still inside its own signal: it goes once that is over.
    m_stream.release()->deleteLater();
    // The stream can still be asked for its error, as deleteLater() only takes effect back in the
    // event loop. A null error means the file is complete.
    if (const std::exception_ptr &error = stream->error()) {
        const QString message = QStringLiteral("فشل تحميل الملف: ") + errorText(error);
        AppLogger::error(message, error, std::nullopt, ErrorSource::network);
        emitState(UpdateFailure { message, UpdateFailureStep::download, UpdateFailureCause::of(error) });
        return;
    }
    AppLogger::success(QStringLiteral("✅ اكتمل تحميل ملف التحديث بنجاح."));
    emitState(UpdateReadyToInstall { release, target });
}

// An empty result from the use case means success. Otherwise it carries the step at which the
// installation stopped, which goes into UpdateFailure beside the cause.
QCoro::Task<> UpdateCubit::installUpdate(AppVersionInfo release, QString filePath)
{
    const QPointer<UpdateCubit> alive(this);
    AppLogger::info(QStringLiteral("⚡ بدء تثبيت التحديث وتغيير الملفات..."));
    emitState(UpdateApplying {});
    // The next resolve reads the version again: after an installation it may be another.
    AppVersionResolver::reset();
    QCoro::Task<std::optional<ApplyUpdateUseCase::Stopped>> applying
        = m_apply.call(std::move(release), std::move(filePath));
    const std::optional<ApplyUpdateUseCase::Stopped> stopped = co_await std::move(applying);
    if (!alive)
        co_return;
    if (stopped) {
        const QString message = stopped->failure.message();
        AppLogger::error(QStringLiteral("❌ فشل تثبيت التحديث: ") + message, QVariant(), std::nullopt,
            ErrorSource::frontend);
        emitState(
            UpdateFailure { message, stopped->step, UpdateFailureCause::of(stopped->failure.exception()) });
        co_return;
    }
    emitState(UpdateSuccess {});
}

// Does nothing when the last installation left no failure. Otherwise the failed version is stored,
// read back into m_failedVersion and only then announced, so failedHere() already answers
// correctly when listeners react.
QCoro::Task<> UpdateCubit::checkPreviousUpdateStatus()
{
    const QPointer<UpdateCubit> alive(this);
    QCoro::Task<bool> reading = m_repository->checkLastUpdateFailed();
    const bool failed = co_await std::move(reading);
    if (!alive || !failed)
        co_return;
    AppLogger::warning(
        QStringLiteral(
            "⚠️ تم رصد فشل في تحديث التطبيق السابق — لم يبدأ الإصدار الجديد على هذا "
            "الجهاز فأُعيد الإصدار السابق"),
        QVariant(), ErrorSource::frontend);
    // The release that failed is known before any screen tells the failure.
    QCoro::Task<> remembering = m_repository->rememberFailedUpdate();
    co_await std::move(remembering);
    QCoro::Task<std::optional<QString>> readingFailed = m_repository->getFailedUpdateVersion();
    std::optional<QString> failedVersion = co_await std::move(readingFailed);
    if (!alive)
        co_return;
    m_failedVersion = std::move(failedVersion);
    emitState(UpdateRollbackDetected {});
    // Cleared last: a run that ends before this point leaves the mark for the next start to
    // report.
    QCoro::Task<> clearing = m_repository->clearLastUpdateStatus();
    co_await std::move(clearing);
}

// The download folder is emptied only while no stream is held, since a running download writes
// into that same folder. The report of the earlier run is awaited before the check, because its
// outcome decides whether a check follows.
QCoro::Task<> UpdateCubit::checkAtStart()
{
    const QPointer<UpdateCubit> alive(this);
    // Installed, refused, cut short or left for later in an earlier run: none is used again.
    if (!m_stream)
        m_repository->discardDownloads(downloadFolder());
    QCoro::Task<> previous = checkPreviousUpdateStatus();
    co_await std::move(previous);
    // A check would replace the failure before any screen has told it.
    if (!alive || std::holds_alternative<UpdateRollbackDetected>(state()))
        co_return;
    QCoro::Task<> checking = checkForUpdates(CheckOrigin::start);
    co_await std::move(checking);
}

// The stream is stopped first, so none of its signals reaches a closed cubit.
void UpdateCubit::close()
{
    stopDownload();
    Cubit::close();
}

// Disconnecting comes before cancel(), so nothing the stream emits while being cancelled can
// change the state. Deletion is deferred because a listener to a progress state may call this from
// inside the stream's own signal. Afterwards m_stream is null, so a second call does nothing.
void UpdateCubit::stopDownload()
{
    if (!m_stream)
        return;
    m_stream->disconnect(this);
    m_stream->cancel();
    m_stream.release()->deleteLater();
}
