/*
 * Prepares the fake backend for tests of the groups list and gives them helpers to fill it, open
 * the page, act on it and read back what it shows. Rows are added before the page is opened,
 * because later ones appear only after another read. The lookup helpers start from screen() and
 * search the widgets anew at each call, so they keep working after a reload has rebuilt cards or
 * chips. Backend traffic is observed through groupReads() and deleteCalls.
 */
#pragma once

#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "core/providers/center_provider.h"
#include "core/routing/app_router.h"
#include "features/groups/presentation/groups_management/group_card.h"
#include "features/groups/presentation/groups_management/groups_filter_chips.h"
#include "features/groups/presentation/groups_management/groups_management_screen.h"
#include "support/await.h"
#include "support/screen_test.h"

// The program's router signed in to centre "c1" over the fake backend, whose "groups" rows embed
// their course and their teacher's user; "/groups" is opened and driven as a user would.
// safe_delete_group marks the group deleted and records its calls.
class GroupsScreenTest : public ScreenTest
{
protected:
    static inline const QString centre = QStringLiteral("c1");

    GroupsScreenTest()
    {
        for (const char *name :
            { "schedules", "classrooms", "teacher_courses", "attendance_sessions", "attendance" })
            fake.table(QString::fromLatin1(name));
        // A teacher's name is two steps away from a group: teacher_id leads to teachers, and
        // user_id from there to users.
        fake.addForeignKey("groups", "course_id", "courses");
        fake.addForeignKey("groups", "teacher_id", "teachers");
        fake.addForeignKey("teachers", "user_id", "users");
        fake.addForeignKey("student_courses", "course_id", "courses");
        fake.addForeignKey("teacher_courses", "course_id", "courses");
        fake.registerProcedure("safe_delete_group", [this](const FakeCall &call) -> FakeReply {
            deleteCalls.append(call.params.value("p_group_id").toString());
            // The row stays in the table and only gets a deletion time, so the list loses the
            // group through its filter on deleted_at.
            fake.table("groups").update("id", call.params.value("p_group_id"),
                QJsonObject { { "deleted_at", "2026-01-15T08:00:00Z" } });
            return QJsonValue(true);
        });
    }

    void addCourse(const QString &id, const QString &name)
    {
        fake.table("courses").insert(
            QJsonObject { { "id", id }, { "name", name }, { "center_id", centre }, { "fee", 200 } });
    }

    void addTeacher(const QString &id, const QString &name)
    {
        // The name belongs to the user row; teacher "t1" is tied to user "u-t1".
        fake.table("users").insert(QJsonObject { { "id", "u-" + id }, { "full_name", name } });
        fake.table("teachers").insert(QJsonObject { { "id", id }, { "user_id", "u-" + id } });
    }

    // A live group of the centre; the newer `order`, the earlier it is listed.
    void addGroup(const QString &id, const QString &name, QJsonObject fields = {}, int order = 0)
    {
        // These are defaults, and a key in `fields` replaces the one here. The day is order + 1 in
        // two digits, so order 6 gives 2026-01-07; order has to stay within 0 to 30 to remain a
        // January date.
        QJsonObject row { { "id", id }, { "center_id", centre }, { "group_name", name },
            { "status", "active" }, { "max_students", 0 }, { "current_students", 0 },
            { "created_at",
                QStringLiteral("2026-01-%1T10:00:00Z").arg(order + 1, 2, 10, QLatin1Char('0')) } };
        for (auto it = fields.begin(); it != fields.end(); ++it)
            row.insert(it.key(), it.value());
        fake.table("groups").insert(row);
    }

    // Opens the screen and waits until its first load has ended.
    void openGroups(int width = 1280, int height = 860)
    {
        open(QStringLiteral("/groups"), width, height);
        waitUntilLoaded();
    }

    void waitUntilLoaded()
    {
        // screen() is null while another page is shown, so this also waits for the list page to
        // come back. A reload that has not begun yet looks like a finished one; where that
        // matters, tests count the reads too.
        drive([this] { return screen() && !screen()->isLoading(); });
        settle(400);
    }

    GroupsManagementScreen *screen() const
    {
        return qobject_cast<GroupsManagementScreen *>(shown(QStringLiteral("groupsManagementScreen")));
    }

    // The shown cards, in order.
    QList<GroupCard *> cards() const
    {
        QList<GroupCard *> shownCards;
        if (GroupsManagementScreen *groups = screen()) {
            for (GroupCard *card : groups->findChildren<GroupCard *>()) {
                // Visibility is judged relative to the screen, so a card scrolled out of view
                // still counts and a hidden one does not.
                if (card->isVisibleTo(groups))
                    shownCards.append(card);
            }
        }
        return shownCards;
    }

