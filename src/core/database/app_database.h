#pragma once

#include <QList>
#include <QString>

#include "core/database/attendance_day_lists_table.h"
#include "core/database/attendance_table.h"
#include "core/database/database.h"
#include "core/database/expenses_table.h"
#include "core/database/group_enrollments_table.h"
#include "core/database/groups_table.h"
#include "core/database/material_sales_table.h"
#include "core/database/materials_table.h"
#include "core/database/payments_table.h"
#include "core/database/rooms_table.h"
#include "core/database/sessions_table.h"
#include "core/database/student_subjects_table.h"
#include "core/database/students_table.h"
#include "core/database/subjects_table.h"

// The on-device database behind every offline-first area: "kestrova.sqlite" in the documents
// folder, thirteen tables at schema version 7. One per process, made at start-up; the file is
// opened (created, or upgraded from an older version) by the first statement.
class AppDatabase final : public Database
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppDatabase)
public:
    static constexpr int schemaVersion = 7;
    static constexpr const char *fileName = "kestrova.sqlite";

    // The file in the documents folder; nothing on disk is touched until the first statement.
    explicit AppDatabase(QObject *parent = nullptr);
    // The file at `filePath` (tests, tools).
    explicit AppDatabase(QString filePath, QObject *parent = nullptr);

    // The documents folder joined with the file name; throws DatabaseException without a folder.
    static QString defaultFilePath();
    // The thirteen tables in schema order, the order they are created in.
    static QList<const TableInfo *> allSchemaEntities();

    StudentsTable &students() { return m_students; }
    SubjectsTable &subjects() { return m_subjects; }
    RoomsTable &rooms() { return m_rooms; }
    SessionsTable &sessions() { return m_sessions; }
    PaymentsTable &payments() { return m_payments; }
    StudentSubjectsTable &studentSubjects() { return m_studentSubjects; }
    AttendanceTable &attendance() { return m_attendance; }
    GroupsTable &groups() { return m_groups; }
    GroupEnrollmentsTable &groupEnrollments() { return m_groupEnrollments; }
    ExpensesTable &expenses() { return m_expenses; }
    MaterialsTable &materials() { return m_materials; }
    MaterialSalesTable &materialSales() { return m_materialSales; }
    AttendanceDayListsTable &attendanceDayLists() { return m_attendanceDayLists; }

    // Empties all thirteen tables in one transaction: all of them, or none when a delete fails (the
    // error goes to the caller). Tables, schema and version stay.
    void clearAllData();

protected:
    void migrate(SqliteConnection &connection, int storedVersion) override;

private:
    StudentsTable m_students;
    SubjectsTable m_subjects;
    RoomsTable m_rooms;
    SessionsTable m_sessions;
    PaymentsTable m_payments;
    StudentSubjectsTable m_studentSubjects;
    AttendanceTable m_attendance;
    GroupsTable m_groups;
    GroupEnrollmentsTable m_groupEnrollments;
    ExpensesTable m_expenses;
    MaterialsTable m_materials;
    MaterialSalesTable m_materialSales;
    AttendanceDayListsTable m_attendanceDayLists;
};
