/*
 * Holds the process-wide picker and, when none is installed, fills the slot with one that fails
 * every pick.
 */
#include "platform/file_picker.h"

#include <stdexcept>

namespace {

class NoFilePicker final : public FilePicker
{
public:
    QCoro::Task<std::optional<QString>> pickFileToOpen(QString) override
    {
        throw std::runtime_error("No file dialog is available");
        // Makes this function a coroutine, so the exception reaches whoever awaits the task
        // instead of leaving the call itself.
        co_return std::nullopt;
    }
};

std::shared_ptr<FilePicker> &installed()
{
    static std::shared_ptr<FilePicker> picker;
    return picker;
}

} // namespace

FilePicker &FilePicker::instance()
{
    if (!installed())
        installed() = std::make_shared<NoFilePicker>();
    return *installed();
}

void FilePicker::setInstance(std::shared_ptr<FilePicker> picker)
{
    installed() = std::move(picker);
}
