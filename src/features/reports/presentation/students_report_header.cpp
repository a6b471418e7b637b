/*
 * Draws a title and an export button on a band filled with the theme's brand gradient. The owner
 * passes the scroll offset to setScrolled(), which sets the band's height, and the layout keeps
 * the row at the lower edge meanwhile. On a theme change applyTheme() tints the icon again and
 * asks for a repaint, in which paintEvent() reads the brand colours afresh.
 */
#include "features/reports/presentation/students_report_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"

StudentsReportHeader::StudentsReportHeader(QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(QStringLiteral("تقرير الطلاب")))
    , m_export(new QToolButton)
{
    setObjectName(QStringLiteral("studentsReportHeader"));
    // Tells Qt not to erase the background, as paintEvent() fills the whole rectangle. A fill that
    // left pixels out would let old content show there.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_title->setObjectName(QStringLiteral("studentsReportTitle"));
    StyleRole::set(m_title, StyleRole::onColorText);
    m_title->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold;"));
    m_export->setObjectName(QStringLiteral("exportPdfButton"));
    m_export->setToolTip(QStringLiteral("تصدير PDF"));
    // The button has an icon but no text, so assistive tools need a name from here.
    m_export->setAccessibleName(m_export->toolTip());
    m_export->setAutoRaise(true);
    // A light veil under the pointer: the style's own hover fills the button white, hiding the
    // white icon.
    m_export->setStyleSheet(
        QStringLiteral("QToolButton { border: none; border-radius: 22px; background: transparent; }"
                       " QToolButton:hover { background: rgba(255, 255, 255, 46); }"
                       " QToolButton:pressed { background: rgba(255, 255, 255, 80); }"));
    m_export->setIconSize(QSize(24, 24));
    // The 22px radius in the style sheet is half of this side, which makes the veil a circle;
    // change the two together.
    m_export->setFixedSize(44, 44);
    m_export->setCursor(Qt::PointingHandCursor);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(24, 0, 16, 0);
    row->addWidget(m_title, 1);
    row->addWidget(m_export);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 10);
    // Takes the spare height above the row, so the title stays 10 pixels off the lower edge while
    // the band shrinks.
    column->addStretch(1);
    column->addLayout(row);
    setFixedHeight(expandedHeight);

    connect(m_export, &QToolButton::clicked, this, &StudentsReportHeader::exportClicked);
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &StudentsReportHeader::applyTheme);
    applyTheme();
}

void StudentsReportHeader::setScrolled(int offset)
{
    // Each pixel scrolled takes one pixel of height down to the lower bound: an offset of 50 gives
    // 90, 76 gives 64, and 500 still gives 64. A negative offset counts as 0 and gives 140.
    setFixedHeight(std::clamp(expandedHeight - std::max(offset, 0), collapsedHeight, expandedHeight));
}

void StudentsReportHeader::applyTheme()
{
    const QColor onBand = ThemeManager::instance().theme().roles.onFilled;
    m_export->setIcon(AppIcons::tinted(
        QIcon(QStringLiteral(":/icons/students/download.svg")), 24, onBand, devicePixelRatioF()));
    // The gradient exists only in what paintEvent() draws, so new colours need a repaint to
    // appear.
    update();
}

void StudentsReportHeader::paintEvent(QPaintEvent *)
{
    const RoleColors &roles = ThemeManager::instance().theme().roles;
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, roles.brandStart);
    gradient.setColorAt(1, roles.brandEnd);
    painter.fillRect(rect(), gradient);
}
