#pragma once

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class MemoryKeyValueStore;
class MemorySecureStore;
class RecordingShareService;
class ScriptedHostLookup;

// Gives every test a clean process: its own temporary folders, an empty memory preferences store
// and secure store, a share service that records what is shared, the system clock, standard console
// output, an empty service locator and a new connectivity monitor whose look-ups the test scripts
// (offline until told otherwise).
class TestEnvironment final : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo &) override;
    void OnTestEnd(const ::testing::TestInfo &) override;

    // The stores installed for the running test.
    static MemoryKeyValueStore &keyValueStore();
    static MemorySecureStore &secureStore();
    static RecordingShareService &shareService();
    // The resolver behind the running test's connectivity monitor.
    static ScriptedHostLookup &hostLookup();
    // Scripts the look-ups to answer (or fail) and lets the monitor check at once.
    static void setOnline(bool online);
    // The running test's own temporary folder.
    static QString tempPath();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};
