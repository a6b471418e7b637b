#pragma once

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

#include "core/theme/app_icons.h"

class QLabel;
class QWidget;

// The pieces the settings sections are made of: titles, texts and the rows of a switch or a
// choice, coloured for the active theme.
namespace SettingsTiles {

// A label of `pixelSize` in `weight`; an invalid colour keeps the theme's text colour.
QLabel *label(const QString &text, int pixelSize, int weight = 400, const QColor &color = {});
// A section's bold title.
QLabel *sectionTitle(const QString &text);
// A rounded row: a blue icon, the title over the subtitle (none when empty) and a switch
// named `name` that calls `onChange` with its new value.
QWidget *_buildSwitchTile(const QString &title, const QString &subtitle, AppIcon icon, bool value, bool dark,
    const QString &name, std::function<void(bool)> onChange);
// The same row with a choice list (value, label) named `name`; `onChange` gets the chosen value.
QWidget *_buildDropdownTile(const QString &title, const QString &subtitle, AppIcon icon,
    const QString &current, const QList<QPair<QString, QString>> &choices, bool dark, const QString &name,
    std::function<void(QString)> onChange);

} // namespace SettingsTiles
