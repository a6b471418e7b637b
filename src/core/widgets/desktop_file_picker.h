#pragma once

#include "platform/file_picker.h"

// The desktop's file-open dialog, opened over the active window without blocking the event loop.
class DesktopFilePicker final : public FilePicker
{
public:
    QCoro::Task<std::optional<QString>> pickFileToOpen(QString extension) override;
};
