#pragma once

// Registers the inventory repository in the service locator as a lazy single instance over the
// locator's database (looked up when it is first asked for), unless one is registered already.
// Start-up calls it once, with the other feature registrations.
void setupInventoryDI();
