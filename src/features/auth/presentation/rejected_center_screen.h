#pragma once

#include "features/auth/presentation/base_status_screen.h"

class CenterProvider;

// "/center-rejected": the platform's administration refused the centre's registration. Shows
// the rejection reason when there is one; "تحديث الحالة" asks the centre context again.
class RejectedCenterScreen final : public BaseStatusScreen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RejectedCenterScreen)
public:
    RejectedCenterScreen(AuthBloc &auth, CenterProvider &center, QWidget *parent = nullptr);

private:
    CenterProvider &m_center;
};
