#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <optional>

#include "core/utils/enum_names.h"
#include "core/utils/json_write.h"

// The values every area exchanges. They are plain values: a copy is independent of its source, and
// a copy with one field assigned (or an optional field reset) is how a caller changes or clears any
// field. Equality compares only the fields that identify a value, as each type lists them; it says
// whether two values stand for the same thing, never whether one was edited.

enum class StudentStatus { active, suspended, overdue, inactive };
template<> struct EnumNames<StudentStatus>
{
    static constexpr const char *type = "StudentStatus";
    static constexpr std::array names { "active", "suspended", "overdue", "inactive" };
};

enum class RoomStatus { available, occupied, maintenance };
template<> struct EnumNames<RoomStatus>
{
    static constexpr const char *type = "RoomStatus";
    static constexpr std::array names { "available", "occupied", "maintenance" };
};

enum class PaymentMethod { cash, vodafoneCash, bankTransfer, instaPay };
template<> struct EnumNames<PaymentMethod>
{
    static constexpr const char *type = "PaymentMethod";
    static constexpr std::array names { "cash", "vodafoneCash", "bankTransfer", "instaPay" };
};

enum class PaymentStatus { paid, partial, pending, overdue };
template<> struct EnumNames<PaymentStatus>
{
    static constexpr const char *type = "PaymentStatus";
    static constexpr std::array names { "paid", "partial", "pending", "overdue" };
};

enum class ExpenseCategory { rent, utilities, salary, maintenance, supplies, other };
template<> struct EnumNames<ExpenseCategory>
{
    static constexpr const char *type = "ExpenseCategory";
    static constexpr std::array names { "rent", "utilities", "salary", "maintenance", "supplies", "other" };
};

enum class AttendanceStatus { present, absent, late, excused };
template<> struct EnumNames<AttendanceStatus>
{
    static constexpr const char *type = "AttendanceStatus";
    static constexpr std::array names { "present", "absent", "late", "excused" };
};

enum class NotificationType { payment, attendance, schedule, system, alert };
template<> struct EnumNames<NotificationType>
{
    static constexpr const char *type = "NotificationType";
    static constexpr std::array names { "payment", "attendance", "schedule", "system", "alert" };
};

// A student of the centre. Equal by id, name, phone, parent phone, status and discount.
struct Student
{
    QString id {};
    QString name {};
    QString phone {};
    // "STD" and the milliseconds since 1970 when the student was added; a scanned code is matched
    // against it and against the id.
    std::optional<QString> studentCode {};
    std::optional<QString> email {};
    std::optional<QString> imageUrl {};
    QString address {};
    // One of the Arabic grade names as a rule.
    QString stage {};
    QStringList subjectIds {};
    std::optional<QString> parentId {};
    std::optional<QString> parentPhone {};
    StudentStatus status = StudentStatus::active;
    QDateTime createdAt {};
    std::optional<QDateTime> lastAttendance {};
    std::optional<QString> gradeLevel {};
    std::optional<QString> schoolName {};
    std::optional<QString> academicYear {};
    double walletBalance = 0;
    // "none" means no discount.
    QString discountType = QStringLiteral("none");
    double discountValue = 0;
    std::optional<QString> discountReason {};

    // Replacements for copyWith; a field left none keeps its value.
    struct Changes
    {
        std::optional<QString> name {};
        std::optional<QString> phone {};
        std::optional<QString> email {};
        std::optional<QString> address {};
        std::optional<QString> stage {};
        std::optional<QStringList> subjectIds {};
        std::optional<QString> parentPhone {};
        std::optional<QString> schoolName {};
        std::optional<QString> academicYear {};
        std::optional<QString> discountType {};
        std::optional<double> discountValue {};
        std::optional<QString> discountReason {};
    };

    // Reads a student map (a cached student, or a backend row prepared by StudentMapper). Texts
    // that are optional, the balance and the discount are read strictly: a value of another kind
    // throws JsonReadError.
    static Student fromJson(const QJsonObject &json);
    // The 21 keys that fromJson reads back to the same field values.
    JsonFields toJson() const;
    // Replaces the fields of `changes` that are set. It cannot clear a field, nor touch the id, the
    // code, the photo, the parent id, the status, the dates, the grade level or the balance: for
    // those, copy the value and assign the field.
    Student copyWith(const Changes &changes) const;
    bool hasDiscount() const;

private:
    static StudentStatus _parseStatus(const QJsonValue &value);
};
bool operator==(const Student &a, const Student &b);
// A student travels as a route's extra value.
Q_DECLARE_METATYPE(Student)
std::size_t qHash(const Student &value, std::size_t seed = 0);

