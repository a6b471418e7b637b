#pragma once

#include <thread>

// Every text needs the system's font configuration, and reading it (fontconfig's files and caches)
// is the longest single step before the first page. It is read on a thread of its own while the
// application object connects to the display, which mostly waits; finish() waits for that thread
// before the first font is registered.
class FontConfigWarmUp
{
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp &) = delete;
    FontConfigWarmUp &operator=(const FontConfigWarmUp &) = delete;

    void finish();

private:
    std::thread m_thread;
};
