/*
 * Sets up the account statement screen over a fake backend for the screen tests and the render
 * tests. A test changes `statement` as needed and then opens the screen, whose requests end up in
 * `asked` and whose exports end up in `share`. The share service is shared by the whole process,
 * so it is installed in the constructor and taken out again in the destructor.
 */
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QToolButton>

#include <memory>

#include "core/routing/app_router.h"
#include "features/students/presentation/statement/student_account_statement_screen.h"
#include "platform/async.h"
#include "support/recording_share_service.h"
#include "support/scoped_time_zone.h"
#include "support/screen_test.h"

// The account statement of student "s1" of centre "c1" as the program shows it: the backend's
// get_student_account_statement answers `statement`; shares go to a recording service.
class StatementScreenTest : public ScreenTest
{
protected:
    StatementScreenTest()
    {
        // The handler reads `statement` when the call arrives, so a test can change it between two
        // loads.
        fake.registerProcedure("get_student_account_statement", [this](const FakeCall &call) -> FakeReply {
            asked.append(call.params);
            return statement;
        });
        ShareService::setInstance(share);
    }

    // Without the reset, the recorder would stay installed after this test has ended.
    ~StatementScreenTest() override { ShareService::setInstance(nullptr); }

    // Signs in and opens the statement as the details screen pushes it, with the student's name.
    void openStatement(int width = 1100, int height = 900)
    {
        signInToCentre(QStringLiteral("c1"));
        // The roster is opened first so that the pushed statement has a page to go back to.
        open(QStringLiteral("/students"), width, height);
        Async::start(router->pushNamed(
            "studentAccountStatement", { { "id", "s1" } }, QVariantMap { { "name", "منى" } }));
        waitUntilLoaded();
    }

    // Gives null while the statement isn't shown, which the wait below relies on when it starts
    // before the screen exists.
    StudentAccountStatementScreen *screen() const
    {
        return qobject_cast<StudentAccountStatementScreen *>(
            shown(QStringLiteral("studentAccountStatementScreen")));
    }

    void waitUntilLoaded()
    {
        drive([this] { return screen() && !screen()->state().isLoading; });
        // Long enough for the labels to follow the state, yet short against the fade, so a test
        // can still catch the content while it is faint.
        settle(50);
    }

    // Lets the fade-in run to its end.
    void finishFade() { settle(int(StudentAccountStatementScreen::fadeMs) + 100); }

    QString text(const QString &label) const
    {
        auto *found = find<QLabel>(label);
        return found ? found->text() : QString();
    }

    QStringList textsIn(const QString &name) const
    {
        QStringList texts;
        if (QWidget *holder = find<QWidget>(name)) {
            for (const QLabel *label : holder->findChildren<QLabel *>()) {
                // Empty labels are left out, so a test compares only texts a reader would see.
                if (!label->text().isEmpty())
                    texts.append(label->text());
            }
        }
        return texts;
    }

    bool canExport() const
    {
        return find<QToolButton>("exportPdfButton")->isEnabled()
            && find<QToolButton>("shareButton")->isEnabled();
    }

    // A fixed zone keeps local dates the same on each machine. Late evening in UTC is already the
    // next day in Cairo.
    ScopedTimeZone zone { "Africa/Cairo" };
    QJsonObject statement { { "total_paid", 900 }, { "total_due", 12.5 }, { "enrollments", QJsonArray {} },
        { "payments", QJsonArray {} } };
    QList<QJsonObject> asked;
    std::shared_ptr<RecordingShareService> share = std::make_shared<RecordingShareService>();
};
