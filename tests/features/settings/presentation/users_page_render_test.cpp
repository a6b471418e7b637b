/*
 * Sets up the staff users page and hands renderAll callbacks that bring it to the state to be
 * drawn. Each test fills the fake users table first, or leaves it empty, then signs in. Both
 * callbacks go through reopen(), which leaves the page and comes back; the dialog's callback also
 * closes the dialog of the call before and opens a new one.
 */
#include <QDialog>

#include "features/settings/presentation/users_page.h"
#include "support/screen_test.h"

namespace {

// The staff users page of an owner with three accounts, drawn in every look at a desktop and a
// phone's width, with the add dialog.
class UsersPageRenderTest : public ScreenTest
{
protected:
    void addAccount(const QString &id, const QString &name, const QString &email, const QString &phone,
        const QString &role, int daysAgo)
    {
        // An empty email is stored as JSON null, while an empty phone stays an empty string.
        // `daysAgo` sets how old the row is.
        fake.table("users").insert(QJsonObject { { "id", id }, { "full_name", name },
            { "email", email.isEmpty() ? QJsonValue() : QJsonValue(email) }, { "phone", phone },
            { "role", role }, { "default_center_id", "c1" },
            { "created_at", clock->now().addDays(-daysAgo).toUTC().toString(Qt::ISODate) } });
    }

    void closeDialog()
    {
        if (auto *dialog = qobject_cast<QDialog *>(shown("addUserDialog")))
            dialog->reject();
        drive([&] { return shown("addUserDialog") == nullptr; });
    }

    // The page opened afresh in the look just applied.
    QWidget *reopen(int width)
    {
        // The call before left the router on the users page, so the route is left first and the
        // wait makes sure of it.
        router->go("/settings");
        drive([&] { return router->location() == "/settings"; });
        open("/settings/users", width, 900);
        drive([&] {
            auto *page = qobject_cast<UsersPage *>(shown("usersPage"));
            return page && !page->state().loading && (shown("usersEmpty") || shown("usersList"));
        });
        return nullptr;
    }
};

} // namespace

TEST_F(UsersPageRenderTest, TheListAndTheAddDialogAtADesktopAndAPhonesWidth)
{
    addAccount("u1", "منى عادل", "mona.adel.reception@nour-center.example", "01000000002", "center_staff", 3);
    addAccount("u2", "Karim Hassan", "", "01000000005", "center_admin", 2);
    addAccount("u3", "سامي", "", "", "accountant", 1);
    signInToCentre();
    for (const int width : { 1440, 390 }) {
        SCOPED_TRACE(width);
        const QString size = QString::number(width);
        renderAll("settings_users", "users_page_" + size, [&] { return reopen(width); });
        renderAll("settings_users", "add_user_dialog_" + size, [&]() -> QWidget * {
            closeDialog();
            reopen(width);
            click("addUserButton");
            drive([&] { return shown("addUserDialog") != nullptr; });
            // Pressing save on the untouched form brings up the errors of the two required fields,
            // so they are in the picture.
            click("submitNewUserButton");
            return shown("addUserDialog");
        });
        // The last look leaves its dialog open, and it must not lie over the page at the next
        // width.
        closeDialog();
    }
}

TEST_F(UsersPageRenderTest, TheEmptyPage)
{
    signInToCentre();
    renderAll("settings_users", "users_page_empty_390", [&] { return reopen(390); });
}
