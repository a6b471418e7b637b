/*
 * Paints a gradient header whose height follows the scroll position of the form below. setScrolled
 * changes the height, and paintEvent works out from that height how strongly to draw the large
 * icon, so no separate progress value is kept. setLook replaces the title, colours and icon
 * together, and setSaving locks the save button. The header doesn't act on its buttons itself: the
 * owner gets them through the accessors and connects them.
 */
#include "features/payments/presentation/record_payment_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"
#include "shared/widgets/app_button.h"

RecordPaymentHeader::RecordPaymentHeader(QWidget *parent)
    : QWidget(parent)
    , m_look(PaymentItemKinds::headerLook(BillingType::mixed))
    , m_back(new QToolButton)
    , m_title(new QLabel)
    , m_save(
          new AppButton(AppStrings::of().pick(u"حفظ", u"Save"), AppButtonType::primary, AppButtonSize::small))
{
    setObjectName(QStringLiteral("recordPaymentHeader"));
    // Tells Qt not to clear the background first, so paintEvent has to go on filling the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setAutoRaise(true);
    m_back->setToolTip(AppStrings::of().pick(u"رجوع", u"Back"));
    m_back->setAccessibleName(m_back->toolTip());
    m_back->setIconSize(QSize(22, 22));
    m_back->setCursor(Qt::PointingHandCursor);
    m_title->setObjectName(QStringLiteral("headerTitle"));
    StyleRole::set(m_title, StyleRole::onColorText);
    m_title->setFont(AppTypography::titleLargeStyle().withWeight(700).font());
    m_save->setObjectName(QStringLiteral("saveButton"));
    // A first icon only; the setLook call at the end replaces it with one in the button's text
    // colour.
    m_save->setIcon(AppIcons::icon(AppIcon::check, Qt::black));

    auto *row = new QHBoxLayout;
    row->setContentsMargins(12, 0, 16, 0);
    row->setSpacing(8);
    row->addWidget(m_back);
    row->addWidget(m_title, 1);
    row->addWidget(m_save);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    // Pushes the row to the bottom, so the title and buttons stay by the lower edge as the header
    // shrinks.
    column->addStretch(1);
    column->addLayout(row);
    setFixedHeight(expandedHeight);
    // Assigns m_look to itself; the call is there for the title and icons it sets.
    setLook(m_look);
}

void RecordPaymentHeader::setLook(const PaymentItemKinds::HeaderLook &look)
{
    m_look = look;
    m_title->setText(look.title);
    // The arrow points back in reading order.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QPixmap arrow = AppIcons::pixmap(AppIcon::expandMore, 22, Qt::white, devicePixelRatioF());
    // One glyph serves both directions: a quarter turn clockwise for left-to-right, anticlockwise
    // for right-to-left.
    m_back->setIcon(arrow.transformed(QTransform().rotate(rtl ? -90 : 90)));
    m_save->setIcon(AppIcons::icon(AppIcon::check, m_save->look().foreground));
    update();
}

// Each scrolled pixel takes one off the height until the bar is at its least: offset 50 gives 110,
// and 96 or more gives 64. A negative offset counts as 0.
void RecordPaymentHeader::setScrolled(int offset)
{
    setFixedHeight(std::clamp(expandedHeight - std::max(offset, 0), collapsedHeight, expandedHeight));
}

// Besides showing progress, this disables the button, so a second click can't start another save
// from here.
void RecordPaymentHeader::setSaving(bool saving)
{
    m_save->setLoading(saving);
    m_save->setEnabled(!saving);
}

void RecordPaymentHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, m_look.color);
    // The far corner is the same colour with its brightness divided by 1.35.
    gradient.setColorAt(1, m_look.color.darker(135));
    painter.fillRect(rect(), gradient);
    // The icon fades out as the header collapses.
    const qreal open = qreal(height() - collapsedHeight) / (expandedHeight - collapsedHeight);
    // `open` runs from 1 at full height to 0 when collapsed. At 112 high it is 48 / 96 = 0.5, so
    // the alpha is 23 of at most 46; at 64 the icon isn't drawn.
    if (open > 0) {
        QColor faint(255, 255, 255, int(46 * open));
        const int size = 110;
        AppIcons::paint(
            painter, m_look.icon, QRectF((width() - size) / 2.0, (height() - size) / 2.0, size, size), faint);
    }
}
