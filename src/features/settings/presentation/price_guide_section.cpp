/*
 * Builds a fixed help panel about pricing: a heading with a button, a tinted box of explanations
 * and a sample price table. The texts and the sample amounts are constants, so nothing is loaded
 * and nothing needs refreshing. Control leaves the panel in one place, the button's click, which
 * runs the callback given by the caller. `dark` is read while building, so a change of theme needs
 * a new panel.
 */
#include "features/settings/presentation/price_guide_section.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "features/settings/presentation/settings_tiles.h"
#include "shared/widgets/app_button.h"

namespace {

// `QColor` built from such a number ignores the top byte, and `name()` gives only the rest, here
// `#16a34a`, which is the form the style sheets below insert.
const QColor green(0xFF16A34A);
const QColor grey(0xFF94A3B8);

// The text takes the stretch, so the emoji keeps its own width and the texts of successive rows
// start close to the same place.
QWidget *_buildPriceFeature(const QString &emoji, const QString &text)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(SettingsTiles::label(emoji, 16));
    layout->addWidget(SettingsTiles::label(text, 13), 1);
    return row;
}

// One cell of the example table, with the table's thin grey border.
QLabel *cell(const QString &text, bool header, bool dark, const QColor &color = {})
{
    // A default `QColor` is invalid and means "no colour of its own". Header cells and coloured
    // cells are bold (700), the others 400.
    QLabel *shown = SettingsTiles::label(text, 13, header || color.isValid() ? 700 : 400);
    const QString background
        = header ? QColor(dark ? 0xFF14532D : 0xFFDCFCE7).name() : QStringLiteral("transparent");
    // The third placeholder becomes a whole `color` rule or nothing at all, because an invalid
    // colour has no useful name to insert.
    shown->setStyleSheet(
        QStringLiteral("border: 1px solid %1; padding: 8px; background: %2;%3")
            .arg(QColor(dark ? 0xFF4B5563 : 0xFFCBD5E1).name(), background,
                color.isValid() ? QStringLiteral(" color: %1;").arg(color.name()) : QString()));
    return shown;
}

// Lays the cells out in a grid without spacing, so their borders touch and read as table lines.
QWidget *_buildExampleTable(bool dark)
{
    auto *table = new QWidget;
    table->setObjectName(QStringLiteral("priceExampleTable"));
    auto *grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    const QStringList headers { QStringLiteral("المادة"), QStringLiteral("المرحلة"),
        QStringLiteral("سعر الاشتراك") };
    for (int column = 0; column < headers.size(); ++column)
        grid->addWidget(cell(headers[column], true, dark), 0, column);
    const QList<QPair<QString, QString>> rows {
        { QStringLiteral("الصف الثالث الثانوي"), QStringLiteral("150 ج/شهر") },
        { QStringLiteral("الصف الثاني الثانوي"), QStringLiteral("120 ج/شهر") },
        { QStringLiteral("الصف الأول الثانوي"), QStringLiteral("100 ج/شهر") },
    };
    // Grid row 0 holds the headers, so each entry goes one row lower: the entry at index 2, with
    // 100, lands in grid row 3. The subject is the same in each row; only the grade and the price
    // differ.
    for (int row = 0; row < rows.size(); ++row) {
        grid->addWidget(cell(QStringLiteral("رياضيات"), false, dark), row + 1, 0);
        grid->addWidget(cell(rows[row].first, false, dark), row + 1, 1);
        grid->addWidget(cell(rows[row].second, false, dark, green), row + 1, 2);
    }
    return table;
}

} // namespace

namespace PriceGuideSection {

// `openPrices` must hold a callable, since the click runs it without a test. The returned widget
// has no parent yet; the caller has to place it or delete it.
QWidget *_buildPricesSection(bool dark, std::function<void()> openPrices)
{
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("priceGuideSection"));
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    auto *heading = new QHBoxLayout;
    auto *icon = new QLabel;
    // The pixel ratio is read once here so that the icon is drawn sharp for the screen; the pixmap
    // is not redrawn later.
    icon->setPixmap(AppIcons::pixmap(AppIcon::priceTag, 28, green, section->devicePixelRatioF()));
    heading->addWidget(icon);
    QLabel *title = SettingsTiles::sectionTitle(QStringLiteral("جدول الأسعار"));
    heading->addWidget(title, 1);
    auto *open
        = new AppButton(QStringLiteral("فتح الشاشة الكاملة"), AppButtonType::success, AppButtonSize::medium);
    open->setObjectName(QStringLiteral("openCoursePricesButton"));
    open->setIcon(AppIcons::icon(AppIcon::arrowForward, Qt::white));
    // The callback is moved into the connection and lives as long as the button does. The
    // parameter is spent after this line and must not be used further down.
    QObject::connect(open, &AppButton::clicked, open, [openPrices = std::move(openPrices)] { openPrices(); });
    heading->addWidget(open);
    layout->addLayout(heading);
    layout->addWidget(
        SettingsTiles::label(QStringLiteral("حدد أسعار المواد حسب المدرس والمرحلة الدراسية"), 13, 400, grey));

    auto *explanation = new QFrame;
    explanation->setObjectName(QStringLiteral("pricingExplanation"));
    // The selector names the frame itself. A plain `QFrame` rule would also match the labels
    // inside, since `QLabel` is a `QFrame`, and give each of them the border and gradient. The
    // object name set above must stay equal to it.
    explanation->setStyleSheet(
        QStringLiteral("#pricingExplanation { border: 1px solid %1; border-radius: 14px;"
                       " background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %2, stop:1 %3); }")
            .arg(green.name(), QColor(dark ? 0xFF14532D : 0xFFF0FDF4).name(),
                QColor(dark ? 0xFF134E4A : 0xFFCCFBF1).name()));
    auto *explained = new QVBoxLayout(explanation);
    explained->setContentsMargins(16, 14, 16, 14);
    explained->setSpacing(8);
    auto *explanationTitle = new QHBoxLayout;
    auto *bulb = new QLabel;
    bulb->setPixmap(
        AppIcons::pixmap(AppIcon::lightbulb, 20, QColor(0xFFF59E0B), section->devicePixelRatioF()));
    explanationTitle->addWidget(bulb);
    explanationTitle->addWidget(
        SettingsTiles::label(QStringLiteral("كيف يعمل نظام التسعير الذكي؟"), 14, 700, green), 1);
    explained->addLayout(explanationTitle);
    explained->addWidget(
        _buildPriceFeature(QStringLiteral("🎯"), QStringLiteral("السعر = المادة + المرحلة الدراسية")));
    explained->addWidget(
        _buildPriceFeature(QStringLiteral("📚"), QStringLiteral("كل مرحلة دراسية يمكن أن تكون بسعر مختلف")));
    explained->addWidget(_buildPriceFeature(
        QStringLiteral("⚡"), QStringLiteral("النظام يبحث تلقائياً عن السعر المناسب للطالب")));
    layout->addWidget(explanation);

    layout->addWidget(SettingsTiles::label(QStringLiteral("📋 مثال:"), 14, 700));
    layout->addWidget(_buildExampleTable(dark));
    return section;
}

} // namespace PriceGuideSection
