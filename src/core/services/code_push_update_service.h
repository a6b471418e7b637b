#pragma once

#include <QCoroTask>

// The start-up step for code patches sent over the air. This program takes no code over the air:
// new versions come only as verified releases through the updater, so there is nothing to set up.
class CodePushUpdateService final
{
public:
    static CodePushUpdateService &instance();

    // Does nothing and completes at once.
    QCoro::Task<> initialize();

private:
    CodePushUpdateService() = default;
};
