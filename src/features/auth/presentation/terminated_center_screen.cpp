/*
 * Supplies the icon and texts of the closed-account page to the shared status screen and ties its
 * action button to signOut(), so the action here ends the session instead of asking for the status
 * again.
 */
#include "features/auth/presentation/terminated_center_screen.h"

namespace {

StatusScreenLook terminatedLook()
{
    return { QStringLiteral("warning"), QStringLiteral("terminated"), QStringLiteral("تم إنهاء الحساب"),
        QStringLiteral("لقد تم إغلاق الحساب نهائياً. سيتم حذف جميع البيانات المتبقية بعد 90 يوماً من تاريخ "
                       "الإغلاق."),
        QStringLiteral("تسجيل الخروج") };
}

} // namespace

TerminatedCenterScreen::TerminatedCenterScreen(AuthBloc &auth, QWidget *parent)
    : BaseStatusScreen(auth, terminatedLook(), parent)
{
    setObjectName(QStringLiteral("terminatedCenterScreen"));
    connect(this, &BaseStatusScreen::actionTriggered, this, [this] { signOut(); });
}
