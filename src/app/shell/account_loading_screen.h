#pragma once

#include <QWidget>

// What stands in the shell's place while the role of the signed-in account is not known yet: the
// shell drawn for a stand-in role would show a guest's menu to an owner. It says the account is
// loading, that the program asks the server again on its own, and offers to sign out.
class AccountLoadingScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit AccountLoadingScreen(QWidget *parent = nullptr);

signals:
    void signOutRequested();
};
