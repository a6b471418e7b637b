/*
 * Makes downloads and installations fail in known ways and compares the sentence the dialog shows,
 * in Arabic and in English. A table row arranges the server's answer and the release, an optional
 * hook changes the surroundings just before the step that is to fail, and failureShown() clicks
 * through the dialog until the failure text appears. The server reads `status` and `served` at
 * each request, so they have to be set before the click. The case that needs an answer timed by
 * hand is driven in the test's own loop.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <optional>

#include "core/l10n/app_strings.h"
#include "core/offline/network_monitor.h"
#include "features/updater/bloc/update_cubit.h"
#include "features/updater/data/data_sources/update_local_data_source_impl.h"
#include "features/updater/data/data_sources/update_remote_data_source_impl.h"
#include "features/updater/data/fake_process_launcher.h"
#include "features/updater/data/file_size_limit.h"
#include "features/updater/data/hand_written_server.h"
#include "features/updater/data/release_check.h"
#include "features/updater/data/repositories/update_repository_impl.h"
#include "features/updater/data/zip_writer.h"
#include "features/updater/presentation/update_prompt_dialog.h"
#include "support/fake_http_server.h"
#include "support/screen_test.h"
#include "support/test_environment.h"

namespace {

// Downloads and installations that fail, each for its own reason, from the update dialog: the
// release is served on 127.0.0.1 and staged beside a program folder of the test's own, with a fake
// launcher in place of starting the program again.
class UpdateFailureReasonTest : public ScreenWindowTest
{
protected:
    UpdateFailureReasonTest()
    {
        QDir().mkpath(folder);
        QFile program(folder + "/kestrova");
        if (program.open(QIODevice::WriteOnly))
            program.write("program 1.0.12");
        port = server.listen(0);
        // Has to follow listen(), which gives the port: the allowed origin names it, and the
        // release addresses are built from the same number.
        qputenv(ReleaseCheck::localOriginVariable, QStringLiteral("http://127.0.0.1:%1").arg(port).toUtf8());
        resize(1280, 860);
        window.show();
    }

    // The variable belongs to the whole process, so it is cleared for the tests that follow. A
    // dialog can still be open when a wait fails; it is deleted here because its parent window is
    // inherited and so outlives this class's cubit, which the dialog was given.
    ~UpdateFailureReasonTest() override
    {
        qunsetenv(ReleaseCheck::localOriginVariable);
        for (auto *dialog : window.findChildren<UpdatePromptDialog *>())
            delete dialog;
    }

    static QString digestOf(const QByteArray &bytes)
    {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }

    // Goes through a file because writeZip() writes to a path, while the server and the digest
    // need the bytes. The next call writes to the same path, so the caller keeps the returned
    // bytes and not the file.
    static QByteArray zipOf(const QList<ZipItem> &items)
    {
        const QString path = TestEnvironment::tempPath() + "/built.zip";
        EXPECT_TRUE(writeZip(path, items));
        QFile zip(path);
        return zip.open(QIODevice::ReadOnly) ? zip.readAll() : QByteArray();
    }

    // A release of `bytes` at `address` (the test's server when none), published with `checksum`
    // (the bytes' own when none).
    AppVersionInfo releaseOf(const QByteArray &bytes, const QString &address = {},
        const std::optional<QString> &checksum = std::nullopt) const
    {
        AppVersionInfo info;
        info.id = "r-1.0.13+2";
        info.version = "1.0.13+2";
        info.platform = "linux_offline";
        info.downloadUrl
            = address.isEmpty() ? QStringLiteral("http://127.0.0.1:%1/kestrova.zip").arg(port) : address;
        info.checksum = checksum.value_or(digestOf(bytes));
        // Taken from the real bytes even when another checksum is given, so that such a release is
        // wrong in its digest alone.
        info.fileSize = bytes.size();
        return info;
    }

    // Opens the dialog for `release`, starts its download and, with `install`, its installation
    // once it is ready; `before` runs just before the step that is to fail. Gives the failure as
    // the dialog shows it.
    QString failureShown(const AppVersionInfo &release, bool install, const std::function<void()> &before)
    {
        UpdatePromptDialog *dialog = UpdatePromptDialog::show(&window, cubit, release);
        settle();
        // Without an installation the download is what should fail, so the hook runs ahead of its
        // click. With one, it waits until the download is ready, which keeps the download itself
        // untouched.
        if (!install && before)
            before();
        click("updateDownloadButton");
        if (install) {
            // Problems come back as text in angle brackets instead of an assertion: the caller's
            // comparison then fails and prints it. The number is the index of the state the cubit
            // was left in.
            if (!drive([&] { return shown("updateRestartButton") != nullptr; }))
                return QStringLiteral("<no download: %1>").arg(int(cubit.state().index()));
            if (before)
                before();
            click("updateRestartButton");
        }
        const bool failed = drive([&] { return shown("updateFailureMessage") != nullptr; });
        const QString text = failed ? messageShownWhole(dialog)
                                    : QStringLiteral("<no failure: %1>").arg(int(cubit.state().index()));
        // The text has been copied by now. The dialog goes before the next case opens its own, so
        // that a lookup by object name does not meet this one's label.
        delete dialog;
        return text;
    }

    // The failure's text, or what keeps the user from reading all of it: the box must be as tall
    // as the wrapped text at its width, and lie wholly inside the dialog.
    QString messageShownWhole(UpdatePromptDialog *dialog)
    {
        // Sizes are only worth measuring once the layout has run for the new text.
        settle();
        auto *label = find<QLabel>("updateFailureMessage");
        const QWidget *box = find<QWidget>("updateFailureBox");
        const int needed = label->heightForWidth(label->width());
        if (label->height() < needed)
            return QStringLiteral("<cut: %1 of %2 px shown> %3")
                .arg(label->height())
                .arg(needed)
                .arg(label->text());
        // The box's position is relative to its own parent, so it is mapped to the dialog before
        // the two rectangles are compared.
        const QRect inDialog(box->mapTo(dialog, QPoint(0, 0)), box->size());
        if (!dialog->rect().contains(inDialog))
            return QStringLiteral("<box outside the dialog> ") + label->text();
        return label->text();
    }

    // Declared ahead of the cubit, whose initializer builds the program's path from it; members
    // are initialized in the order they are declared.
    QString folder = TestEnvironment::tempPath() + "/opt/kestrova";
    QByteArray served;
    int status = 200;
    // Answers from the fields as they stand when the request comes in, which lets a case change
    // the answer without a new server.
    FakeHttpServer server { [this](std::shared_ptr<FakeExchange> exchange) {
        exchange->respond(status, { { "Content-Type", "application/zip" } }, served);
    } };
    quint16 port = 0;
    FakeProcessLauncher launcher;
    // Comes after the launcher, whose address it is given, so that the launcher is destroyed later
    // than the cubit. The empty function takes the place of ending the program, which would
    // otherwise end the test run.
    UpdateCubit cubit { std::make_unique<UpdateRepositoryImpl>(std::make_unique<UpdateRemoteDataSourceImpl>(),
                            std::make_unique<UpdateLocalDataSourceImpl>(
                                UpdateLocalDataSourceImpl::Installation {
                                    UpdateLocalDataSourceImpl::InstallMethod::stagedSwap,
                                    folder + "/kestrova", &launcher, [] {} })),
        NetworkMonitor::instance() };
};

} // namespace

// The user reads the step that failed and why, in the program's words; the technical detail is
// the log's.
TEST_F(UpdateFailureReasonTest, EachFailureNamesItsStepAndItsReasonInTheLanguageShown)
{
    const QByteArray release = zipOf({ { "kestrova", "program 1.0.13", ZipItem::file, {}, 0755 } });
    // Refuses the handshake of an HTTPS address: what a client meets where the server's
    // certificate is not one it trusts.
    QTcpServer plainServer;
    plainServer.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&plainServer, &QTcpServer::newConnection, [&] {
        // One signal may stand for several waiting connections, so the queue is emptied. The reply
        // is plain text where the client expects a TLS handshake, and disconnectFromHost() lets it
        // be sent before closing.
        while (QTcpSocket *socket = plainServer.nextPendingConnection()) {
            socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
            socket->disconnectFromHost();
        }
    });
    // Listening and closing again yields a port number that the system had free, where a
    // connection is then refused.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 closedPort = closed.serverPort();
    closed.close();
    // Announces the whole length, sends a tenth of it and hangs up.
    std::optional<HandWrittenServer> cutting;
    // The limit holds from emplace() until reset(), so it can start in the middle of a case and be
    // lifted before the next.
    std::optional<FileSizeLimit> diskNearlyFull;

    const struct
    {
        const char *name;
        // A function and not a ready value, because it must run when its case begins: `cutting` is
        // still empty while the table is built. What it sets in `status` and `served` stays for
        // later cases. The archive cases set no status and rely on the 200 left by the cases
        // before them, so moving one up behind the 404 would change its failure.
        std::function<AppVersionInfo()> arrange;
        bool install;
        std::function<void()> before;
        const char *arabic;
        const char *english;
    } cases[] = {
        { "the server has no such file",
            [&] {
                status = 404;
                served = "<h1>Not Found</h1>";
                return releaseOf(release);
            },
            false, {}, "فشل تحميل الملف: رفض الخادم إرسال الملف، رمز الرد 404",
            "The update file could not be downloaded: The server did not send the file, status 404" },
        { "nothing answers at the address",
            [&] {
                return releaseOf(release, QStringLiteral("http://127.0.0.1:%1/kestrova.zip").arg(closedPort));
            },
            false, {}, "فشل تحميل الملف: رفض الخادم الاتصال",
            "The update file could not be downloaded: Connection refused" },
        { "the download stops before its end", [&] { return releaseOf(release, cutting->url()); }, false, {},
            "فشل تحميل الملف: انقطع التنزيل قبل اكتمال الملف",
            "The update file could not be downloaded: The download stopped before the whole file arrived" },
        { "the server's certificate is not accepted",
            [&] {
                return releaseOf(release,
                    QStringLiteral("https://127.0.0.1:%1/kestrova.zip").arg(plainServer.serverPort()));
            },
            false, {}, "فشل تحميل الملف: لم تُقبل شهادة الأمان التي قدّمها الخادم",
            "The update file could not be downloaded: The server's security certificate was not accepted" },
        { "the disk fills while downloading",
            [&] {
                status = 200;
                // 1 MiB against a limit of 64 KiB: the write fails after a sixteenth of the file,
                // long before size or digest could be judged.
                served = QByteArray(1024 * 1024, 'z');
                return releaseOf(served);
            },
            false, [&] { diskNearlyFull.emplace(64 * 1024); },
            "فشل تحميل الملف: لا توجد مساحة كافية على القرص",
            "The update file could not be downloaded: Not enough disk space" },
        { "the file is not the release's",
            [&] {
                status = 200;
                served = release;
                // The archive and its size are right and only the digest is that of other bytes,
                // so nothing but the checksum can refuse it.
                return releaseOf(release, {}, digestOf("another build"));
            },
            true, {}, "ملف التحديث غير صالح أو تالف (Checksum mismatch)",
            "The update file is invalid or damaged (checksum mismatch)" },
        { "the file is no zip archive",
            [&] {
                // Digest and size are taken from these bytes, so the file passes verification and
                // the failure belongs to the installation.
                served = "these bytes are no archive";
                return releaseOf(served);
            },
            true, {}, "خطأ أثناء تثبيت التحديث: ملف التحديث ليس أرشيف zip سليماً",
            "An error occurred while installing the update: The update file is not a valid zip archive" },
        { "an entry climbs out of the program's folder",
            [&] {
                // The good entry comes first, so the archive has something that could be unpacked
                // before the climbing path is met; the check after each case still expects nothing
                // staged.
                served = zipOf({ { "kestrova", "program" }, { "../escaped", "evil" } });
                return releaseOf(served);
            },
            true, {},
            "خطأ أثناء تثبيت التحديث: يحتوي أرشيف التحديث على مسارات أو روابط تخرج عن مجلد البرنامج",
            "An error occurred while installing the update: The update archive holds paths or links that "
            "lead outside the program's folder" },
        { "a link leads out of the program's folder",
            [&] {
                // The entry's own name stays inside the folder; it is the target that climbs two
                // levels up from where the link lies. Looking at entry names alone would let it
                // through.
                served = zipOf({ { "kestrova", "program" }, { "etc", {}, ZipItem::symlink, "../../etc" } });
                return releaseOf(served);
            },
            true, {},
            "خطأ أثناء تثبيت التحديث: يحتوي أرشيف التحديث على مسارات أو روابط تخرج عن مجلد البرنامج",
            "An error occurred while installing the update: The update archive holds paths or links that "
            "lead outside the program's folder" },
        { "the disk fills while unpacking",
            [&] {
                // The limit of 256 KiB starts only after the archive is downloaded, so it is the 2
                // MiB entry that meets it while being unpacked.
                served
                    = zipOf({ { "kestrova", "program" }, { "data.bin", QByteArray(2 * 1024 * 1024, 'd') } });
                return releaseOf(served);
            },
            true, [&] { diskNearlyFull.emplace(256 * 1024); },
            "خطأ أثناء تثبيت التحديث: لا توجد مساحة كافية على القرص",
            "An error occurred while installing the update: Not enough disk space" },
    };
    for (const char *language : { "ar", "en" }) {
        AppStrings::setCurrentLocale(QLocale(QString::fromLatin1(language)));
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(language) + ": " + c.name);
            // A new server for each case, since the one before was closed after its answer; its
            // address also marks the case handled below.
            cutting.emplace();
            const AppVersionInfo info = c.arrange();
            QString shownText;
            // This answer has to be written between the click and the failure, a moment
            // failureShown() gives no access to, so the same steps are spelled out here.
            if (info.downloadUrl == cutting->url()) {
                UpdatePromptDialog *dialog = UpdatePromptDialog::show(&window, cubit, info);
                settle();
                click("updateDownloadButton");
                // The bytes go out only once the client has asked, so that they are read as the
                // answer to its request.
                ASSERT_TRUE(drive([&] { return cutting->hasRequest(); }));
                // 1000 bytes are announced and 100 sent; closing then leaves 900 missing, which is
                // how the client can tell a cut download from a finished one.
                cutting->write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + QByteArray(100, 'x'));
                cutting->close();
                ASSERT_TRUE(drive([&] { return shown("updateFailureMessage") != nullptr; }));
                shownText = messageShownWhole(dialog);
                delete dialog;
            } else {
                shownText = failureShown(info, c.install, c.before);
            }
            // Lifted before anything else is written, or the next case's archive would meet the
            // limit too.
            diskNearlyFull.reset();
            // Wrapping `language` in a QByteArray compares the letters; two plain char pointers
            // would compare addresses.
            EXPECT_EQ(shownText, QString::fromUtf8(QByteArray(language) == "ar" ? c.arabic : c.english));
            EXPECT_FALSE(QFileInfo::exists(folder + ".new")) << "nothing is staged";
        }
    }
    // The locale is shared by the whole process, so later tests get Arabic back.
    AppStrings::setCurrentLocale(QLocale(QStringLiteral("ar")));
}
