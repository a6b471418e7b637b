#pragma once

#include <functional>

class AppStartup;

// One run of the program from main(): the application object, the start-up, the event loop, and
// the ordered shutdown while the application object still exists. Gives the process's exit code.
namespace Program {

// `started` is called once start-up has begun (a test's driver attaches there).
int run(int &argc, char **argv, const std::function<void(AppStartup &)> &started = {});

} // namespace Program
