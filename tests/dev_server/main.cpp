// The fake backend of the tests as a server of its own, seeded with a centre and its people, so
// that the real program can be started against it and used by hand (see the README's
// development notes). It runs until stopped; nothing it holds is written to disk.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QJsonValue>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <exception>

#include <unistd.h>

#include "core/constants/app_config.h"
#include "core/utils/wire_formats.h"
#include "dev_server/dev_seed.h"
#include "support/fake_backend.h"
#include "support/fake_http_server.h"

namespace {

// Leaves the line in stdout's buffer; whoever prints a group of lines calls fflush() after the
// last one. The text goes through "%s", so a percent sign in it is printed as it is.
void print(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
}

// SIGUSR1 and SIGUSR2 reach the event loop through this pipe: a handler may do no more than write.
int signalPipe[2] = { -1, -1 };

// Runs in signal context, where Qt and printf() may not be used; write() is among the calls
// allowed there. Its result is dropped because a handler could do nothing about a failure.
void passSignalOn(int number)
{
    // The signal's own number is the whole message, and one byte holds it: on common Linux systems
    // SIGUSR1 is 10 and SIGUSR2 is 12.
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// The backend stops answering on SIGUSR1 (connections refused, as when the server is down) and
// comes back on SIGUSR2 with everything it held, sessions and keys included.
void goAwayAndComeBackOnSignals(FakeBackend &backend, QObject *owner)
{
    // The pipe has to exist before the handlers are installed, as they write to it. If it cannot
    // be made, the server runs on without them, and both signals keep their default action, which
    // ends the process.
    if (::pipe(signalPipe) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = passSignalOn;
    sigemptyset(&action.sa_mask);
    // A system call that the signal interrupts is resumed and does not fail with EINTR in code
    // that does not expect it.
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &action, nullptr);
    sigaction(SIGUSR2, &action, nullptr);
    // The notifier moves the work out of the handler into the event loop. A signal that arrives
    // before exec() starts is not lost: its byte waits in the pipe until the loop reads it. The
    // backend is held by reference, which works because the loop ends before main() lets go of it.
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [&backend] {
        char byte = 0;
        // Takes one byte for each activation. Two signals in quick succession leave two bytes, and
        // the notifier fires again for the second, so their order is kept.
        if (::read(signalPipe[0], &byte, 1) != 1)
            return;
        // The handler is installed for two signals only, so a byte other than SIGUSR1 means
        // SIGUSR2.
        if (byte == SIGUSR1) {
            backend.goAway();
            print(QStringLiteral("Gone away: connections are refused until SIGUSR2."));
        } else {
            backend.comeBack();
            print(QStringLiteral("Back on %1 with everything it held.").arg(backend.url()));
        }
        // When stdout is a pipe or a file it is buffered in blocks, and without this the message
        // would stay unseen while the server runs on.
        std::fflush(stdout);
    });
}

} // namespace

