#pragma once

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include <memory>

#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/fake_backend_client.h"

// PDF files made by the tests, and the backend's side of the library: the books' table (the
// backend fills "created_at" and "is_processed") and a "process-book" function that answers the
// status the test sets and, on 200, marks the book processed as the real one would.
namespace LibraryFixture {

// A PDF of `pages` pages, each with `text` and its page number.
inline QString writeTextPdf(
    const QString &path, const QString &text = QStringLiteral("Organic chemistry notes"), int pages = 1)
{
    QPdfWriter writer(path);
    writer.setResolution(72);
    QPainter painter(&writer);
    QFont font = painter.font();
    font.setPointSize(14);
    painter.setFont(font);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        for (int line = 0; line < 20; ++line)
            painter.drawText(40, 60 + line * 24,
                QStringLiteral("%1 - page %2 line %3").arg(text).arg(page + 1).arg(line + 1));
    }
    painter.end();
    return path;
}

// A PDF whose only page is a picture: a scan without any text.
inline QString writeImageOnlyPdf(const QString &path)
{
    QImage scan(400, 300, QImage::Format_RGB32);
    scan.fill(Qt::white);
    QPainter scribble(&scan);
    scribble.setPen(QPen(Qt::black, 6));
    scribble.drawLine(20, 20, 380, 280);
    scribble.drawEllipse(QPoint(200, 150), 80, 60);
    scribble.end();
    QPdfWriter writer(path);
    QPainter painter(&writer);
    painter.drawImage(QRect(0, 0, 4000, 3000), scan);
    painter.end();
    return path;
}

// Plain text under a ".pdf" name.
inline QString writeTextFileNamedPdf(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("These are notes, but not a PDF document.\n");
    return path;
}

struct ProcessBook
{
    int status = 200;
    QList<QJsonObject> calls;
};

// The library's table and function on `fake`; the function's calls and status are in what it gives.
inline std::shared_ptr<ProcessBook> serveLibrary(FakeBackend &fake)
{
    FakeTable &books = fake.table(QStringLiteral("library_books"));
    books.setDefault(QStringLiteral("is_processed"), QJsonValue(false));
    books.setDefault(QStringLiteral("created_at"), QJsonValue(QStringLiteral("2026-03-05T09:30:00Z")));
    auto processBook = std::make_shared<ProcessBook>();
    fake.registerFunction(
        QStringLiteral("process-book"), [&fake, processBook](const FakeCall &call) -> FakeReply {
            processBook->calls.append(call.params);
            FakeReply reply(QJsonObject { { QStringLiteral("ok"), processBook->status == 200 } });
            reply.status = processBook->status;
            if (processBook->status == 200) {
                fake.table(QStringLiteral("library_books"))
                    .update(QStringLiteral("id"), call.params.value(QStringLiteral("book_id")),
                        QJsonObject { { QStringLiteral("is_processed"), true } });
            }
            return reply;
        });
    return processBook;
}

// The real client against the fake backend with the library's table and function, signed in as a
// teacher of centre "c1" (`userId`), and the console captured.
class LibraryTeacherSession
{
public:
    explicit LibraryTeacherSession(const QString &email = QStringLiteral("teacher@center.test"))
    {
        userId = fake.createUser(email, QStringLiteral("secret1"), QJsonObject { { "center_id", "c1" } });
        await(SupabaseClientManager::auth().signInWithPassword(email, QStringLiteral("secret1")));
        fake.clearRequests();
    }

    ScopedTestClock clock;
    FakeBackend fake;
    FakeBackendClient backend { fake };
    ConsoleCapture console;
    std::shared_ptr<ProcessBook> processBook = serveLibrary(fake);
    QString userId;
};

inline QJsonObject bookRow(const QString &id, const QString &title, const QString &centerId,
    const QString &createdAt, const QJsonValue &processed = true, const QJsonValue &year = QJsonValue::Null)
{
    return QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("title"), title },
        { QStringLiteral("subject"), QStringLiteral("كيمياء") }, { QStringLiteral("academic_year"), year },
        { QStringLiteral("center_id"), centerId }, { QStringLiteral("created_at"), createdAt },
        { QStringLiteral("is_processed"), processed } };
}

} // namespace LibraryFixture
