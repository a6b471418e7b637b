#pragma once

// The updater's step that failed, which is what the user reads; the failure's message holds the
// technical detail for the log. Each step is named where it fails, never read back from a message.
enum class UpdateFailureStep {
    check,
    prepareDownload,
    download,
    verify,
    mismatch,
    install,
};
