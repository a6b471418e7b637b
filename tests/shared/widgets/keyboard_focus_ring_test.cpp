#include "shared/widgets/keyboard_focus_ring.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdlib>

#include "shared/widgets/focus_ring.h"
#include "shared/widgets/key_activation.h"
#include "support/missing_widget.h"
#include "widget_test_support.h"

namespace {

// A row as a screen has them: two buttons, a text field and a card that opens something.
class KeyboardFocusRingTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        KeyboardFocusRing::followTabbing();
        KeyboardFocusRing::followTabbing();
        auto *layout = new QHBoxLayout(&window);
        for (QWidget *control : { static_cast<QWidget *>(first), static_cast<QWidget *>(second),
                 static_cast<QWidget *>(field), card }) {
            control->setMinimumSize(120, 48);
            layout->addWidget(control);
        }
        KeyActivation::install(card, QStringLiteral("بطاقة"), [] {});
        showAt(window, { 700, 100 });
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << "the window never became active";
        // Clicked last, so that Tab goes round to the first button.
        card->setFocus(Qt::MouseFocusReason);
    }

    // The rings showing over a control, its card ring included.
    static QList<FocusRing *> ringsShownOn(QWidget *control)
    {
        QList<FocusRing *> shown;
        for (FocusRing *ring : control->findChildren<FocusRing *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (ring->isVisible())
                shown << ring;
        }
        return shown;
    }

    int ringsShownInWindow() const
    {
        int shown = 0;
        for (FocusRing *ring : window.findChildren<FocusRing *>()) {
            if (ring->isVisible())
                ++shown;
        }
        return shown;
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *focused = required(QApplication::focusWidget(), "the control with the keyboard focus");
        QTest::keyClick(focused, key, modifiers);
    }

    QWidget window;
    QPushButton *first = new QPushButton(QStringLiteral("الأول"));
    QPushButton *second = new QPushButton(QStringLiteral("الثاني"));
    QLineEdit *field = new QLineEdit;
    QWidget *card = new QWidget;
};

} // namespace

TEST_F(KeyboardFocusRingTest, TabDrawsOneRingOverTheControlItReaches)
{
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), first);
    EXPECT_EQ(ringsShownInWindow(), 1);
    ASSERT_EQ(ringsShownOn(first).size(), 1) << "no ring over the first button";
    FocusRing *ring = ringsShownOn(first).first();
    EXPECT_EQ(ring->geometry(), first->rect());
    EXPECT_EQ(first->grab().toImage().pixelColor(first->width() / 2, 1),
        ThemeManager::instance().theme().components.accent);

    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), second);
    EXPECT_EQ(ringsShownOn(second).size(), 1) << "the ring did not follow Tab";
    EXPECT_EQ(ringsShownInWindow(), 1);

    // The text field shows its focus through its border, and the card through its own ring.
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(ringsShownInWindow(), 0);
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), card);
    EXPECT_EQ(ringsShownOn(card).size(), 1);
    EXPECT_EQ(ringsShownInWindow(), 1);

    press(Qt::Key_Tab, Qt::ShiftModifier);
    press(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), second);
    EXPECT_EQ(ringsShownOn(second).size(), 1) << "Shift+Tab shows no ring";
    second->resize(200, 60);
    EXPECT_EQ(ringsShownOn(second).value(0, nullptr) ? ringsShownOn(second).first()->geometry() : QRect(),
        second->rect());
}

// A primary button is filled with the accent colour the ring is drawn in: the ring must still show.
TEST_F(KeyboardFocusRingTest, TheRingShowsOnAControlFilledWithItsOwnColour)
{
    const QColor accent = ThemeManager::instance().theme().components.accent;
    first->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; }").arg(accent.name()));
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), first);
    ASSERT_EQ(ringsShownOn(first).size(), 1) << "no ring over the accent button";

    // Across the ring's width at the middle of the start edge, some pixel stands clearly apart
    // from the accent.
    const QImage image = first->grab().toImage();
    int farthest = 0;
    for (int x = 0; x < 6; ++x) {
        const QColor pixel = image.pixelColor(x, image.height() / 2);
        farthest = std::max(farthest,
            std::abs(pixel.red() - accent.red()) + std::abs(pixel.green() - accent.green())
                + std::abs(pixel.blue() - accent.blue()));
    }
    EXPECT_GT(farthest, 150) << "the ring cannot be told from the button";
}

TEST_F(KeyboardFocusRingTest, AClickShowsNoRing)
{
    press(Qt::Key_Tab);
    ASSERT_EQ(ringsShownInWindow(), 1);

    QTest::mouseClick(second, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), second);
    EXPECT_EQ(ringsShownInWindow(), 0);

    // Nor on a card, whose own ring would cover the look the click gives it.
    QTest::mouseClick(card, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), card);
    EXPECT_EQ(ringsShownInWindow(), 0);
    press(Qt::Key_Tab, Qt::ShiftModifier);
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), card);
    EXPECT_EQ(ringsShownOn(card).size(), 1) << "reached by the keyboard, the card shows its ring";
}

TEST_F(KeyboardFocusRingTest, AControlDeletedWithTheRingOnItLeavesTheNextOneARing)
{
    press(Qt::Key_Tab);
    ASSERT_EQ(ringsShownOn(first).size(), 1);
    delete first;
    first = nullptr;

    second->setFocus(Qt::MouseFocusReason);
    field->setFocus(Qt::MouseFocusReason);
    press(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), second);
    EXPECT_EQ(ringsShownOn(second).size(), 1);
}
