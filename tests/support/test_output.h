#pragma once

#include <QString>

// The folder `sub` of this run's output (renders to look at by eye), made on first use. Each run of
// a test program has a folder of its own, named after the program and its process, so that programs
// running side by side never write or read each other's files: under $KESTROVA_TEST_OUTPUT (the
// build's test-output folder) when set, else under the system's temporary folder.
QString testOutputDir(const QString &sub);
