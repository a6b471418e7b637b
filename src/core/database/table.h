#pragma once

#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <tuple>
#include <type_traits>

#include "core/database/column.h"
#include "core/database/database.h"
#include "core/database/database_exception.h"
#include "core/database/field.h"
#include "core/database/result_row.h"
#include "core/database/table_base.h"

// The partial-row type of a table that has none.
struct NoCompanion
{
};

// Ties a declared column to its field in the row type and its member in the partial-row type.
template<typename T, typename Row, typename Member, typename Companion> struct ColumnBinding
{
    const Column<T> *column;
    Member Row::*row;
    Field<T> Companion::*companion;
};

template<const auto &column, typename Row, typename Member, typename Companion = NoCompanion>
constexpr auto bindColumn(Member Row::*row,
    Field<typename std::remove_cvref_t<decltype(column)>::Value> Companion::*companion = nullptr)
{
    using T = typename std::remove_cvref_t<decltype(column)>::Value;
    static_assert(std::is_same_v<Member, T> || std::is_same_v<Member, std::optional<T>>,
        "a row field has the value type of its column's kind");
    static_assert(
        column.nullable == isOptional<Member>, "a row field is optional exactly when its column is NULL");
    return ColumnBinding<T, Row, Member, Companion> { &column, row, companion };
}

// The typed handle of one table. `Derived` declares the SQL name (`sqlName`), the row and
// partial-row types and `bindings()`, the columns in order; it may replace `primaryKey()`.
//
//   db.students().select(Students::centerId.equals(centerId), {Students::name.ascending()});
//   db.students().insertOrUpdate(companion);   // only the members the companion sets
//   db.groups().update(changes, Groups::id.equals(id));
template<typename Derived, typename RowType, typename CompanionType = NoCompanion>
class Table : public TableBase
{
public:
    using Row = RowType;
    using Companion = CompanionType;

    explicit Table(Database &database)
        : TableBase(database, info())
    {
    }

    static QStringList primaryKey() { return { QStringLiteral("id") }; }

    static const TableInfo &info()
    {
        static const TableInfo declared = [] {
            TableInfo table;
            table.name = QString::fromUtf8(Derived::sqlName);
            std::apply([&](const auto &...binding) { (table.columns.append(binding.column->info()), ...); },
                Derived::bindings());
            table.primaryKey = Derived::primaryKey();
            return table;
        }();
        return declared;
    }

    QList<Row> select(const Condition &where = {}, const QList<OrderingTerm> &orderBy = {}) const
    {
        return readAll(selectSql(where, orderBy), where);
    }

    // Hands each row matching `where` to `visit` (taking a Row &&) as it is read: a reader that keeps
    // its own form of the rows builds it straight from them, with no list of rows in between. The
    // read's statement is open meanwhile: `visit` runs no statement of its own on the database.
    template<typename Visit>
    void forEach(const Condition &where, Visit &&visit, DateForm dates = DateForm::local) const
    {
        readEach(selectSql(where, {}), where, visit, dates);
    }

    // The one row matching `where`; throws DatabaseException when there is none or more than one.
    Row selectOne(const Condition &where) const
    {
        std::optional<Row> row = selectOneOrNone(where);
        if (!row)
            throw DatabaseException(
                QStringLiteral("No row of \"%1\" matches the condition").arg(info().name));
        return std::move(*row);
    }

    // The row matching `where`, or none; throws DatabaseException when more than one matches.
    std::optional<Row> selectOneOrNone(const Condition &where) const
    {
        QList<Row> rows = readAll(selectSql(where, {}, 2), where);
        if (rows.size() > 1)
            throw DatabaseException(
                QStringLiteral("More than one row of \"%1\" matches the condition").arg(info().name));
        if (rows.isEmpty())
            return std::nullopt;
        return std::move(rows.first());
    }

    // `row` is a partial row (checked first) or a whole row.
    template<typename Item> void insert(const Item &row, InsertMode mode = InsertMode::Insert)
    {
        const SqlCommand command = insertCommand(row, mode);
        m_database.execute(command.sql, command.arguments);
    }
    template<typename Item> void insertOrReplace(const Item &row)
    {
        insert(row, InsertMode::InsertOrReplace);
    }
    template<typename Item> void insertOrUpdate(const Item &row) { insert(row, InsertMode::InsertOrUpdate); }

