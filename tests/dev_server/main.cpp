// The fake backend of the tests as a server of its own, seeded with a centre and its people, so
// that the real program can be started against it and used by hand (see the README's
// development notes). It runs until stopped; nothing it holds is written to disk.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonValue>

#include <cstdio>
#include <exception>

#include "dev_server/dev_seed.h"
#include "support/fake_backend.h"

namespace {

void print(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
}

} // namespace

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
        QStringLiteral("Drop the connection of the first POST to <path> without carrying it out (and of the "
                       "client's own resend of it): a request lost on the way, whose sender cannot tell whether "
                       "it was done. May be given more than once."),
        QStringLiteral("path"));
    options.addOption(loseOption);
    options.process(app);

    bool isNumber = false;
    const uint port = options.value(portOption).toUInt(&isNumber);
    if (!isNumber || port == 0 || port > 65535) {
        std::fprintf(stderr, "--port takes a number from 1 to 65535\n");
        return 2;
    }

    try {
        FakeBackend backend(quint16(port), nullptr);
        const QList<DevAccount> accounts = seedDevBackend(backend);
        for (const QString &path : options.values(loseOption)) {
            backend.failRoute(QStringLiteral("POST"), path, 0, QJsonValue(), 2);
            print(QStringLiteral("The first POST to %1 is lost on the way, nothing of it carried out.").arg(path));
        }
        for (const QString &path : options.values(dropOption)) {
            backend.failAfterWork(QStringLiteral("POST"), path, 0, 1);
            print(QStringLiteral("The first POST to %1 is carried out and its reply dropped.").arg(path));
        }

        print(QStringLiteral("Kestrova development backend listening on %1").arg(backend.url()));
        print(QString());
        print(QStringLiteral("Start the program against it:"));
        print(QStringLiteral("  export KESTROVA_SUPABASE_URL=%1").arg(backend.url()));
        print(QStringLiteral("  export KESTROVA_SUPABASE_ANON_KEY=%1").arg(backend.anonKey()));
        print(QStringLiteral("  export KESTROVA_CONNECTIVITY_PROBE_HOST=localhost"));
        print(QStringLiteral("  ./build/src/kestrova"));
        print(QString());
        print(QStringLiteral("Accounts (sign-in name / password):"));
        for (const DevAccount &account : accounts) {
            const QString login = account.login == account.email
                ? account.login
                : QStringLiteral("%1 (phone sign-in; %2)").arg(account.login, account.email);
            print(QStringLiteral("  %1 %2 / %3")
                      .arg(account.who + QLatin1Char(':'), -37)
                      .arg(login, account.password));
        }
        std::fflush(stdout);
        return QCoreApplication::exec();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
