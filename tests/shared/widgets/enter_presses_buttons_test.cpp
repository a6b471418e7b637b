/*
 * Checks that Enter presses a focused button exactly once, in ordinary windows and in dialogs,
 * where Qt has its own rule for Enter. The fixture installs the behaviour and shows a window with
 * four controls; the dialog tests hide that window and build their own. Signal spies count the
 * clicks, so a missing press and a doubled press both fail. Keyboard focus needs an active window,
 * so activation is awaited before keys are sent.
 */
#include "shared/widgets/enter_presses_buttons.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include "shared/widgets/app_button.h"
#include "support/missing_widget.h"
#include "widget_test_support.h"

namespace {

// A window as a page has them: a push button, a tool button, one of the program's buttons and a
// check box, none of them a dialog's.
class EnterPressesButtonsTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        EnterPressesButtons::install();
        // The second call checks that installing twice is harmless: if it added a second handler,
        // the tests that expect exactly one click could see two.
        EnterPressesButtons::install();
        auto *layout = new QHBoxLayout(&window);
        tool->setText(QStringLiteral("أداة"));
        // The casts give the list a single element type, as the four pointers have different
        // classes.
        for (QWidget *control : { static_cast<QWidget *>(push), static_cast<QWidget *>(tool),
                 static_cast<QWidget *>(app), static_cast<QWidget *>(check) })
            layout->addWidget(control);
        showAt(window, { 600, 80 });
        window.activateWindow();
        // A fatal failure in SetUp makes GoogleTest skip the test body, which could not place the
        // focus without an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << "the window never became active";
    }

    // Sends the key to whichever widget holds the focus after the request, as a real keyboard
    // would, and not straight to the control. A disabled control does not take the focus, so the
    // key then goes to the widget that had it before.
    static void pressOn(QWidget *control, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        control->setFocus(Qt::TabFocusReason);
        QWidget *focused = required(QApplication::focusWidget(), "the control with the keyboard focus");
        QTest::keyClick(focused, key, modifiers);
    }

    QWidget window;
    // The controls are created without a parent and pass to the window when SetUp adds them to its
    // layout. The window deletes them, so nothing else may.
    QPushButton *push = new QPushButton(QStringLiteral("زر"));
    QToolButton *tool = new QToolButton;
    AppButton *app = new AppButton(QStringLiteral("حفظ"));
    QCheckBox *check = new QCheckBox(QStringLiteral("تذكرني"));
};

} // namespace

