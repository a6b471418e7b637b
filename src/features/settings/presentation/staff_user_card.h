#pragma once

#include <QFrame>

#include "shared/models/auth_models.h"

// One staff account on the users page: a round avatar with the first letter of the name, the
// name, the e-mail and the phone when the account has them, and the role's chip at the end.
class StaffUserCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StaffUserCard)
public:
    explicit StaffUserCard(const CenterUser &user, QWidget *parent = nullptr);
};
