/*
 * Lays out the information tab: a billing card on top, and under it contact rows beside an
 * attendance figure. The student's data is read once, at construction, and only the card can
 * change afterwards, through setConfig(), which empties its row and fills it again. Requests
 * travel upward as signals: the card's buySessionsRequested is passed on by the tab, and a tap on
 * the phone row becomes phoneCopyRequested, so neither the clipboard nor navigation is handled
 * here.
 */
#include "features/students/presentation/details/student_info_tab.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"
#include "core/utils/form_utils.h"
#include "features/students/presentation/widgets/roster_style.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/layout_clearing.h"

namespace {

const QColor perSessionAccent { 0xFF, 0x98, 0x00 };
const QColor monthlyAccent { 0x67, 0x3A, 0xB7 };
const QColor otherAccent { 0x9E, 0x9E, 0x9E };

QString pick(QStringView arabic, QStringView english)
{
    return AppStrings::of().pick(arabic, english);
}

// Draws an icon on a round, faint patch of its own colour. `ratio` is the device pixel ratio,
// which keeps the pixmap sharp on dense screens. The radius of 22 is half of the fixed 44, which
// turns the square into a circle.
QLabel *iconBadge(AppIcon icon, const QColor &color, qreal ratio)
{
    auto *badge = new QLabel;
    badge->setFixedSize(44, 44);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(AppIcons::pixmap(icon, 22, color, ratio));
    QColor tint = color;
    tint.setAlphaF(0.18);
    // HexArgb is needed to carry the transparency into the style sheet, as the plain colour name
    // drops it. For perSessionAccent the alpha of 0.18 gives #2eff9800.
    badge->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 22px;").arg(tint.name(QColor::HexArgb)));
    return badge;
}

QLabel *heading(const QString &objectName, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    label->setFont(AppTypography::titleMediumStyle().withWeight(700).font());
    return label;
}

} // namespace

