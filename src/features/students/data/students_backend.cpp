/*
 * Gives the students sources their shared access to the backend's tables, a fallback across JSON
 * values and the text of a caught error.
 */
#include "features/students/data/students_backend.h"

#include <exception>

#include "core/error/app_exceptions.h"
#include "core/supabase/supabase_client.h"
#include "core/supabase/supabase_client_manager.h"

PostgrestBuilder StudentsBackend::from(const QString &table)
{
    return SupabaseClientManager::client().from(table);
}

QJsonValue StudentsBackend::firstPresent(std::initializer_list<QJsonValue> values)
{
    for (const QJsonValue &value : values) {
        if (!value.isNull() && !value.isUndefined())
            return value;
    }
    return QJsonValue(QJsonValue::Null);
}

QString StudentsBackend::currentError()
{
    // Call this inside a catch block; elsewhere there is no current exception to describe.
    return errorText(std::current_exception());
}
