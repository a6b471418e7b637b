#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include "core/error/message_exception.h"
#include "features/settings/data/settings_local_source.h"
#include "features/settings/data/settings_remote_source.h"
#include "features/settings/data/settings_repository.h"
#include "features/subjects/data/subjects_data_fixture.h"

// The subjects' backend fixture (signed in for centre "c1" by metadata, test clock, captured
// console) with the settings' tables: prices in the view and the table, and staff users.
class SettingsDataTest : public SubjectsDataTest
{
public:
    SettingsDataTest()
    {
        for (const char *name : { "course_prices_view", "course_prices", "teachers", "users" })
            fake.table(name);
        fake.addForeignKey("course_prices", "teacher_id", "teachers");
        fake.addForeignKey("teachers", "user_id", "users");
    }

    // The same price row in the view and the table.
    QJsonObject addPrice(const QString &id, const QJsonValue &subjectName, const QString &center = centerId,
        bool active = true, QJsonObject row = {})
    {
        row.insert("id", id);
        row.insert("center_id", center);
        row.insert("subject_name", subjectName);
        row.insert("is_active", active);
        if (!row.contains("session_price"))
            row.insert("session_price", 50);
        if (!row.contains("sessions_per_month"))
            row.insert("sessions_per_month", 8);
        row.insert("teacher_id", QJsonValue::Null);
        fake.table("course_prices_view").insert(row);
        return fake.table("course_prices").insert(row);
    }

    static QStringList idsOf(const QList<CoursePrice> &prices)
    {
        QStringList ids;
        for (const CoursePrice &price : prices)
            ids.append(price.id);
        return ids;
    }

    static QStringList idsOf(const QList<CenterUser> &users)
    {
        QStringList ids;
        for (const CenterUser &user : users)
            ids.append(user.id);
        return ids;
    }

    // The message of the MessageException `task` fails with; none when it succeeds or fails otherwise.
    template<typename T> static std::optional<QString> refusalOf(QCoro::Task<T> task)
    {
        try {
            await(std::move(task));
        } catch (const MessageException &refusal) {
            return refusal.message();
        } catch (...) {
        }
        return std::nullopt;
    }

    // Nobody signed in and nothing saved: no rule names a centre.
    static void forgetCenter()
    {
        await(SupabaseClientManager::auth().signOut());
        KeyValueStore::instance().remove(QStringLiteral("selected_center_id"));
    }
};
