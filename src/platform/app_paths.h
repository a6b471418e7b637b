#pragma once

#include <QString>

// The folders the program writes to. Tests point them all below one temporary folder.
namespace AppPaths {

QString documents();
QString temporary();
QString appLocalData();

// Puts documents, temporary and app-data folders below `root` ("" restores the system's).
void setRootOverride(const QString &root);

} // namespace AppPaths