TEST_F(EnterPressesButtonsTest, EnterPressesTheFocusedButtonOnceAsSpaceDoes)
{
    // The keypad's Enter arrives with KeypadModifier set, and that still counts as a plain press.
    // Shift and Ctrl are different: with either held, no click is expected.
    const struct
    {
        const char *name;
        QAbstractButton *button;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int clicks;
    } cases[] = {
        { "push, Return", push, Qt::Key_Return, Qt::NoModifier, 1 },
        { "push, keypad Enter", push, Qt::Key_Enter, Qt::KeypadModifier, 1 },
        { "tool, Return", tool, Qt::Key_Return, Qt::NoModifier, 1 },
        { "program's button, Return", app, Qt::Key_Return, Qt::NoModifier, 1 },
        { "push, Shift+Return", push, Qt::Key_Return, Qt::ShiftModifier, 0 },
        { "push, Ctrl+Return", push, Qt::Key_Return, Qt::ControlModifier, 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new spy for each case starts its count at zero, although the buttons are shared
        // between cases.
        QSignalSpy clicked(c.button, &QAbstractButton::clicked);
        pressOn(c.button, c.key, c.modifiers);
        EXPECT_EQ(clicked.size(), c.clicks);
    }
}

TEST_F(EnterPressesButtonsTest, ACheckBoxAndABusyButtonKeepTheirState)
{
    // The spy covers what the final state cannot: two toggles would leave the box unchecked again,
    // yet still be recorded.
    QSignalSpy toggled(check, &QCheckBox::toggled);
    pressOn(check, Qt::Key_Return);
    EXPECT_TRUE(toggled.isEmpty()) << "Enter toggled the check box";
    EXPECT_FALSE(check->isChecked());

    app->setLoading(true);
    QSignalSpy clicked(app, &QAbstractButton::clicked);
    pressOn(app, Qt::Key_Return);
    EXPECT_TRUE(clicked.isEmpty()) << "a busy button took Enter";
}

TEST_F(EnterPressesButtonsTest, ADialogsButtonIsPressedOnceByQtsOwnRule)
{
    window.hide();
    QDialog dialog;
    auto *layout = new QHBoxLayout(&dialog);
    auto *cancel = new QPushButton(QStringLiteral("إلغاء"));
    auto *save = new QPushButton(QStringLiteral("حفظ"));
    layout->addWidget(cancel);
    layout->addWidget(save);
    // QDialog clicks its default button on Enter, which is the press that must not be doubled.
    save->setDefault(true);
    // show returns at once, while exec would block the test until the dialog closed.
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    // The focused default button is pressed once: by the dialog's rule, not a second time here.
    QSignalSpy cancelled(cancel, &QPushButton::clicked);
    QSignalSpy saved(save, &QPushButton::clicked);
    save->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(save->hasFocus());
    QTest::keyClick(save, Qt::Key_Return);
    EXPECT_EQ(saved.size(), 1);
    EXPECT_TRUE(cancelled.isEmpty());
}

// A dialog of the program's shape: a field, a cancel push button and its main button, which is not a
// push button. Enter in the field presses the main button only; with a button focused, that button.
TEST_F(EnterPressesButtonsTest, EnterInADialogsFieldPressesItsMainButtonNeverCancel)
{
    window.hide();
    // The flags vary one thing at a time around a dialog with a single enabled main button. Where
    // Qt's rule decides, cancel is clicked: it is the only QPushButton, and in a dialog push
    // buttons are auto-default. A disabled main button gives no click at all, so Enter does not
    // fall through to cancel.
    const struct
    {
        const char *name;
        AppButtonType type;
        bool enabled;
        bool secondMain;
        bool focusCancel;
        int saves, cancels;
    } cases[] = {
        { "primary", AppButtonType::primary, true, false, false, 1, 0 },
        { "success", AppButtonType::success, true, false, false, 1, 0 },
        { "disabled main button", AppButtonType::primary, false, false, false, 0, 0 },
        { "cancel focused", AppButtonType::primary, true, false, true, 0, 1 },
        { "danger", AppButtonType::danger, true, false, false, 1, 0 },
        { "an outlined button is no main button: Qt's rule", AppButtonType::outlined, true, false, false, 0,
            1 },
        { "two main buttons: Qt's rule", AppButtonType::primary, true, true, false, 0, 1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so that focus, default button and spies do not carry over.
        QDialog dialog;
        auto *layout = new QHBoxLayout(&dialog);
        auto *field = new QLineEdit;
        auto *cancel = new QPushButton(QStringLiteral("إلغاء"));
        auto *save = new AppButton(QStringLiteral("حفظ"), c.type);
        layout->addWidget(field);
        layout->addWidget(cancel);
        layout->addWidget(save);
        // A second main button in its default type leaves no single one to choose, so Enter goes
        // to cancel by Qt's rule.
        if (c.secondMain)
            layout->addWidget(new AppButton(QStringLiteral("حفظ وإضافة آخر")));
        save->setEnabled(c.enabled);
        QSignalSpy saved(save, &QAbstractButton::clicked);
        QSignalSpy cancelled(cancel, &QPushButton::clicked);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        // One cast is enough: the field then converts to the common QWidget type.
        QWidget *target = c.focusCancel ? static_cast<QWidget *>(cancel) : field;
        target->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(target->hasFocus());
        QTest::keyClick(target, Qt::Key_Return);
        EXPECT_EQ(saved.size(), c.saves);
        EXPECT_EQ(cancelled.size(), c.cancels);
    }
}
