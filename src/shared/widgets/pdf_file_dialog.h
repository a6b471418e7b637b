#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace PdfFileDialog {

// Asks for one existing PDF file in a window-modal file dialog (object name "pdfFileDialog").
// The answer comes through `done`: the file's path, or nothing when the user cancels. Nothing
// waits for it.
void choose(QWidget *parent, std::function<void(std::optional<QString>)> done);

} // namespace PdfFileDialog
