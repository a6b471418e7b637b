#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTime>

// A backend row written as JSON text.
inline QJsonObject row(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Where the test clock starts when a model fills in "now".
inline const QDateTime clockStart(QDate(2026, 1, 15), QTime(10, 0));
