#pragma once

#include <QString>

class QLabel;
class QWidget;

// A form's field as the dialogs and forms lay it out: its label above it and, when given, the
// label of its error below it.
namespace FormField {

QWidget *labelled(const QString &label, QWidget *input, QLabel *error = nullptr);
// The error line under a field, named `name`, hidden until a check shows it.
QLabel *errorLabel(const QString &name, const QString &text = {});

} // namespace FormField
