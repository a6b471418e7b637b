/*
 * Builds three tiles once and afterwards changes only their numbers and colours. The constructor
 * fills m_tiles through makeTile(), showCounts() writes to the value labels there by index, and
 * applyTheme() walks the same list to style each tile from its tone. The list holds plain pointers
 * to widgets that belong to the card through its layouts, and it must be filled before either of
 * the other two runs.
 */
#include "features/reports/presentation/students_report_stats_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "features/reports/bloc/students_report_state.h"

namespace {

// Positions in m_tiles. They must follow the order in which the constructor lists the tiles, or a
// count would land over another tile's caption.
enum TileIndex {
    total,
    active,
    inactive,
};

} // namespace

StudentsReportStatsCard::StudentsReportStatsCard(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("reportStatsCard"));
    StyleRole::set(this, StyleRole::card);
    auto *heading = new QLabel(QStringLiteral("الإحصائيات"));
    heading->setFont(AppTypography::titleMediumStyle().withWeight(700).font());

    // The icons given here supply the shape; the pixmap on show is made from it in applyTheme()
    // with the tone's strong colour.
    m_tiles = {
        makeTile(QStringLiteral("totalStudentsTile"), QStringLiteral("الإجمالي"), Tone::blue,
            QIcon(QStringLiteral(":/icons/auth/people.svg"))),
        makeTile(QStringLiteral("activeStudentsTile"), QStringLiteral("نشط"), Tone::green,
            AppIcons::icon(AppIcon::check, Qt::black)),
        makeTile(QStringLiteral("inactiveStudentsTile"), QStringLiteral("غير نشط"), Tone::orange,
            QIcon(QStringLiteral(":/icons/auth/block.svg"))),
    };
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    // as_const keeps the loop from detaching the implicitly shared list. The equal stretch shares
    // the row's width evenly.
    for (const Tile &tile : std::as_const(m_tiles))
        tiles->addWidget(tile.box, 1);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(heading);
    column->addLayout(tiles);

    connect(
        &ThemeManager::instance(), &ThemeManager::themeChanged, this, &StudentsReportStatsCard::applyTheme);
    applyTheme();
}

void StudentsReportStatsCard::showCounts(const StudentsReportState &state)
{
    // The other two need not add up to this one: 10 students with 6 active, 1 inactive and 3
    // overdue read 10, 6 and 1.
    m_tiles[total].value->setText(QString::number(state.students.size()));
    m_tiles[active].value->setText(QString::number(state.countWithStatus(StudentStatus::active)));
    m_tiles[inactive].value->setText(QString::number(state.countWithStatus(StudentStatus::inactive)));
}

StudentsReportStatsCard::Tile StudentsReportStatsCard::makeTile(
    const QString &objectName, const QString &label, Tone tone, const QIcon &shape)
{
    // The braces fill the fields in their declared order. None of the widgets has a parent yet:
    // the layout below gives the labels to the box, and the constructor's row gives the box to the
    // card.
    Tile tile { new QFrame, new QLabel, new QLabel(QStringLiteral("0")), tone, shape };
    tile.box->setObjectName(objectName);
    tile.icon->setAlignment(Qt::AlignCenter);
    // Shared by the numbers of all three tiles, as statLabel is by the captions, because the style
    // sheet in applyTheme() selects them by it. A lookup by this name has to start from one tile's
    // box to be unambiguous.
    tile.value->setObjectName(QStringLiteral("statValue"));
    tile.value->setAlignment(Qt::AlignCenter);
    auto *caption = new QLabel(label);
    caption->setObjectName(QStringLiteral("statLabel"));
    caption->setAlignment(Qt::AlignCenter);
    auto *column = new QVBoxLayout(tile.box);
    column->setContentsMargins(8, 12, 8, 12);
    column->setSpacing(4);
    column->addWidget(tile.icon);
    column->addWidget(tile.value);
    column->addWidget(caption);
    return tile;
}

void StudentsReportStatsCard::applyTheme()
{
    for (const Tile &tile : std::as_const(m_tiles)) {
        const ToneColors colors = ToneColors::of(tile.tone);
        // The box is selected by its own object name because QLabel derives from QFrame: a bare
        // QFrame rule would give the labels inside the rounded background too.
        tile.box->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 12px; }"
                                               " QLabel { color: %3; background: transparent; }"
                                               " QLabel#statValue { font-weight: bold; font-size: 22px; }"
                                               " QLabel#statLabel { font-size: 13px; }")
                                    .arg(tile.box->objectName(), colors.tint.name(), colors.strong.name()));
        tile.icon->setPixmap(AppIcons::tinted(tile.shape, 26, colors.strong, devicePixelRatioF()));
    }
}
