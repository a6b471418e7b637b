/*
 * Shows one student's payments as a card: a verdict badge, the name, paid against invoiced, a
 * reliability bar and the active courses. The constructor reads the row once, fills the widgets
 * and keeps only the tone, the icon and the three widgets whose colours depend on them. applyTheme
 * does the colouring, at the end of construction and again at each theme change, without needing
 * the row.
 */
#include "features/reports/presentation/student_profitability_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "core/utils/form_utils.h"
#include "shared/widgets/elided_label.h"

namespace {

// Gives both the badge's fixed size and, halved, the corner radius that makes it round.
constexpr int badgeSize = 40;

// Matches the status exactly, case included. A missing status becomes an empty string and, like
// any unknown one, ends in the orange eye.
std::pair<Tone, AppIcon> verdictLook(const std::optional<QString> &status)
{
    const QString verdict = status.value_or(QString());
    if (verdict == u"star")
        return { Tone::green, AppIcon::star };
    if (verdict == u"good")
        return { Tone::blue, AppIcon::thumbUp };
    if (verdict == u"drain")
        return { Tone::red, AppIcon::warning };
    return { Tone::orange, AppIcon::eye };
}

// The label has no parent yet; it gets one when its layout is attached to the card.
QLabel *namedLabel(const QString &name, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    return label;
}

} // namespace

StudentProfitabilityCard::StudentProfitabilityCard(const StudentProfitability &row, QWidget *parent)
    : QFrame(parent)
    , m_badge(new QLabel)
    , m_reliability(namedLabel(QStringLiteral("profitabilityReliability"), QString()))
    , m_bar(new QProgressBar)
{
    setObjectName(QStringLiteral("profitabilityCard"));
    // Must come before applyTheme, which reads both the tone and the icon.
    std::tie(m_tone, m_icon) = verdictLook(row.status);
    // A percentage, not a share: 87.5 stands for 87.5 %. A missing value counts as 0.
    const double reliability = row.paymentReliability.value_or(0);

    m_badge->setObjectName(QStringLiteral("profitabilityBadge"));
    m_badge->setFixedSize(badgeSize, badgeSize);
    m_badge->setAlignment(Qt::AlignCenter);
    auto *name = new ElidedLabel(QStringLiteral("profitabilityName"));
    name->setFullText(row.studentName.value_or(QStringLiteral("Unknown")));
    name->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 15px;"));
    auto *amounts = namedLabel(QStringLiteral("profitabilityAmounts"),
        QStringLiteral("دفع: ") + FormUtils::formatCurrency(row.totalPaid.value_or(0)) + QStringLiteral(" / ")
            + FormUtils::formatCurrency(row.totalInvoiced.value_or(0)));
    amounts->setStyleSheet(QStringLiteral("font-size: 12px;"));
    m_bar->setObjectName(QStringLiteral("profitabilityBar"));
    // The range has to be set before the value, because QProgressBar ignores a value outside its
    // current range.
    m_bar->setRange(0, barSteps);
    // Only the bar is clamped. A reliability of 120 fills it completely, while the label below
    // still reads "120.0%".
    m_bar->setValue(qRound(std::clamp(reliability / 100.0, 0.0, 1.0) * barSteps));
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(4);
    m_reliability->setText(QString::number(reliability, 'f', 1) + QLatin1Char('%'));
    m_reliability->setAlignment(Qt::AlignCenter);
    auto *courses = namedLabel(QStringLiteral("profitabilityCourses"),
        QString::number(row.activeCoursesCount.value_or(0)) + QStringLiteral(" كورسات نشطة"));
    StyleRole::set(courses, StyleRole::mutedText);
    courses->setStyleSheet(QStringLiteral("font-size: 10px;"));
    courses->setAlignment(Qt::AlignCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(name);
    texts->addWidget(amounts);
    texts->addWidget(m_bar);
    auto *figures = new QVBoxLayout;
    figures->setSpacing(2);
    figures->addWidget(m_reliability);
    figures->addWidget(courses);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(12);
    layout->addWidget(m_badge, 0, Qt::AlignVCenter);
    layout->addLayout(texts, 1);
    layout->addLayout(figures);

    // With the card as receiver, Qt drops the connection when the card is destroyed, so the theme
    // manager, which is shared, never calls a card that is gone.
    connect(
        &ThemeManager::instance(), &ThemeManager::themeChanged, this, &StudentProfitabilityCard::applyTheme);
    // The signal reports later changes only, so the first colours need a direct call, made once
    // the widgets exist.
    applyTheme();
}

void StudentProfitabilityCard::applyTheme()
{
    // The tone stays the same for the card's life, but its colour is looked up on each call, so a
    // new theme can bring another shade.
    const QColor colour = ToneColors::of(m_tone).strong;
    const AppTheme &theme = ThemeManager::instance().theme();
    const auto withAlpha = [&colour](double alpha) {
        return QStringLiteral("rgba(%1, %2, %3, %4)")
            .arg(colour.red())
            .arg(colour.green())
            .arg(colour.blue())
            .arg(alpha);
    };
    // The selector by object name keeps the border and background on the card itself; a bare rule
    // would pass them on to the labels inside.
    setStyleSheet(
        QStringLiteral("#profitabilityCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(theme.components.surface.name(), withAlpha(0.5)));
    m_badge->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: %2px; }")
                               .arg(withAlpha(0.1))
                               .arg(badgeSize / 2));
    // The icon is a drawn picture that no style sheet can recolour, so it is made again here, at
    // the pixel ratio the card has at that moment.
    m_badge->setPixmap(AppIcons::pixmap(m_icon, 22, colour, devicePixelRatioF()));
    m_reliability->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;").arg(colour.name()));
    m_bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 2px; }"
                                        " QProgressBar::chunk { background: %2; border-radius: 2px; }")
                             .arg(theme.components.line.name(), colour.name()));
}
