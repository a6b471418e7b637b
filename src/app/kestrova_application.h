#pragma once

#include <QApplication>

// The program's application object. Every event goes through AppErrorHooks, so an exception that
// escapes a handler reaches the framework-error hook instead of ending the program.
class KestrovaApplication final : public QApplication
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KestrovaApplication)
public:
    KestrovaApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
