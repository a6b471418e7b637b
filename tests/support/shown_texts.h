#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

// What a user reads under `root` (every window shown when it is null): the texts of the visible
// labels, buttons, text fields and text boxes, snack bars included, one entry each.
QStringList shownTexts(const QWidget *root);

// Those of shownTexts(root) that carry a raw text of the client, of Qt or of C++ ("Exception",
// "Connection closed", "QNetworkReply", ...), which no user should read.
QStringList rawTextsShown(const QWidget *root);
