/*
 * Holds the process's alert sound in a function-local static, with the desktop's beep as the
 * fallback when none is held.
 */
#include "core/widgets/alert_sound.h"

#include <QApplication>

namespace {

class DesktopBeep final : public AlertSound
{
public:
    void play() override { QApplication::beep(); }
};

std::shared_ptr<AlertSound> &installed()
{
    static std::shared_ptr<AlertSound> sound;
    return sound;
}

} // namespace

AlertSound &AlertSound::instance()
{
    // Also runs after setInstance(nullptr): the empty slot is filled with a new beep on the next
    // call.
    if (!installed())
        installed() = std::make_shared<DesktopBeep>();
    return *installed();
}

void AlertSound::setInstance(std::shared_ptr<AlertSound> sound)
{
    // A reference from an earlier instance() call stays valid only while something still owns the
    // old sound.
    installed() = std::move(sound);
}
