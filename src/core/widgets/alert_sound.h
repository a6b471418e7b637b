#pragma once

#include <memory>

// The system's alert sound, played when the program refuses something at once (a debtor marked
// present). One instance per process; tests install one that counts.
class AlertSound
{
public:
    virtual ~AlertSound() = default;
    virtual void play() = 0;

    static AlertSound &instance();
    // Installs the process-wide sound; nullptr returns to the desktop's beep.
    static void setInstance(std::shared_ptr<AlertSound> sound);
};
