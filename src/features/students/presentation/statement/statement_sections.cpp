/*
 * Turns an AccountStatement into parentless widget trees: two total cards, a list of enrolments
 * and a list of payments. Each public builder reads the statement once and keeps no link to it, so
 * changed data, language or theme calls for building the widgets again. The two lists share one
 * path: section() makes a titled box, then either a single emptyCard() or one listCard() per entry
 * is appended to that box's layout. The caller takes ownership of the returned widget, usually by
 * adding it to a layout.
 */
#include "features/students/presentation/statement/statement_sections.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_typography.h"
#include "core/theme/contrast.h"
#include "core/theme/style_role.h"
#include "core/utils/form_utils.h"
#include "core/utils/wire_formats.h"
#include "features/students/presentation/widgets/roster_style.h"
#include "features/students/presentation/widgets/tinted_pill.h"

namespace {

// The two ends of a diagonal gradient: `from` is at the top left, `to` at the bottom right.
struct GradientPair
{
    QColor from;
    QColor to;
};

const GradientPair greenGradient { QColor(0x66, 0xBB, 0x6A), QColor(0x43, 0xA0, 0x47) };
const GradientPair orangeGradient { QColor(0xFF, 0xA7, 0x26), QColor(0xFB, 0x8C, 0x00) };
const GradientPair greyGradient { QColor(0xBD, 0xBD, 0xBD), QColor(0x75, 0x75, 0x75) };
const QColor blue700 { 0x19, 0x76, 0xD2 };
const QColor purple700 { 0x7B, 0x1F, 0xA2 };
const QColor green700 { 0x38, 0x8E, 0x3C };

// The language is looked up at the call, so a widget keeps the text it was built with until it is
// rebuilt.
QString pick(QStringView arabic, QStringView english)
{
    return AppStrings::of().pick(arabic, english);
}

// The leading space belongs to the unit, so callers append it directly to the number.
QString currency()
{
    return pick(u" ج", u" EGP");
}

// A card of one total on a gradient. The gradient is deepened where white text would not read on it.
class SummaryCard final : public QWidget
{
public:
    // Both gradient ends are adjusted once here, not at each paint. The child labels take their
    // names from the card's: "totalPaidCard" gives "totalPaidCardLabel" and "totalPaidCardValue",
    // so renaming a card renames its labels too.
    SummaryCard(
        const QString &objectName, const QString &label, double value, AppIcon icon, GradientPair colors)
        : m_colors { Contrast::readableFill(colors.from, Qt::white, Contrast::largeText),
            Contrast::readableFill(colors.to, Qt::white, Contrast::largeText) }
    {
        setObjectName(objectName);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(20, 20, 20, 20);
        column->setSpacing(6);
        auto *iconLabel = new QLabel;
        // The pixmap is rendered for the pixel ratio known at construction. It is not redone if
        // the card later moves to a screen with another ratio.
        iconLabel->setPixmap(AppIcons::pixmap(icon, 32, Qt::white, devicePixelRatioF()));
        column->addWidget(iconLabel);
        auto *caption = new QLabel(label);
        caption->setObjectName(objectName + QStringLiteral("Label"));
        auto *amount = new QLabel(FormUtils::fixedHalfUp(value, 2) + currency());
        amount->setObjectName(objectName + QStringLiteral("Value"));
        amount->setFont(AppTypography::headlineSmallStyle().withWeight(700).font());
        // White is set through each label's palette because the card paints its own background,
        // whose colours were chosen against white text.
        for (QLabel *text : { caption, amount }) {
            QPalette white = text->palette();
            white.setColor(QPalette::WindowText, Qt::white);
            text->setPalette(white);
            column->addWidget(text);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, m_colors.from);
        gradient.setColorAt(1, m_colors.to);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        // The rectangle is drawn one pixel inside the widget on each side, which leaves room for
        // the smoothed edge: a card of 200 by 120 is painted as 198 by 118.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 16, 16);
    }

private:
    GradientPair m_colors;
};

// Builds the box with its heading row only. Its top layout must remain a QVBoxLayout, since
// enrolledSubjects() and paymentHistory() cast it back to one to append their cards below the
// heading.
QWidget *section(const QString &objectName, AppIcon icon, const QColor &iconColor, const QString &title)
{
    auto *box = new QWidget;
    box->setObjectName(objectName);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    auto *iconLabel = new QLabel;
    iconLabel->setPixmap(AppIcons::pixmap(icon, 22, iconColor, box->devicePixelRatioF()));
    heading->addWidget(iconLabel);
    auto *text = new QLabel(title);
    text->setObjectName(objectName + QStringLiteral("Title"));
    text->setFont(AppTypography::titleLargeStyle().withWeight(700).font());
    heading->addWidget(text, 1);
    column->addLayout(heading);
    return box;
}

// Stands in for the rows of a list that has none. The inner label is named after the card, as in
// "noPayments" and "noPaymentsText".
QWidget *emptyCard(const QString &objectName, const QString &text, qreal ratio)
{
    auto *card = new QFrame;
    card->setObjectName(objectName);
    StyleRole::set(card, StyleRole::outlinedCard);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 24, 16, 24);
    auto *icon = new QLabel;
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(AppIcons::pixmap(AppIcon::inbox, 48, QColor(0xBD, 0xBD, 0xBD), ratio));
    column->addWidget(icon);
    auto *label = new QLabel(text);
    label->setObjectName(objectName + QStringLiteral("Text"));
    label->setAlignment(Qt::AlignCenter);
    StyleRole::set(label, StyleRole::mutedText);
    column->addWidget(label);
    return card;
}

