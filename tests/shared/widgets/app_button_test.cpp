/*
 * Checks a button at two levels. The first tests ask for its look as a plain value, computed from
 * variant, size, enabled and hovered state, with no widget involved. The others show real buttons,
 * send them mouse, key and hover events, and compare the signals, sizes and current look with what
 * those inputs should give. Widths are worked out from padding, icon, gap and measured text, so a
 * change to the button's font or spacing has to be made here as well.
 */
#include <QVBoxLayout>

#include <QSignalSpy>
#include <cmath>

#include "core/theme/app_icons.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/button_text.h"
#include "support/accessibility_tree.h"
#include "widget_test_support.h"

namespace {

class AppButtonTest : public WidgetTest
{
};

// A colour built from a plain number is opaque, so the opacity is set afterwards. Colour equality
// includes alpha, which is why the tint has to be exact.
QColor accentAt(qreal opacity)
{
    QColor c(0x3B82F6);
    c.setAlphaF(opacity);
    return c;
}

} // namespace

TEST(AppButtonLook, ColoursOfEveryVariantPlainAndHovered)
{
    // Outlined and text buttons have no fill until hovered, and then take the accent at a tenth of
    // its strength. Only the outlined one has a border.
    const struct
    {
        const char *name;
        AppButtonType type;
        QColor background, hovered, foreground;
        qreal border;
    } cases[] = {
        { "primary", AppButtonType::primary, QColor(0x3B82F6), QColor(0x2563EB), Qt::white, 0 },
        { "secondary", AppButtonType::secondary, QColor(0x8B5CF6), QColor(0x7C3AED), Qt::white, 0 },
        { "outlined", AppButtonType::outlined, Qt::transparent, accentAt(0.10), QColor(0x3B82F6), 1.5 },
        { "text", AppButtonType::text, Qt::transparent, accentAt(0.10), QColor(0x3B82F6), 0 },
        { "danger", AppButtonType::danger, QColor(0xEF4444), QColor(0xDC2626), Qt::white, 0 },
        { "success", AppButtonType::success, QColor(0x16A34A), QColor(0x15803D), Qt::white, 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const AppButtonLook plain = AppButtonLook::of(c.type, AppButtonSize::medium, true, false);
        const AppButtonLook hovered = AppButtonLook::of(c.type, AppButtonSize::medium, true, true);
        EXPECT_EQ(plain.background, c.background);
        EXPECT_EQ(hovered.background, c.hovered);
        EXPECT_EQ(plain.foreground, c.foreground);
        // Hovering changes the background; the text colour stays.
        EXPECT_EQ(hovered.foreground, c.foreground);
        EXPECT_DOUBLE_EQ(plain.borderWidth, c.border);
        // The border colour is compared only where there is a border to draw.
        if (c.border > 0) {
            EXPECT_EQ(plain.borderColor, QColor(0x3B82F6));
        }

        // Without a listener every variant is grey and hovering changes nothing.
        const AppButtonLook disabled = AppButtonLook::of(c.type, AppButtonSize::medium, false, false);
        // Whole looks are compared here, so a hover effect on any field that equality covers would
        // fail.
        EXPECT_EQ(disabled, AppButtonLook::of(c.type, AppButtonSize::medium, false, true));
        EXPECT_EQ(disabled.background, QColor(0xD1D5DB));
        EXPECT_EQ(disabled.foreground, QColor(0x6B7280));
        // The border keeps its width when disabled and turns grey, so the outline does not vanish.
        EXPECT_DOUBLE_EQ(disabled.borderWidth, c.border);
        if (c.border > 0) {
            EXPECT_EQ(disabled.borderColor, QColor(0xD1D5DB));
        }
    }
}

TEST(AppButtonLook, SizesGiveHeightPaddingAndIconSize)
{
    // The sizes are read from one variant, enabled and not hovered.
    const struct
    {
        AppButtonSize size;
        int height, paddingX, paddingY, icon;
    } cases[] = {
        { AppButtonSize::small, 36, 12, 8, 16 },
        { AppButtonSize::medium, 44, 16, 12, 18 },
        { AppButtonSize::large, 52, 24, 16, 20 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.height);
        const AppButtonLook look = AppButtonLook::of(AppButtonType::primary, c.size, true, false);
        EXPECT_EQ(look.height, c.height);
        EXPECT_EQ(look.paddingX, c.paddingX);
        EXPECT_EQ(look.paddingY, c.paddingY);
        EXPECT_EQ(look.iconSize, c.icon);
    }
}

TEST_F(AppButtonTest, AClickReachesTheScreenOnce)
{
    AppButton button(QStringLiteral("حفظ"));
    showAt(button, button.sizeHint());
    QSignalSpy clicked(&button, &AppButton::clicked);
    // With no position given, the click lands in the middle of the button.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(AppButtonTest, ALoadingButtonRefusesClicksAndKeysButKeepsItsColours)
{
    AppButton button(QStringLiteral("حفظ"), AppButtonType::danger);
    button.setIcon(AppIcons::icon(AppIcon::check, Qt::white));
    // Loading begins before the button is shown, with both a text and an icon set, so the size
    // check below proves that neither takes up room.
    button.setLoading(true);
    showAt(button, button.sizeHint());
    QSignalSpy clicked(&button, &AppButton::clicked);

    QTest::mouseClick(&button, Qt::LeftButton);
    // Space presses a focused button, so the keyboard gets the same chance as the mouse.
    button.setFocus();
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 0);
    // The expected look is the enabled one, since loading must not turn the button grey. Hover is
    // asked of the button because the click above may have left it hovered.
    EXPECT_EQ(button.look(),
        AppButtonLook::of(AppButtonType::danger, AppButtonSize::medium, true, button.isHovered()));
    // Only the spinner is shown: the button is as wide as the spinner and its padding.
    EXPECT_EQ(button.sizeHint(), QSize(18 + 2 * 16, 44));

    // The refused click and key are not kept for later: once loading ends, one new click brings
    // the count from 0 to 1.
    button.setLoading(false);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(AppButtonTest, ADisabledButtonIgnoresClicksAndHover)
{
    // The outlined variant lets both greys be checked, on a fill that is otherwise transparent and
    // on the border.
    AppButton button(QStringLiteral("إلغاء"), AppButtonType::outlined);
    button.setEnabled(false);
    showAt(button, button.sizeHint());
    QSignalSpy clicked(&button, &AppButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton);
    // The pointer is moved onto the button before its look is read, so a hover tint would show up
    // in the checks below.
    QTest::mouseMove(&button, button.rect().center());
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(button.look().background, QColor(0xD1D5DB));
    EXPECT_EQ(button.look().borderColor, QColor(0xD1D5DB));
}

TEST_F(AppButtonTest, HoveringSwitchesToTheHoveredColour)
{
    AppButton button(QStringLiteral("حفظ"));
    showAt(button, button.sizeHint());
    // The enter event is made by hand, so the test does not depend on where the real pointer is.
    // It is delivered before sendEvent returns, and the state can be checked at once.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.isHovered());
    EXPECT_EQ(button.look().background, QColor(0x2563EB));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.isHovered());
    EXPECT_EQ(button.look().background, QColor(0x3B82F6));
}

TEST_F(AppButtonTest, WidthIsTheContentPlusPaddingUnlessFullWidth)
{
    // The page lives on the stack and owns the layout and the button, so neither is deleted by
    // hand.
    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    // Without margins, a full-width button is exactly as wide as the page.
    layout->setContentsMargins(0, 0, 0, 0);
    auto *plain = new AppButton(QStringLiteral("إضافة مادة"), AppButtonType::primary, AppButtonSize::large);
    plain->setIcon(AppIcons::icon(AppIcon::add, Qt::white));
    layout->addWidget(plain);
    // The stretch takes up the spare height of the 200 pixel page, leaving the button its own 52.
    layout->addStretch();
    showAt(page, { 600, 200 });

    // This must match the font the button draws with. It stays at 14 pixels even though the button
    // is a large one.
    QFont label(QStringLiteral("Cairo"));
    label.setPixelSize(14);
    label.setWeight(QFont::DemiBold);
    // Part of a pixel is rounded up so the text is not cut: 80.2 would need 81.
    const int text = int(std::ceil(QFontMetricsF(label).horizontalAdvance(plain->text())));
    // Padding, icon, gap, text and padding again: a text 80 pixels wide would give 156.
    EXPECT_EQ(plain->width(), 24 + 20 + 8 + text + 24);
    EXPECT_EQ(plain->height(), 52);

    plain->setFullWidth(true);
    // The layout reacts to the changed button through queued events, which have to run before the
    // width is read.
    QApplication::processEvents();
    EXPECT_EQ(plain->width(), 600);
}

// Its text follows Qt's rule for a button's text: what it shows is what a screen reader says, an
// "&" doubled to stand as written, and no letter becomes a shortcut unless marked.
TEST_F(AppButtonTest, ShowsWhatAScreenReaderSays)
{
    // The first text has its "&" doubled and shows a single one without gaining a shortcut. In the
    // last, the mark before S is not shown and gives Alt+S.
    const struct
    {
        QString text;
        QString shownAndRead;
        QKeySequence shortcut;
    } cases[] = {
        { ButtonText::literal(QStringLiteral("Download & Install Now")),
            QStringLiteral("Download & Install Now"), {} },
        { QStringLiteral("حفظ"), QStringLiteral("حفظ"), {} },
        { QStringLiteral("&Save"), QStringLiteral("Save"), QKeySequence(Qt::ALT | Qt::Key_S) },
    };
    QFont label(QStringLiteral("Cairo"));
    label.setPixelSize(14);
    label.setWeight(QFont::DemiBold);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shownAndRead.toStdString());
        AppButton button(c.text);
        EXPECT_EQ(AccessibilityTree::nameOf(&button), c.shownAndRead);
        EXPECT_EQ(button.shortcut(), c.shortcut);
        const int shown = int(std::ceil(QFontMetricsF(label).horizontalAdvance(c.shownAndRead)));
        // Two paddings of 16 surround the shown text. Measuring "&Save" as it is stored would add
        // room for a mark nobody sees.
        EXPECT_EQ(button.sizeHint().width(), 16 + shown + 16) << "it makes room for what it shows";
    }
}
