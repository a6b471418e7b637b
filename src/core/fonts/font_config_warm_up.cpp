#include "core/fonts/font_config_warm_up.h"

#include <fontconfig/fontconfig.h>

// fontconfig keeps one configuration for the process and sets it once, atomically: a reader that
// comes early finds it loaded, one that comes during the load loads its own and keeps the first.
FontConfigWarmUp::FontConfigWarmUp()
    : m_thread([] { FcInit(); })
{
}

FontConfigWarmUp::~FontConfigWarmUp()
{
    finish();
}

void FontConfigWarmUp::finish()
{
    if (m_thread.joinable())
        m_thread.join();
}