// One row of either list: a round icon, two lines of text and an optional widget at the far end.
// `trailing` may be null; otherwise the card's layout takes it over, and it is then deleted along
// with the card.
QWidget *listCard(const QString &objectName, AppIcon icon, const QString &title, const QString &subtitle,
    QWidget *trailing, qreal ratio)
{
    auto *card = new QFrame;
    card->setObjectName(objectName);
    StyleRole::set(card, StyleRole::outlinedCard);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);
    auto *avatar = new QLabel;
    avatar->setFixedSize(40, 40);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setPixmap(AppIcons::pixmap(icon, 20, blue700, ratio));
    // A radius of 20 on the fixed 40 by 40 label makes a circle. The colour is written with its
    // alpha as #AARRGGBB, because the default QColor::name() would drop the alpha and give a solid
    // blue.
    avatar->setStyleSheet(QStringLiteral("background: %1; border-radius: 20px;")
                              .arg(RosterStyle::tint(blue700, 0.12).name(QColor::HexArgb)));
    row->addWidget(avatar);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLabel = new QLabel(title);
    titleLabel->setObjectName(QStringLiteral("cardTitle"));
    titleLabel->setFont(AppTypography::titleSmallStyle().withWeight(600).font());
    auto *subtitleLabel = new QLabel(subtitle);
    subtitleLabel->setObjectName(QStringLiteral("cardSubtitle"));
    StyleRole::set(subtitleLabel, StyleRole::mutedText);
    texts->addWidget(titleLabel, 0, Qt::AlignLeading);
    texts->addWidget(subtitleLabel, 0, Qt::AlignLeading);
    // The texts take all the spare width, which pushes the trailing widget to the row's end.
    row->addLayout(texts, 1);
    if (trailing)
        row->addWidget(trailing);
    return card;
}

} // namespace

