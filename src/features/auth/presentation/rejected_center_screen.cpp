/*
 * Fills the shared status page with the texts of a refused registration; its action button starts
 * a refresh of the centre context, whose changed signal then updates the reason shown.
 */
#include "features/auth/presentation/rejected_center_screen.h"

#include "core/providers/center_provider.h"
#include "platform/async.h"

namespace {

StatusScreenLook rejectedLook()
{
    return { QStringLiteral("block"), QStringLiteral("rejected"), QStringLiteral("تم رفض الطلب"),
        QStringLiteral("نأسف، لقد تم رفض طلب تسجيل الحساب من قبل الإدارة."), QStringLiteral("تحديث الحالة") };
}

} // namespace

RejectedCenterScreen::RejectedCenterScreen(AuthBloc &auth, CenterProvider &center, QWidget *parent)
    : BaseStatusScreen(auth, rejectedLook(), parent)
    , m_center(center)
{
    setObjectName(QStringLiteral("rejectedCenterScreen"));
    connect(this, &BaseStatusScreen::actionTriggered, this, [this] { Async::start(m_center.refresh()); });
    connect(&m_center, &CenterProvider::changed, this, [this] { setReason(m_center.rejectionReason()); });
    // The signal reports later changes only, so a reason that is already known has to be read once
    // here.
    setReason(m_center.rejectionReason());
}
