#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

// Asks the user for one existing file to open. The screens install the desktop's dialog at
// start-up; tests install one that answers for the user. Until one is installed, every pick fails.
class FilePicker
{
public:
    virtual ~FilePicker() = default;

    // The chosen file's path, limited to files ending in "." and `extension`; none when the user
    // cancels. Throws when no dialog can be shown.
    virtual QCoro::Task<std::optional<QString>> pickFileToOpen(QString extension) = 0;

    static FilePicker &instance();
    // Installs the process-wide picker; nullptr returns to none.
    static void setInstance(std::shared_ptr<FilePicker> picker);
};