    QStringList cardNames() const
    {
        QStringList names;
        for (GroupCard *card : cards())
            names.append(card->group().groupName);
        return names;
    }

    GroupCard *card(const QString &name) const
    {
        for (GroupCard *card : cards()) {
            if (card->group().groupName == name)
                return card;
        }
        // Throws instead of returning null, so a test stops with the name of the card it was
        // looking for.
        throw MissingWidget(QStringLiteral("the card of group \"%1\"").arg(name), screen());
    }

    // The text of the card's info chip ("gradeChip", "studentsChip", ...), empty when it has none.
    static QString chipText(GroupCard *card, const QString &chip)
    {
        // The label is named after its chip, as "feeChipText" for "feeChip". A null card gives an
        // empty text, just like a card without the chip.
        auto *label = card ? card->findChild<QLabel *>(chip + QStringLiteral("Text")) : nullptr;
        return label ? label->text() : QString();
    }

    // The shown filter chips' texts, and which of them are selected.
    QStringList chipLabels(const QString &objectName = {}) const
    {
        QStringList labels;
        for (QPushButton *chip : filterChips(objectName))
            labels.append(chip->text());
        return labels;
    }

    QStringList selectedChips() const
    {
        QStringList labels;
        for (QPushButton *chip : filterChips({})) {
            if (chip->isChecked())
                labels.append(chip->text());
        }
        return labels;
    }

    QList<QPushButton *> filterChips(const QString &objectName) const
    {
        QList<QPushButton *> chips;
        auto *row = screen() ? screen()->findChild<GroupsFilterChips *>() : nullptr;
        if (!row)
            return chips;
        for (QPushButton *chip : row->findChildren<QPushButton *>()) {
            // An empty objectName lets every shown chip through, whatever its kind.
            if (chip->isVisibleTo(row) && (objectName.isEmpty() || chip->objectName() == objectName))
                chips.append(chip);
        }
        return chips;
    }

    void clickChip(const QString &text)
    {
        for (QPushButton *chip : filterChips({})) {
            if (chip->text() == text) {
                click(chip);
                // Leaves at once, since the click can rebuild the row and the remaining pointers
                // may then be stale.
                return;
            }
        }
        throw MissingWidget(QStringLiteral("a filter chip reading \"%1\"").arg(text), screen());
    }

    // The value of a header figure ("totalFigure", "activeFigure", "fullFigure", "studentsFigure").
    QString figure(const QString &name) const
    {
        // A figure that is not shown gives an empty text, which differs from a shown "0".
        QWidget *tile = shown(name);
        auto *value = tile ? tile->findChild<QLabel *>("miniStatValue") : nullptr;
        return value ? value->text() : QString();
    }

    // "title | message" of each shown insight.
    QStringList insights() const
    {
        QStringList lines;
        if (!screen())
            return lines;
        for (QWidget *item : screen()->findChildren<QWidget *>("insightItem")) {
            if (item->isVisibleTo(screen()))
                lines.append(requiredChild<QLabel>(item, "insightTitle")->text() + " | "
                    + requiredChild<QLabel>(item, "insightMessage")->text());
        }
        return lines;
    }

    // Opens the card's menu and clicks the item ("attendanceAction", "editAction", "deleteAction").
    void chooseFromMenu(GroupCard *card, const QString &item)
    {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_NE(card, nullptr);
        click(requiredChild<QWidget>(card, "groupMenuButton"));
        QMenu *menu = card->menu();
        ASSERT_NE(menu, nullptr);
        // The menu must be on screen before its item is clicked, or the mouse event could miss it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QAction *action = menu->findChild<QAction *>(item);
        ASSERT_NE(action, nullptr) << qPrintable(item);
        // A QAction is no widget, so the click goes to the menu at the middle of the item's
        // rectangle.
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
        settle();
    }

    // The recorded reads of the groups list (not of one group), as their query texts.
    QStringList groupReads() const
    {
        QStringList queries;
        for (const FakeRequest &request : fake.requestsTo("GET", "/rest/v1/groups")) {
            // A request with an id asks for a single group and is not a read of the list.
            if (request.hasParam("id"))
                continue;
            QStringList filters;
            for (const auto &param : request.params) {
                // Drops the parameters that do not come from a chip. A read with status=eq.full
                // and a center_id becomes "status=eq.full"; an unfiltered read stays in the list
                // as an empty text, so it still counts.
                if (param.first != u"select" && param.first != u"order" && param.first != u"center_id"
                    && param.first != u"deleted_at")
                    filters.append(param.first + "=" + param.second);
            }
            queries.append(filters.join('&'));
        }
        return queries;
    }

    // The ids passed to safe_delete_group, in call order; a call refused before it reaches the
    // procedure leaves no entry.
    QStringList deleteCalls;
};
