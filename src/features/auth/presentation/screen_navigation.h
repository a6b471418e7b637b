#pragma once

#include <QString>

#include <functional>

// How a screen moves the window to another location ("/login", "/pending-approval"); the router
// gives each screen its own go.
using NavigateTo = std::function<void(const QString &location)>;