// The row layout has to exist before setConfig() is called, since both that method and clear()
// work on layout(). The accent given to the base is only a start value, replaced by setConfig().
StudentBillingStatusCard::StudentBillingStatusCard(const BillingConfig &config, QWidget *parent)
    : TintedPanel(otherAccent, parent)
{
    setObjectName(QStringLiteral("billingStatusCard"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    setConfig(config);
}

// Empties the row but leaves the layout itself in place for setConfig() to fill again.
void StudentBillingStatusCard::clear()
{
    LayoutClearing::clearLater(layout());
}

// Rebuilds the card for a billing config and may be called any number of times. The switch picks
// only texts, icon and accent; the widgets are then made in one place, so a new billing type needs
// just another case unless it brings a control of its own.
void StudentBillingStatusCard::setConfig(const BillingConfig &config)
{
    clear();
    QString title;
    QString line;
    AppIcon icon = AppIcon::money;
    QColor accent = otherAccent;
    switch (config.billingType) {
    case BillingType::perSession:
        title = pick(u"نظام الحصص", u"Per-session billing");
        // The config carries no session balance, so dashes stand in its place. With graceSessions
        // at 2 the English line reads "Session balance: -- | Grace: 2 sessions".
        line = pick(u"رصيد الحصص: -- | مهلة: ", u"Session balance: -- | Grace: ")
            + QString::number(config.graceSessions) + pick(u" حصص", u" sessions");
        icon = AppIcon::priceTag;
        accent = perSessionAccent;
        break;
    case BillingType::monthly:
        title = pick(u"نظام شهري", u"Monthly billing");
        // Arabic takes its wording from the config, while English is put together here:
        // calendarMonth gives the fixed 30-day text, and any other mode counts sessions, so a
        // sessionsPerCycle of 8 reads "Every 8 sessions".
        line = AppStrings::of().isArabic() ? config.monthlyModeArabic()
            : config.monthlyPaymentMode == MonthlyPaymentMode::calendarMonth
            ? QStringLiteral("Every full month (30 days)")
            : QStringLiteral("Every %1 sessions").arg(config.sessionsPerCycle);
        icon = AppIcon::calendar;
        accent = monthlyAccent;
        break;
    case BillingType::mixed:
    case BillingType::disabled:
        title = pick(u"نظام مختلط", u"Mixed billing");
        line = pick(u"حسب إعدادات المجموعة", u"By each group's settings");
        break;
    }
    setColor(accent);

    // The cast holds because the constructor installs a QHBoxLayout and nothing here replaces it.
    auto *row = static_cast<QHBoxLayout *>(layout());
    row->addWidget(iconBadge(icon, accent, devicePixelRatioF()));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLabel = new QLabel(title);
    titleLabel->setObjectName(QStringLiteral("billingTitle"));
    titleLabel->setFont(AppTypography::titleMediumStyle().withWeight(700).font());
    paintText(titleLabel);
    auto *lineLabel = new QLabel(line);
    lineLabel->setObjectName(QStringLiteral("billingLine"));
    StyleRole::set(lineLabel, StyleRole::mutedText);
    texts->addWidget(titleLabel, 0, Qt::AlignLeading);
    texts->addWidget(lineLabel, 0, Qt::AlignLeading);
    // The two texts enter the row as one widget rather than as a nested layout, so the row that
    // clear() empties contains only widgets.
    auto *textHolder = new QWidget;
    textHolder->setLayout(texts);
    texts->setContentsMargins(0, 0, 0, 0);
    row->addWidget(textHolder, 1);
    // Only per-session billing has sessions to buy. The button is made afresh with each config, so
    // its connection is made here and not in the constructor.
    if (config.billingType == BillingType::perSession) {
        auto *buy = new AppButton(pick(u"شراء حصص", u"Buy sessions"));
        buy->setObjectName(QStringLiteral("buySessionsButton"));
        buy->setIcon(AppIcons::icon(AppIcon::add, Qt::white));
        connect(buy, &AppButton::clicked, this, &StudentBillingStatusCard::buySessionsRequested);
        row->addWidget(buy, 0, Qt::AlignVCenter);
    }
}

// One line of icon, label and value. A content without onTap gives a plain row; with it the row
// also takes the hand cursor, keyboard focus and the copy hint. The copy mark is a separate choice
// and does not make the row tappable by itself.
StudentInfoRow::StudentInfoRow(const Content &content, QWidget *parent)
    : QWidget(parent)
    , m_onTap(content.onTap)
{
    setObjectName(content.objectName);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 6, 4, 6);
    row->setSpacing(8);
    auto *icon = new QLabel;
    icon->setPixmap(
        AppIcons::pixmap(content.icon, 18, palette().color(QPalette::PlaceholderText), devicePixelRatioF()));
    row->addWidget(icon);
    auto *label = new QLabel(content.label + QStringLiteral(": "));
    StyleRole::set(label, StyleRole::mutedText);
    row->addWidget(label);
    auto *value = new QLabel(content.value);
    value->setObjectName(content.objectName + QStringLiteral("Value"));
    // A phone number or an address of Latin letters reads left to right inside a right-to-left page.
    value->setLayoutDirection(content.leftToRight ? Qt::LeftToRight : Qt::RightToLeft);
    // AlignAbsolute stops Qt from mirroring AlignRight in a right-to-left label, so values of
    // either direction end at the same right edge.
    value->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(value, 1);
    if (content.showsCopyMark) {
        auto *mark = new QLabel;
        mark->setObjectName(content.objectName + QStringLiteral("CopyMark"));
        mark->setPixmap(RosterStyle::iconPixmap(
            QStringLiteral("copy"), 14, palette().color(QPalette::PlaceholderText), devicePixelRatioF()));
        row->addWidget(mark);
    }
    if (m_onTap) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setToolTip(pick(u"نسخ", u"Copy"));
        // A screen reader is told the row's text, and what a press does.
        setAccessibleName(label->text() + content.value);
        setAccessibleDescription(toolTip());
    }
}

void StudentInfoRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Acts on release, and only inside the row: the pressed widget still gets the release after
    // the pointer has left it, so dragging off cancels the tap.
    if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_onTap();
    QWidget::mouseReleaseEvent(event);
}

void StudentInfoRow::keyPressEvent(QKeyEvent *event)
{
    // Gives keyboard users the same action as a click; Key_Enter is the one on the number pad.
    if (m_onTap
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
            || event->key() == Qt::Key_Space)) {
        m_onTap();
        // Skips the base handler, which would ignore the event and let the key travel on to the
        // parent.
        return;
    }
    QWidget::keyPressEvent(event);
}