// Checks the options, then builds and seeds the backend, applies the requested failures to it,
// publishes a release if one is given, prints how to connect and enters the event loop. Returns 2
// for an option value it cannot use, 1 for an exception and otherwise the loop's own result.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Serves a seeded fake Kestrova backend on 127.0.0.1."));
    options.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
        QStringLiteral("The port to listen on (default 54321)."), QStringLiteral("port"),
        QStringLiteral("54321"));
    options.addOption(portOption);
    const QCommandLineOption dropOption(QStringLiteral("drop-reply-after-work"),
        QStringLiteral("Carry out the first POST to <path> (\"/rest/v1/rpc/add_payment_to_invoice\", "
                       "\"/rest/v1/expenses\"), then drop its connection without answering: a reply lost "
                       "after the work was done. May be given more than once."),
        QStringLiteral("path"));
    options.addOption(dropOption);
    const QCommandLineOption loseOption(QStringLiteral("lose-request-before-work"),
        QStringLiteral(
            "Drop the connection of the first POST to <path> without carrying it out (and of the "
            "client's own resend of it): a request lost on the way, whose sender cannot tell whether "
            "it was done. May be given more than once."),
        QStringLiteral("path"));
    options.addOption(loseOption);
    const QCommandLineOption holdOption(QStringLiteral("hold-request"),
        QStringLiteral("Hold the first write (POST, PATCH or DELETE) to <path> (\"/rest/v1/expenses\", "
                       "\"/rest/v1/student_group_enrollments\") unanswered and never carry it out: a "
                       "request still waiting when the program is killed. May be given more than once."),
        QStringLiteral("path"));
    options.addOption(holdOption);
    const QCommandLineOption fiveParametersOption(QStringLiteral("five-parameter-payments"),
        QStringLiteral("Answer add_payment_to_invoice as a backend whose procedure takes only its five "
                       "parameters: a call that names p_payment_id finds no such procedure (404, "
                       "PGRST202) and books nothing."));
    options.addOption(fiveParametersOption);
    const QCommandLineOption releaseOption(QStringLiteral("release-zip"),
        QStringLiteral(
            "Publish <file> as this build's newest release, served over plain HTTP on the next port "
            "(the program must be allowed that origin, as printed)."),
        QStringLiteral("file"));
    options.addOption(releaseOption);
    const QCommandLineOption releaseVersionOption(QStringLiteral("release-version"),
        QStringLiteral("The published release's version (default 1.0.13+2)."), QStringLiteral("version"),
        QStringLiteral("1.0.13+2"));
    options.addOption(releaseVersionOption);
    const QCommandLineOption releaseChecksumOption(QStringLiteral("release-checksum"),
        QStringLiteral(
            "The digest published with the release in place of the file's own (to try a wrong one)."),
        QStringLiteral("hex"));
    options.addOption(releaseChecksumOption);
    // Handles --help and unknown options by ending the process itself, so what follows sees only
    // options that parsed.
    options.process(app);

    bool isNumber = false;
    const uint port = options.value(portOption).toUInt(&isNumber);
    // The range is checked on the wide type, before the cast to quint16: 65536 would otherwise
    // wrap to 0. Text that is no number also gives 0, with isNumber false.
    if (!isNumber || port == 0 || port > 65535) {
        std::fprintf(stderr, "--port takes a number from 1 to 65535\n");
        return 2;
    }

    // Covers building, seeding and setting up the backend, so an exception from any of them ends
    // in a message and exit code 1.
    try {
        FakeBackend backend(quint16(port), nullptr);
        const QList<DevAccount> accounts = seedDevBackend(backend);
        // Has to follow the seeding, since it alters the procedure registered there.
        if (options.isSet(fiveParametersOption)) {
            takeNoPaymentIds(backend);
            print(QStringLiteral("add_payment_to_invoice takes only its five parameters (no p_payment_id)."));
        }
        for (const QString &path : options.values(loseOption)) {
            // The count is 2 because the client itself sends a POST again when its connection
            // drops. With 1, that second copy would be carried out and the request would not be
            // lost.
            backend.failRoute(QStringLiteral("POST"), path, 0, QJsonValue(), 2);
            print(QStringLiteral("The first POST to %1 is lost on the way, nothing of it carried out.")
                      .arg(path));
        }
        for (const QString &path : options.values(holdOption)) {
            // The path is captured by copy, as the predicate is called long after this loop is
            // over. It matches by prefix, so anything below the path counts too, and GET is let
            // through so that screens can still load.
            backend.stallWhere(
                [path](const FakeRequest &request) {
                    return request.method != QLatin1String("GET") && request.path.startsWith(path);
                },
                FakeBackend::Never, 1);
            print(
                QStringLiteral("The first write to %1 is held unanswered and never carried out.").arg(path));
        }
        for (const QString &path : options.values(dropOption)) {
            // A count of 1 spares later requests: a repeat of the same POST reaches the backend as
            // usual, which is how a double booking can be tried.
            backend.failAfterWork(QStringLiteral("POST"), path, 0, 1);
            print(QStringLiteral("The first POST to %1 is carried out and its reply dropped.").arg(path));
        }

        // Declared before the server that refers to it, so it outlives that server. The handler
        // reads it at the time of a request, which is why it can be filled further down.
        QByteArray releaseBytes;
        // Answers whatever path is asked with the same bytes. Without --release-zip it never
        // listens.
        FakeHttpServer releaseServer([&releaseBytes](std::shared_ptr<FakeExchange> exchange) {
            exchange->respond(200, { { "Content-Type", "application/zip" } }, releaseBytes);
        });
        if (options.isSet(releaseOption)) {
            QFile release(options.value(releaseOption));
            if (!release.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "--release-zip: cannot read %s\n", qPrintable(release.fileName()));
                return 2;
            }
            releaseBytes = release.readAll();
            // The origin below is built from the port that listen() returns. With the default port
            // 54321 the one asked for is 54322.
            const quint16 releasePort = releaseServer.listen(quint16(port + 1));
            const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(releasePort);
            const QString version = options.value(releaseVersionOption);
            // A digest given by hand is published unchecked, which lets the program's refusal be
            // tried; otherwise it is the SHA-256 of the bytes served, in lowercase hex.
            const QString checksum = options.isSet(releaseChecksumOption)
                ? options.value(releaseChecksumOption)
                : QString::fromLatin1(
                    QCryptographicHash::hash(releaseBytes, QCryptographicHash::Sha256).toHex());
            backend.table(QStringLiteral("app_versions"))
                .insert(QJsonObject { { "id", "release-" + version }, { "version", version },
                    { "platform", AppConfig::updatePlatformKey() }, { "is_mandatory", false },
                    { "download_url", origin + "/kestrova-" + version + ".zip" }, { "checksum", checksum },
                    { "file_size", releaseBytes.size() },
                    { "changelog_ar", "• نسخة تجريبية من خادم التطوير" },
                    { "changelog_en", "• A trial release from the development server" },
                    { "is_patch", false },
                    { "created_at", WireFormats::isoDateTime(QDateTime::currentDateTimeUtc()) } });
            print(QStringLiteral("Release %1 (%2, %3 bytes) served from %4; allow it with")
                      .arg(version, QFileInfo(release.fileName()).fileName(),
                          QString::number(releaseBytes.size()), origin));
            print(QStringLiteral("  export KESTROVA_UPDATE_LOCAL_ORIGIN=%1").arg(origin));
        }

        // Installed before the lines that tell the user about the two signals, so they work by the
        // time they are announced.
        goAwayAndComeBackOnSignals(backend, &app);
        print(QStringLiteral("Kestrova development backend listening on %1").arg(backend.url()));
        print(QString());
        print(QStringLiteral("Start the program against it:"));
        print(QStringLiteral("  export KESTROVA_SUPABASE_URL=%1").arg(backend.url()));
        print(QStringLiteral("  export KESTROVA_SUPABASE_ANON_KEY=%1").arg(backend.anonKey()));
        print(QStringLiteral("  export KESTROVA_CONNECTIVITY_PROBE_HOST=localhost"));
        print(QStringLiteral("  ./build/src/kestrova"));
        print(QString());
        print(QStringLiteral(
            "To stop answering as a server that is down: kill -USR1 %1; to come back: kill -USR2 %1")
                  .arg(QCoreApplication::applicationPid()));
        print(QString());
        print(QStringLiteral("Accounts (sign-in name / password):"));
        for (const DevAccount &account : accounts) {
            // A phone account shows both names: the phone for the sign-in screen and the e-mail
            // that the authentication service knows it by.
            const QString login = account.login == account.email
                ? account.login
                : QStringLiteral("%1 (phone sign-in; %2)").arg(account.login, account.email);
            // The negative width pads on the right, so the sign-in names line up. The colon is
            // joined on before the padding: "owner of a centre awaiting approval" has 35
            // characters, 36 with the colon, and so fits in 37.
            print(QStringLiteral("  %1 %2 / %3")
                      .arg(account.who + QLatin1Char(':'), -37)
                      .arg(login, account.password));
        }
        // exec() does not return while the server runs, so the address and accounts must be pushed
        // out now for a script or log that reads them.
        std::fflush(stdout);
        return QCoreApplication::exec();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
