/*
 * Prepares a signed-in session over the fake backend for the support screen tests and gives them
 * helpers to seed tickets, read widgets and type text. The constructor installs the support
 * procedures and signs in, so a derived test can add rows and open a route at once. Rows go
 * straight into the fake's tables, past the program, and therefore show up only when a screen
 * reads the backend.
 */
#pragma once

#include <QDialog>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>

#include "core/offline/network_monitor.h"
#include "core/routing/app_router.h"
#include "core/supabase/supabase_client_manager.h"
#include "features/support/presentation/message_bubble.h"
#include "features/support/presentation/ticket_card.h"
#include "platform/key_value_store.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/widget_test_support.h"
#include "support/fake_support.h"
#include "support/screen_test.h"

// The program's router over the fake backend with its support procedures, the administrator of
// centre "c1" signed in; tickets and messages are added as the backend would hold them.
class SupportScreenTest : public ScreenTest
{
protected:
    SupportScreenTest()
    {
        FakeSupport::install(fake);
        signInToCentre(QStringLiteral("c1"));
        // Read after the sign-in, because there is no current user to take the id from before it.
        userId = SupabaseClientManager::currentUser()->id;
    }

    QJsonObject addTicket(const QString &id, const QString &subject,
        const QString &status = QStringLiteral("open"), const QString &priority = QStringLiteral("medium"),
        const QString &createdAt = QStringLiteral("2024-03-05T12:00:00Z"))
    {
        QJsonObject row { { "id", id }, { "center_id", "c1" }, { "status", status }, { "priority", priority },
            { "created_at", createdAt } };
        // A null subject leaves the column out of the row, which is how tests make a ticket
        // without a subject. An empty but non-null string would still be stored.
        if (!subject.isNull())
            row.insert("subject", subject);
        return fake.table("support_tickets").insert(row);
    }

    // The visible widgets of that type in the window, top to bottom.
    template<typename T> QList<T *> visible() const
    {
        QList<T *> found;
        for (T *widget : window.findChildren<T *>()) {
            if (widget->isVisible())
                found.append(widget);
        }
        // Tests match the result by index with the order on screen, so the sort goes by global y.
        // Widgets at the same height have no guaranteed order among themselves.
        std::sort(found.begin(), found.end(),
            [](T *a, T *b) { return a->mapToGlobal(QPoint(0, 0)).y() < b->mapToGlobal(QPoint(0, 0)).y(); });
        return found;
    }

    static QString labelIn(QWidget *parent, const QString &name)
    {
        const QLabel *label = parent->findChild<QLabel *>(name);
        // "(none)" tells a label that does not exist from one that exists with empty text.
        return label ? label->text() : QStringLiteral("(none)");
    }

    // Replaces the text of a several-line field key by key.
    void typeLines(const QString &field, const QString &text)
    {
        auto *input = find<QPlainTextEdit>(field);
        ASSERT_NE(input, nullptr);
        input->setFocus();
        input->clear();
        const QStringList lines = text.split(QLatin1Char('\n'));
        // A line break is typed as Return between two lines: "a\nb" becomes a, Return, b, and a
        // trailing "\n" ends with Return and an empty line.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(input, Qt::Key_Return);
            typeText(input, lines[i]);
        }
    }

    int requestsTo(const QString &method, const QString &path) const
    {
        return int(fake.requestsTo(method, path).size());
    }

    QString userId;
};