// A subject the centre teaches (a course on the backend). Equal by id, name, student count and
// grade level. The mappers and the local sources build it; it has no map form of its own.
struct Subject
{
    QString id {};
    QString name {};
    std::optional<QString> description {};
    // Monthly fee.
    double fee = 0;
    bool isActive = true;
    qint64 studentCount = 0;
    std::optional<QString> gradeLevel {};
};
bool operator==(const Subject &a, const Subject &b);
std::size_t qHash(const Subject &value, std::size_t seed = 0);

// A classroom. Equal by id, number and name.
struct Room
{
    QString id {};
    QString number {};
    QString name {};
    qint64 capacity = 0;
    QStringList equipment {};
    RoomStatus status = RoomStatus::available;

    // Reads a row of the backend's "classrooms" (or a map of that shape). The id, the name and the
    // capacity are read strictly, and "equipment" must be a list when present.
    static Room fromJson(const QJsonObject &json);

private:
    static RoomStatus _parseRoomStatus(const QJsonValue &value);
};
bool operator==(const Room &a, const Room &b);
std::size_t qHash(const Room &value, std::size_t seed = 0);

// A payment of a student. Equal by id, student and month label.
struct Payment
{
    QString id {};
    QString studentId {};
    QString studentName {};
    // Amount due.
    double amount = 0;
    double paidAmount = 0;
    PaymentMethod method = PaymentMethod::cash;
    PaymentStatus status = PaymentStatus::pending;
    // Month label for display.
    QString month {};
    std::optional<QDateTime> dueDate {};
    std::optional<QDateTime> paidDate {};
    std::optional<QString> notes {};
    // The id the desk gave a payment that a backend keeping ids of its own booked under another id
    // (the reference at the end of its notes).
    std::optional<QString> deskPaymentId {};
    std::optional<QString> receiptNumber {};
    // Billing month key "YYYY-MM".
    std::optional<QString> monthYear {};
    bool isOverdue = false;

    struct Changes
    {
        std::optional<QString> id {};
        std::optional<PaymentMethod> method {};
        std::optional<double> paidAmount {};
        std::optional<QDateTime> paidDate {};
        std::optional<PaymentStatus> status {};
    };

    // Replaces the fields of `changes` that are set; every other field is carried over.
    Payment copyWith(const Changes &changes) const;
};
bool operator==(const Payment &a, const Payment &b);
std::size_t qHash(const Payment &value, std::size_t seed = 0);

// An expense of the centre. Equal by all its fields.
struct Expense
{
    QString id {};
    QString title {};
    double amount = 0;
    ExpenseCategory category = ExpenseCategory::other;
    QDateTime date {};
    PaymentMethod method = PaymentMethod::cash;
    std::optional<QString> description {};
    QDateTime createdAt {};
};
bool operator==(const Expense &a, const Expense &b);
std::size_t qHash(const Expense &value, std::size_t seed = 0);

// One attendance mark of one student. Equal by id, student, date and status.
struct AttendanceRecord
{
    QString id {};
    QString studentId {};
    QString studentName {};
    // The timetable slot (or lesson, or group) the mark belongs to.
    std::optional<QString> sessionId {};
    std::optional<QString> sessionName {};
    QDateTime date {};
    AttendanceStatus status = AttendanceStatus::absent;
    std::optional<QString> notes {};
    std::optional<QDateTime> checkInTime {};
    std::optional<QDateTime> checkOutTime {};

    struct Changes
    {
        std::optional<QString> id {};
        std::optional<AttendanceStatus> status {};
    };

    // A blank record: empty ids and name, dated now, absent, no optional field.
    static AttendanceRecord empty();
    AttendanceRecord copyWith(const Changes &changes) const;
};
bool operator==(const AttendanceRecord &a, const AttendanceRecord &b);
std::size_t qHash(const AttendanceRecord &value, std::size_t seed = 0);

// One notification item of the dashboard. Equal by id, title and creation time.
struct AppNotification
{
    QString id {};
    QString title {};
    QString body {};
    NotificationType type = NotificationType::system;
    QDateTime createdAt {};
    bool isRead = false;
};
bool operator==(const AppNotification &a, const AppNotification &b);
std::size_t qHash(const AppNotification &value, std::size_t seed = 0);

// The dashboard's figures; growths are percentages. Equal by student count, monthly revenue, the
// three growths and the next slot.
struct DashboardStats
{
    qint64 studentCount = 0;
    double studentGrowth = 0;
    qint64 courseCount = 0;
    double todayRevenue = 0;
    double revenueGrowth = 0;
    double monthlyRevenue = 0;
    qint64 todaySessionsCount = 0;
    qint64 completedSessions = 0;
    double attendanceRate = 0;
    double attendanceGrowth = 0;
    // Active groups, and of them those at capacity.
    qint64 groupCount = 0;
    qint64 fullGroups = 0;
    std::optional<QString> nextSessionTime {};
    std::optional<QString> nextSessionName {};
};
bool operator==(const DashboardStats &a, const DashboardStats &b);
std::size_t qHash(const DashboardStats &value, std::size_t seed = 0);
