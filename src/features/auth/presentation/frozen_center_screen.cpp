/*
 * Adds the freeze reason, an icon pulse, a support button and a repeating refresh to the shared
 * status screen. The timer and the main button both only ask the centre provider to refresh; what
 * is displayed changes when the provider emits `changed`, which leads to `renderReason`. The timer
 * is armed once in the constructor and again at each timeout, so the cycle lasts as long as the
 * screen object does.
 */
#include "features/auth/presentation/frozen_center_screen.h"

#include <QPushButton>
#include <QVariantAnimation>

#include "core/constants/app_config.h"
#include "core/providers/center_provider.h"
#include "core/theme/style_role.h"
#include "core/utils/wire_formats.h"
#include "features/auth/presentation/widgets/auth_icons.h"
#include "features/auth/presentation/widgets/status_icon.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "shared/widgets/snack_bar.h"

namespace {

// A free function, because the base constructor needs the look before any member of the screen
// exists.
StatusScreenLook frozenLook()
{
    return { QStringLiteral("snowflake"), QStringLiteral("frozen"), QStringLiteral("الحساب متوقف مؤقتاً"),
        QStringLiteral("تم إيقاف تفعيل الحساب مؤقتاً بواسطة إدارة Kestrova. لن يتمكن الطلاب من التفاعل مع "
                       "النظام حتى يتم حل المشكلة."),
        QStringLiteral("تحديث الحالة") };
}

} // namespace

FrozenCenterScreen::FrozenCenterScreen(AuthBloc &auth, CenterProvider &center, QWidget *parent)
    : BaseStatusScreen(auth, frozenLook(), parent)
    , m_center(center)
    , m_autoRefresh(new ClockTimer(this))
    , m_pulse(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("frozenCenterScreen"));

    // Two seconds out and two back, without end, eased at both turns.
    m_pulse->setDuration(2 * pulseMs);
    // Both ends are doubles so that the values between them are fractions; integer ends would be
    // interpolated as whole numbers.
    m_pulse->setStartValue(0.0);
    m_pulse->setEndValue(1.0);
    m_pulse->setLoopCount(-1);
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const qreal progress = value.toReal();
        // Folds one run into a way out and a way back: progress 0.25 gives 0.5, 0.5 gives 1 and
        // 0.75 gives 0.5 again. After easing, the scale is 1.04, 1.08 and 1.04, and it is back at
        // 1.0 where the next loop begins, so there is no jump.
        const qreal there = progress < 0.5 ? 2 * progress : 2 - 2 * progress;
        statusIcon()->setScale(1.0 + 0.08 * QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(there));
    });
    m_pulse->start();

    auto *support = new QPushButton(
        AuthIcons::icon(QStringLiteral("mail"), statusColor()), QStringLiteral("تواصل مع الدعم"));
    support->setObjectName(QStringLiteral("contactSupportButton"));
    StyleRole::set(support, StyleRole::textButton);
    setExtraAction(support);

    connect(support, &QPushButton::clicked, this, &FrozenCenterScreen::onSupportClicked);
    // A press leaves the timer alone: the pending automatic refresh still comes at its own time.
    connect(this, &BaseStatusScreen::actionTriggered, this, [this] { Async::start(m_center.refresh()); });
    connect(m_autoRefresh, &ClockTimer::timeout, this, [this] {
        Async::start(m_center.refresh());
        // Armed again without awaiting the refresh just started, so the rhythm does not depend on
        // its answer.
        scheduleAutoRefresh();
    });
    connect(&m_center, &CenterProvider::changed, this, &FrozenCenterScreen::renderReason);
    // `changed` tells only of later changes, so what the provider already knows is drawn once
    // here.
    renderReason();
    scheduleAutoRefresh();
}

// Either part may be missing. With no reason and a null date the result is empty, which makes
// `setReason` hide the box.
QString FrozenCenterScreen::reasonText(const QString &freezeReason, const QString &frozenAt)
{
    QStringList lines;
    if (!freezeReason.isEmpty())
        lines << freezeReason;
    if (!frozenAt.isNull())
        lines << QStringLiteral("تاريخ التجميد: ") + formatDate(frozenAt);
    return lines.join(QLatin1Char('\n'));
}

QString FrozenCenterScreen::formatDate(const QString &isoText)
{
    const std::optional<QDateTime> time = WireFormats::parseIsoDateTime(isoText);
    if (!time)
        return isoText;
    // The day is taken after the change to local time, which can move it: 23:30 UTC on 9 March
    // 2024 reads 10/3/2024 on a machine two hours ahead.
    const QDate day = time->toLocalTime().date();
    return QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
}

void FrozenCenterScreen::renderReason()
{
    setReason(reasonText(m_center.freezeReason(), m_center.frozenAt()));
}

void FrozenCenterScreen::scheduleAutoRefresh()
{
    m_autoRefresh->start(autoRefreshMs, false);
}

void FrozenCenterScreen::onSupportClicked()
{
    // Shows the support address as text only; no mail program is opened.
    SnackBar::show(this, QStringLiteral("تواصل مع الدعم: ") + AppConfig::supportEmailAddress(),
        SnackBarKind::info, supportSnackBarMs);
}