namespace StatementSections {

// Falls through from the most specific name to a fixed text, so the title is not empty even when
// both names are.
QString enrolmentTitle(const StatementEnrolment &enrolment)
{
    if (!enrolment.groupName.isEmpty())
        return enrolment.groupName;
    if (!enrolment.courseName.isEmpty())
        return enrolment.courseName;
    return pick(u"مادة غير معروفة", u"Unknown subject");
}

// Lays the two cards side by side with equal stretch, so they share the width evenly whatever
// their amounts.
QWidget *summary(const AccountStatement &statement)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("statementSummary"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *heading = new QLabel(pick(u"الملخص المالي", u"Financial summary"));
    heading->setObjectName(QStringLiteral("statementSummaryTitle"));
    heading->setFont(AppTypography::titleLargeStyle().withWeight(700).font());
    column->addWidget(heading);
    auto *cards = new QHBoxLayout;
    cards->setSpacing(16);
    const double due = statement.totalDue;
    auto *paid = new SummaryCard(QStringLiteral("totalPaidCard"), pick(u"المدفوع", u"Paid"),
        statement.totalPaid, AppIcon::check, greenGradient);
    // The tone is also stored as a dynamic property, so a card's state can be read without
    // inspecting its painted colours.
    paid->setProperty("tone", QStringLiteral("green"));
    // Only a positive amount counts as due. A due of 150 gives an orange card; 0 or -20 gives a
    // grey one, which still shows the amount as it stands. The tone property below repeats this
    // condition and must change along with it.
    auto *remaining = new SummaryCard(QStringLiteral("totalDueCard"), pick(u"المتبقي", u"Remaining"), due,
        AppIcon::clock, due > 0 ? orangeGradient : greyGradient);
    remaining->setProperty("tone", due > 0 ? QStringLiteral("orange") : QStringLiteral("grey"));
    cards->addWidget(paid, 1);
    cards->addWidget(remaining, 1);
    column->addLayout(cards);
    return box;
}

QWidget *enrolledSubjects(const AccountStatement &statement)
{
    QWidget *box = section(QStringLiteral("enrolledSubjects"), AppIcon::school, blue700,
        pick(u"المواد المسجلة", u"Enrolled subjects"));
    // The cast is unchecked and relies on section() having installed a QVBoxLayout. Appended
    // widgets land below the heading.
    auto *column = static_cast<QVBoxLayout *>(box->layout());
    const QList<StatementEnrolment> &enrolments = statement.enrolments;
    // An empty list returns early with the heading and one placeholder card, so the section itself
    // does not disappear.
    if (enrolments.isEmpty()) {
        column->addWidget(emptyCard(QStringLiteral("noEnrolments"),
            pick(u"لا توجد مواد مسجلة", u"No enrolled subjects"), box->devicePixelRatioF()));
        return box;
    }
    for (qsizetype i = 0; i < enrolments.size(); ++i) {
        const StatementEnrolment &enrolment = enrolments.at(i);
        auto *active = new TintedPill(QStringLiteral("enrolmentStatus"));
        active->setContent(pick(u"نشط", u"Active"), green700);
        // Rows are named by their position, starting at enrolment_0, so a name identifies a place
        // in the list and not a particular enrolment. The fee is formatted with 0 decimals,
        // whereas the totals and payments use 2.
        column->addWidget(
            listCard(QStringLiteral("enrolment_%1").arg(i), AppIcon::book, enrolmentTitle(enrolment),
                FormUtils::fixedHalfUp(enrolment.monthlyFee, 0) + pick(u" ج / شهر", u" EGP / month"), active,
                box->devicePixelRatioF()));
    }
    return box;
}

// Follows the same steps as enrolledSubjects() and keeps the payments in the order the statement
// gives them; nothing is sorted here.
QWidget *paymentHistory(const AccountStatement &statement)
{
    QWidget *box = section(QStringLiteral("paymentHistory"), AppIcon::clock, purple700,
        pick(u"سجل المدفوعات", u"Payment history"));
    auto *column = static_cast<QVBoxLayout *>(box->layout());
    const QList<StatementPayment> &payments = statement.payments;
    if (payments.isEmpty()) {
        column->addWidget(emptyCard(QStringLiteral("noPayments"), pick(u"لا توجد مدفوعات", u"No payments"),
            box->devicePixelRatioF()));
        return box;
    }
    for (qsizetype i = 0; i < payments.size(); ++i) {
        const StatementPayment &payment = payments.at(i);
        // A payment may lack a date. Its row is still shown, with "-" as the title, so the amounts
        // stay visible.
        const std::optional<QDateTime> &createdAt = payment.createdAt;
        // The paid amount sits at the row's end and the payment's full amount in the subtitle, so
        // a part payment shows both figures: 300 asked and 200 paid appear separately.
        auto *paid = new QLabel(
            pick(u"المدفوع: ", u"Paid: ") + FormUtils::fixedHalfUp(payment.paidAmount, 2) + currency());
        paid->setObjectName(QStringLiteral("historyPaid"));
        column->addWidget(listCard(QStringLiteral("historyRow_%1").arg(i), AppIcon::money,
            createdAt ? WireFormats::calendarDate(*createdAt) : QStringLiteral("-"),
            pick(u"المبلغ: ", u"Amount: ") + FormUtils::fixedHalfUp(payment.amount, 2) + currency(), paid,
            box->devicePixelRatioF()));
    }
    return box;
}

} // namespace StatementSections