    // Writes the members `changes` sets into every row matching `where` (every row when empty);
    // returns the number of rows changed.
    int update(const Companion &changes, const Condition &where)
    {
        const std::optional<SqlCommand> command = updateCommand(changes, where);
        return command ? m_database.execute(command->sql, command->arguments) : 0;
    }

    using TableBase::insertCommand;
    using TableBase::updateCommand;

    SqlCommand insertCommand(const Companion &row, InsertMode mode) const
    {
        check(row, true);
        return insertCommand(assignmentsOf(row), mode);
    }
    SqlCommand insertCommand(const Row &row, InsertMode mode) const
    {
        return insertCommand(assignmentsOf(row), mode);
    }
    std::optional<SqlCommand> updateCommand(const Companion &changes, const Condition &where) const
    {
        check(changes, false);
        return updateCommand(assignmentsOf(changes), where);
    }

    // Reads a result row into the row type, each column under its SQL name, or under
    // `prefix` "." name when a joined query gave the table a prefix.
    static Row readRow(const ResultRow &result, const QString &prefix = {})
    {
        Row row {};
        forEachColumn([&](const auto &binding, const ColumnInfo &column) {
            readInto(row.*(binding.row), column,
                result.value(prefix.isEmpty() ? column.name : prefix + QLatin1Char('.') + column.name));
        });
        return row;
    }

    // The members of `companion` that refuse the write; empty when it may be written.
    static QStringList problemsOf(const Companion &companion, bool inserting)
    {
        static_assert(!std::is_same_v<Companion, NoCompanion>, "this table has no partial-row type");
        QStringList problems;
        forEachColumn([&](const auto &binding, const ColumnInfo &column) {
            const auto &field = companion.*(binding.companion);
            if (inserting && field.isAbsent() && column.isRequired())
                problems.append(column.member + QStringLiteral(" is required but absent"));
            else if (field.isNull() && !column.nullable)
                problems.append(column.member + QStringLiteral(" cannot be null"));
        });
        return problems;
    }

    // "Student(id: s1, centerId: c1, ...)"
    static QString rowText(const Row &row)
    {
        QStringList parts;
        forEachColumn([&](const auto &binding, const ColumnInfo &column) {
            parts.append(column.member + QStringLiteral(": ") + displayOf(row.*(binding.row)));
        });
        return QString::fromUtf8(Row::typeName) + QLatin1Char('(') + parts.join(QStringLiteral(", "))
            + QLatin1Char(')');
    }

    static QJsonObject rowJson(const Row &row)
    {
        QJsonObject json;
        forEachColumn([&](const auto &binding, const ColumnInfo &column) {
            json.insert(column.member, jsonOf(row.*(binding.row)));
        });
        return json;
    }

    static size_t rowHash(const Row &row, size_t seed)
    {
        forEachColumn(
            [&](const auto &binding, const ColumnInfo &) { seed = hashOf(row.*(binding.row), seed); });
        return seed;
    }

    // "StudentsCompanion(id: s1, centerId: <absent>, email: null, ..., rowid: <absent>)"
    static QString companionText(const Companion &companion)
    {
        QStringList parts;
        forEachColumn([&](const auto &binding, const ColumnInfo &column) {
            parts.append(column.member + QStringLiteral(": ") + displayOf(companion.*(binding.companion)));
        });
        parts.append(QStringLiteral("rowid: ") + displayOf(companion.rowid));
        return QString::fromUtf8(Companion::typeName) + QLatin1Char('(') + parts.join(QStringLiteral(", "))
            + QLatin1Char(')');
    }

private:
    template<typename Visit>
    void readEach(
        const QString &sql, const Condition &where, Visit &visit, DateForm dates = DateForm::local) const
    {
        // Every row of a result has the same columns: where each one is, looked up once.
        QList<int> positions;
        m_database.forEachRow(sql, where.arguments(), [&](const StatementRow &result) {
            if (positions.isEmpty()) {
                forEachColumn([&](const auto &, const ColumnInfo &column) {
                    positions.append(result.requiredIndexOf(column.name));
                });
            }
            Row row {};
            int index = 0;
            forEachColumn([&](const auto &binding, const ColumnInfo &column) {
                readInto(row.*(binding.row), column, result.at(positions.at(index++)), dates);
            });
            visit(std::move(row));
        });
    }

