#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <cstddef>
#include <optional>

// One printed teaching material of a centre and the copies of it in stock.
struct MaterialEntity
{
    QString id;
    QString centerId;
    QString name;
    std::optional<QString> description;
    double price = 0.0;
    qint64 quantityInStock = 0;
    std::optional<QString> subjectId;
    std::optional<QString> gradeLevel;
    bool isSynced = false;
    QDateTime updatedAt;

    // "MaterialEntity(id: m1, centerId: c1, ..., updatedAt: 2026-01-15T10:00:00.000)"
    QString toString() const;
    // One key per field, named as the field; times as local ISO-8601 without a zone.
    QJsonObject toJson() const;

    // Over all ten fields; times compare as instants.
    bool operator==(const MaterialEntity &) const = default;
};
std::size_t qHash(const MaterialEntity &value, std::size_t seed = 0);

// Copies of one material handed to one student.
struct MaterialSaleEntity
{
    QString id;
    QString centerId;
    QString materialId;
    QString studentId;
    qint64 quantity = 0;
    double totalPrice = 0.0;
    QDateTime date;
    bool isPaid = true;
    bool isSynced = false;
    QDateTime updatedAt;

    QString toString() const;
    QJsonObject toJson() const;

    bool operator==(const MaterialSaleEntity &) const = default;
};
std::size_t qHash(const MaterialSaleEntity &value, std::size_t seed = 0);
// Every member moves as its bytes (Qt's strings and dates, numbers): a list of a large centre's sales
// grows in place instead of moving each sale on every growth.
Q_DECLARE_TYPEINFO(MaterialSaleEntity, Q_RELOCATABLE_TYPE);
