/*
 * Paints and sizes the gradient band above the statement and owns the buttons and labels laid out
 * on it. The constructor builds the widgets once and ends in retranslate(), which fills in the
 * texts and the back icon and can be called again whenever the language changes. The buttons carry
 * no behaviour here: they are handed out through accessors and connected by the owner. The owner
 * also drives setScrolled(), which alters the height and so how much of the band is painted.
 */
#include "features/students/presentation/statement/statement_header.h"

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
#include "core/theme/contrast.h"
#include "core/theme/theme_manager.h"
#include "features/students/presentation/widgets/roster_style.h"

namespace {

QString pick(QStringView arabic, QStringView english)
{
    return AppStrings::of().pick(arabic, english);
}

// Returns a button without a parent or text. The constructor's layout gives it its parent, and
// retranslate() its caption.
QToolButton *whiteAction(const QString &objectName, const QIcon &icon)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(icon);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    // Disabled while there is nothing to export: a faded white that still reads on the teal.
    button->setStyleSheet(
        QStringLiteral("QToolButton { color: white; padding: 6px 10px; border-radius: 8px; }"
                       "QToolButton:hover { background: rgba(255,255,255,40); }"
                       "QToolButton:disabled { color: rgba(255,255,255,150); }"));
    return button;
}

void paintWhite(QLabel *label, int alpha = 255)
{
    // Starts from the label's own palette, so that only the text colour changes and the other
    // roles are kept.
    QPalette white = label->palette();
    white.setColor(QPalette::WindowText, QColor(255, 255, 255, alpha));
    label->setPalette(white);
}

} // namespace

StatementHeader::StatementHeader(const QString &studentName, QWidget *parent)
    : QWidget(parent)
    , m_back(new QToolButton)
    , m_export(whiteAction(
          QStringLiteral("exportPdfButton"), RosterStyle::icon(QStringLiteral("download"), Qt::white)))
    , m_share(
          whiteAction(QStringLiteral("shareButton"), RosterStyle::icon(QStringLiteral("print"), Qt::white)))
    , m_title(new QLabel)
    , m_name(new QLabel(studentName))
{
    setObjectName(QStringLiteral("statementHeader"));
    setFixedHeight(expandedHeight);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setAutoRaise(true);
    m_back->setIconSize(QSize(22, 22));
    m_title->setObjectName(QStringLiteral("statementTitle"));
    m_title->setFont(AppTypography::titleLargeStyle().withWeight(700).font());
    paintWhite(m_title);
    m_name->setObjectName(QStringLiteral("statementStudentName"));
    m_name->setFont(AppTypography::titleLargeStyle().withWeight(600).font());
    paintWhite(m_name, 230);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 20, 14);
    auto *bar = new QHBoxLayout;
    bar->addWidget(m_back);
    bar->addWidget(m_title, 1);
    bar->addWidget(m_export);
    bar->addWidget(m_share);
    column->addLayout(bar);
    // The stretch takes up the spare height, which keeps the toolbar row at the top and the name
    // at the bottom as the band shrinks.
    column->addStretch(1);
    column->addWidget(m_name, 0, Qt::AlignLeading);
    retranslate();
}

void StatementHeader::retranslate()
{
    const bool arabic = AppStrings::of().isArabic();
    m_back->setToolTip(pick(u"رجوع", u"Back"));
    // Back points where the reading came from: right in Arabic, left in English.
    m_back->setIcon(AppIcons::icon(arabic ? AppIcon::arrowForward : AppIcon::arrowBack, Qt::white));
    m_title->setText(pick(u"كشف الحساب", u"Account statement"));
    m_export->setText(pick(u"تصدير PDF", u"Export PDF"));
    // The tooltip is read back from the button, so the text has to be set first.
    m_export->setToolTip(m_export->text());
    m_share->setText(pick(u"مشاركة", u"Share"));
    m_share->setToolTip(m_share->text());
}

void StatementHeader::setScrolled(int offset)
{
    // Offsets below zero count as zero. An offset of 50 gives 200 - 50 = 150 pixels, and from 136
    // on the height stays at 64. The fixed height resizes the widget at once, so height() below
    // already gives the new value. With a name 28 pixels high, the name shows down to 64 + 28 + 14
    // = 106 pixels, which is an offset of 94.
    setFixedHeight(std::clamp(expandedHeight - std::max(offset, 0), collapsedHeight, expandedHeight));
    // The name lives in the part that folds away.
    m_name->setVisible(height() >= collapsedHeight + m_name->sizeHint().height() + 14);
}

void StatementHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The theme is read at every paint, so a repaint is enough to bring the band to the current
    // theme.
    const bool dark = ThemeManager::instance().isDark();
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    // Teal 400 is deepened just enough for the white texts on it to read.
    const auto readable
        = [](QColor teal) { return Contrast::readableFill(teal, Qt::white, Contrast::largeText); };
    gradient.setColorAt(0, readable(dark ? QColor(0x00, 0x4D, 0x40) : QColor(0x26, 0xA6, 0x9A)));
    gradient.setColorAt(1, readable(dark ? QColor(0x00, 0x79, 0x6B) : QColor(0x00, 0x89, 0x7B)));
    painter.fillRect(rect(), gradient);
}