// The label keeps the normal window text colour and only the value takes the panel's colour, so
// the figure stands out.
StudentStatBox::StudentStatBox(const QString &objectName, const QString &label, const QString &value,
    const QColor &color, QWidget *parent)
    : TintedPanel(color, parent)
{
    setObjectName(objectName);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    auto *labelText = new QLabel(label);
    labelText->setObjectName(objectName + QStringLiteral("Label"));
    paintText(labelText, palette().color(QPalette::WindowText));
    auto *valueText = new QLabel(value);
    valueText->setObjectName(objectName + QStringLiteral("Value"));
    valueText->setFont(AppTypography::titleLargeStyle().withWeight(700).font());
    paintText(valueText);
    row->addWidget(labelText, 1);
    row->addWidget(valueText);
}

// Both limits belong to the better colour: 75 is green, 74.9 amber, 50 still amber and 49.9 red.
QColor StudentInfoTab::rateColor(double rate)
{
    if (rate >= 75)
        return RosterStyle::green;
    if (rate >= 50)
        return RosterStyle::amber;
    return RosterStyle::red;
}

// The card is created without a parent and gets one when it joins the column below. Its signal is
// connected straight to the tab's signal of the same name, which the screen listens to.
StudentInfoTab::StudentInfoTab(
    const Student &student, double attendanceRate, const BillingConfig &billing, QWidget *parent)
    : QWidget(parent)
    , m_billingCard(new StudentBillingStatusCard(billing))
{
    setObjectName(QStringLiteral("infoTab"));
    connect(m_billingCard, &StudentBillingStatusCard::buySessionsRequested, this,
        &StudentInfoTab::buySessionsRequested);

    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    column->addWidget(m_billingCard);

    auto *columns = new QGridLayout;
    columns->setHorizontalSpacing(24);
    columns->setColumnStretch(0, 1);
    columns->setColumnStretch(1, 1);
    auto *contact = new QVBoxLayout;
    contact->setSpacing(4);
    contact->addWidget(
        heading(QStringLiteral("studentInfoHeading"), pick(u"معلومات الطالب", u"Student information")));
    // Copied for the tap handler, which runs long after the `student` reference of this
    // constructor has ended.
    const QString phone = student.phone;
    auto *phoneRow = new StudentInfoRow({ QStringLiteral("phoneRow"), AppIcon::chat,
        pick(u"الهاتف", u"Phone"), phone, true, [this, phone] { emit phoneCopyRequested(phone); }, true });
    contact->addWidget(phoneRow);
    // The phone row is always there, while the e-mail needs a set optional and the address a text
    // that is not empty. Both leave out the last two fields of the content, so they have no tap
    // action and no copy mark.
    if (student.email) {
        contact->addWidget(new StudentInfoRow({ QStringLiteral("emailRow"), AppIcon::inbox,
            pick(u"البريد", u"E-mail"), *student.email, true }));
    }
    if (!student.address.isEmpty()) {
        contact->addWidget(new StudentInfoRow({ QStringLiteral("addressRow"), AppIcon::info,
            pick(u"العنوان", u"Address"), student.address, false }));
    }
    contact->addStretch(1);
    auto *figures = new QVBoxLayout;
    figures->setSpacing(8);
    figures->addWidget(
        heading(QStringLiteral("quickStatsHeading"), pick(u"إحصائيات سريعة", u"Quick statistics")));
    // The text is rounded to one decimal, while the colour is chosen from the unrounded rate.
    figures->addWidget(
        new StudentStatBox(QStringLiteral("attendanceRateBox"), pick(u"معدل الحضور", u"Attendance rate"),
            FormUtils::fixedHalfUp(attendanceRate, 1) + QStringLiteral("%"), rateColor(attendanceRate)));
    figures->addStretch(1);
    columns->addLayout(contact, 0, 0);
    columns->addLayout(figures, 0, 1);
    column->addLayout(columns);
    column->addStretch(1);

    // The tab scrolls by itself because the tab box around it has a fixed height, which a long
    // address or a large font could exceed.
    auto *scroll = new QScrollArea;
    scroll->setWidget(inner);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
}
