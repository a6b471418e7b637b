/*
 * Paints a rounded card with a title row and a body in one column, and shortens or formats texts
 * for charts. Subclasses fill it through titleRow and setBody. A theme change calls applyTheme,
 * which asks for a repaint, and paintEvent then picks the colours for the current theme.
 */
#include "shared/widgets/chart_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

#include "core/utils/wire_formats.h"

#include "core/theme/app_typography.h"
#include "core/theme/theme_manager.h"

ChartCard::ChartCard(const QString &title, int gapBelowTitle, QWidget *parent)
    : QFrame(parent)
    , m_title(new QLabel(title, this))
    , m_titleRow(new QHBoxLayout)
    , m_column(new QVBoxLayout(this))
{
    m_title->setObjectName(QStringLiteral("chartTitle"));
    m_title->setFont(AppTypography::titleMediumStyle().withWeight(600).font());
    m_titleRow->setContentsMargins(0, 0, 0, 0);
    m_titleRow->addWidget(m_title);
    m_titleRow->addStretch();
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(0);
    m_column->addLayout(m_titleRow);
    m_column->addSpacing(gapBelowTitle);
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &ChartCard::applyTheme);
    // A virtual call in a constructor does not reach an override, so a subclass with its own
    // applyTheme has to call it from its own constructor. Later theme signals do reach the
    // override.
    ChartCard::applyTheme();
}

QString ChartCard::title() const
{
    return m_title->text();
}

void ChartCard::setBody(QWidget *body)
{
    m_column->addWidget(body);
}

void ChartCard::applyTheme()
{
    update();
}

void ChartCard::paintEvent(QPaintEvent *)
{
    const bool dark = ThemeManager::instance().isDark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The pen is 1 wide and centred on the path: moved half a pixel inwards, a card 200 wide has
    // its edges at 0.5 and 199.5 and the whole line falls inside.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    if (dark) {
        p.fillPath(shape, QColor(0x1F2937));
    } else {
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, Qt::white);
        g.setColorAt(1, QColor(0xF8FAFC));
        p.fillPath(shape, g);
    }
    p.strokePath(shape, QPen(QColor(dark ? 0x374151 : 0xE2E8F0), 1));
}

QString ChartText::shortLabel(const QString &text)
{
    static const QString article = QStringLiteral("ال");
    // The article goes when at least three characters remain: "الأحد" (5) becomes "أحد",
    // "الأربعاء" (8) ends as "أرب", and a text of four keeps it.
    const QString word
        = text.size() > article.size() + 2 && text.startsWith(article) ? text.mid(article.size()) : text;
    return word.size() > 3 ? word.left(3) : word;
}

QString ChartText::numberText(const QVariant &number)
{
    switch (number.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return QString::number(number.toLongLong());
    default:
        break;
    }
    return WireFormats::realText(number.toDouble());
}
