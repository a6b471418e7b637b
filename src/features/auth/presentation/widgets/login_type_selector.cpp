/*
 * Paints a frame and a raised plate behind two tab buttons, and slides the plate when the choice
 * changes. A click goes through setPhoneLogin(), which records the mode, starts the animation,
 * restyles the tabs and emits the signal. An animation step only asks for a repaint; paintEvent()
 * then gets the plate's place from plateRect().
 */
#include "features/auth/presentation/widgets/login_type_selector.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVariantAnimation>

#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"

namespace {

// Shared by the row's margins and plateRect(); the two must agree or the plate would not line up
// with the tabs.
constexpr int kPadding = 4;

QPushButton *tab(const QString &objectName, const QString &text)
{
    auto *button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    StyleRole::set(button, StyleRole::segmentTab);
    button->setMinimumHeight(40);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

} // namespace

LoginTypeSelector::LoginTypeSelector(QWidget *parent)
    : QWidget(parent)
    , m_teacherTab(tab(QStringLiteral("teacherLoginTab"), QStringLiteral("المعلم / الإدارة")))
    , m_assistantTab(tab(QStringLiteral("assistantLoginTab"), QStringLiteral("المساعدين")))
    , m_slide(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("loginTypeSelector"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    row->setSpacing(0);
    // Equal widths whatever the texts.
    row->addWidget(m_teacherTab, 1);
    row->addWidget(m_assistantTab, 1);

    m_slide->setDuration(slideMs);
    m_slide->setEasingCurve(QEasingCurve::InOutCubic);
    // Both ends start at 0, the teacher tab, to match the initial value of m_isPhoneLogin.
    m_slide->setStartValue(0.0);
    m_slide->setEndValue(0.0);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this] { update(); });

    connect(m_teacherTab, &QPushButton::clicked, this, [this] { setPhoneLogin(false); });
    connect(m_assistantTab, &QPushButton::clicked, this, [this] { setPhoneLogin(true); });
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &LoginTypeSelector::refreshTabs);
    refreshTabs();
}

void LoginTypeSelector::setPhoneLogin(bool isPhoneLogin)
{
    // A click on the tab already chosen ends here, without a slide or a signal.
    if (m_isPhoneLogin == isPhoneLogin)
        return;
    m_isPhoneLogin = isPhoneLogin;
    m_slide->stop();
    // A slide cut short goes on from where the plate is: switching back at 0.3 runs from 0.3 to 0,
    // not from 1.
    m_slide->setStartValue(m_slide->currentValue().toReal());
    m_slide->setEndValue(isPhoneLogin ? 1.0 : 0.0);
    m_slide->start();
    refreshTabs();
    // Sent last, so a receiver already sees the new mode. A change made by code is announced just
    // like a click.
    emit phoneLoginChanged(isPhoneLogin);
}

void LoginTypeSelector::refreshTabs()
{
    for (QPushButton *button : { m_teacherTab, m_assistantTab }) {
        // True for the assistants tab in phone mode (true == true) and for the teacher tab
        // otherwise (false == false).
        const bool selected = (button == m_assistantTab) == m_isPhoneLogin;
        button->setFont(AppTypography::labelLargeStyle().withWeight(selected ? 700 : 500).font());
        StyleRole::setState(button, "selected", selected);
    }
    update();
}

QRectF LoginTypeSelector::plateRect() const
{
    // 0 is the teacher tab, 1 the assistants tab, in reading order.
    const qreal position = m_slide->state() == QAbstractAnimation::Running ? m_slide->currentValue().toReal()
                                                                           : (m_isPhoneLogin ? 1.0 : 0.0);
    const QRectF inner = QRectF(rect()).adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const qreal width = inner.width() / 2;
    const qreal offset = position * width;
    // The row mirrors itself in a right-to-left layout, so the plate must do the same. In a widget
    // 308 px wide the inner area runs from 4 to 304 and one half is 150: position 1 gives 304 -
    // 150 - 150 = 4 right to left, and 4 + 150 = 154 left to right.
    const qreal x
        = layoutDirection() == Qt::RightToLeft ? inner.right() - width - offset : inner.left() + offset;
    return QRectF(x, inner.top(), width, inner.height());
}

void LoginTypeSelector::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = ThemeManager::instance().theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.components.inputFill);
    painter.drawRoundedRect(QRectF(rect()), 12, 12);

    const QRectF plate = plateRect();
    // The shadow is the plate's own shape 1.5 px lower. It must be painted before the plate, so
    // that it shows only below the plate's lower edge.
    painter.setBrush(QColor(0, 0, 0, theme.isDark() ? 60 : 18));
    painter.drawRoundedRect(plate.translated(0, 1.5), 9, 9);
    painter.setBrush(theme.components.surface);
    painter.drawRoundedRect(plate, 9, 9);
}