    QList<Row> readAll(const QString &sql, const Condition &where) const
    {
        QList<Row> rows;
        auto append = [&](Row &&row) { rows.append(std::move(row)); };
        readEach(sql, where, append);
        return rows;
    }

    void check(const Companion &companion, bool inserting) const
    {
        const QStringList problems = problemsOf(companion, inserting);
        if (!problems.isEmpty())
            throw InvalidDataException(info().name, problems);
    }

    static constexpr qsizetype columnCount()
    {
        return qsizetype(std::tuple_size_v<decltype(Derived::bindings())>);
    }

    // Calls `visit(binding, column)` for each column in order, with its declaration built once.
    template<typename Visit> static void forEachColumn(Visit &&visit)
    {
        const QList<ColumnInfo> &columns = info().columns;
        int index = 0;
        std::apply(
            [&](const auto &...binding) { (visit(binding, columns.at(index++)), ...); }, Derived::bindings());
    }

    static Assignments assignmentsOf(const Companion &companion)
    {
        static_assert(!std::is_same_v<Companion, NoCompanion>, "this table has no partial-row type");
        Assignments assignments;
        assignments.values.reserve(columnCount() + 1);
        int bit = 0;
        forEachColumn([&](const auto &binding, const ColumnInfo &) {
            const auto &field = companion.*(binding.companion);
            if (field.isPresent()) {
                assignments.mask |= quint64(1) << bit;
                assignments.values.append(field.isNull() ? SqlValue() : storedForm(field.value()));
            }
            ++bit;
        });
        if (companion.rowid.isPresent()) {
            assignments.mask |= Assignments::rowIdBit;
            assignments.values.append(
                companion.rowid.isNull() ? SqlValue() : SqlValue(companion.rowid.value()));
        }
        return assignments;
    }

    // A whole row writes every column but the optional ones it leaves empty.
    static Assignments assignmentsOf(const Row &row)
    {
        Assignments assignments;
        assignments.values.reserve(columnCount());
        int bit = 0;
        forEachColumn([&](const auto &binding, const ColumnInfo &) {
            const auto &value = row.*(binding.row);
            if constexpr (isOptional<decltype(value)>) {
                if (value) {
                    assignments.mask |= quint64(1) << bit;
                    assignments.values.append(storedForm(*value));
                }
            } else {
                assignments.mask |= quint64(1) << bit;
                assignments.values.append(storedForm(value));
            }
            ++bit;
        });
        return assignments;
    }

    template<typename Member>
    static void readInto(
        Member &field, const ColumnInfo &column, const SqlValue &stored, DateForm dates = DateForm::local)
    {
        if constexpr (isOptional<Member>) {
            if (stored.isNull())
                field = std::nullopt;
            else
                field = fromStoredForm<typename Member::value_type>(stored, dates);
        } else {
            if (stored.isNull()) {
                throw DatabaseException(QStringLiteral("\"%1\".\"%2\" may not be null but is")
                                            .arg(QString::fromUtf8(Derived::sqlName), column.name));
            }
            field = fromStoredForm<Member>(stored, dates);
        }
    }

    template<typename T> static QString displayOf(const T &value) { return displayForm(value); }
    template<typename T> static QString displayOf(const std::optional<T> &value)
    {
        return value ? displayForm(*value) : QStringLiteral("null");
    }
    template<typename T> static QString displayOf(const Field<T> &field)
    {
        if (field.isAbsent())
            return QStringLiteral("<absent>");
        return field.isNull() ? QStringLiteral("null") : displayForm(field.value());
    }

    template<typename T> static QJsonValue jsonOf(const T &value) { return jsonForm(value); }
    template<typename T> static QJsonValue jsonOf(const std::optional<T> &value)
    {
        return value ? jsonForm(*value) : QJsonValue(QJsonValue::Null);
    }

    template<typename T> static size_t hashOf(const T &value, size_t seed)
    {
        if constexpr (std::is_same_v<T, QDateTime>)
            return qHashMulti(seed, value.isValid() ? value.toMSecsSinceEpoch() : qint64(0));
        else
            return qHashMulti(seed, value);
    }
    template<typename T> static size_t hashOf(const std::optional<T> &value, size_t seed)
    {
        return value ? hashOf(*value, seed) : qHashMulti(seed, 0xabcdu);
    }
};
