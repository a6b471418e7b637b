#pragma once

// Why a step of the updater failed, as the user is told it; the technical detail goes to the log.
enum class UpdateFailureReason {
    unknown,
    // The published release row is not one the updater may use (address, digest or version).
    invalidRelease,
    // The program runs without a backend.
    notConnected,
    connectionRefused,
    hostNotFound,
    timedOut,
    certificateRefused,
    connectionLost,
    // The server stopped sending the file before its end.
    downloadCut,
    networkUnreachable,
    // The backend answered the release check with an error.
    serverError,
    // The download server answered with a status other than 200 (UpdateFailureCause::serverStatus).
    serverRefusedFile,
    noDiskSpace,
    cannotWrite,
    // A kind of file this system cannot install (an installer where only archives install).
    unsupportedFile,
    notAZip,
    // An entry or a link of the archive would land outside the program's folder.
    unsafeArchive,
    unpackFailed,
    programFolderLocked,
    startFailed,
};
