// A test program that looks for a widget that is not there, run by the finders' own tests in a
// child process: it must end as a failed test that says what it missed, not as a crash.

#include <QLabel>

#include "support/screen_test.h"

namespace {

class MissingWidgetProbe : public ScreenWindowTest
{
};

} // namespace

TEST_F(MissingWidgetProbe, ClicksAButtonThatIsNotThere)
{
    auto *name = new QLabel(QStringLiteral("سنتر النور"), &window);
    name->setObjectName(QStringLiteral("centreName"));
    window.show();
    click(QStringLiteral("saveButton"));
    // Never reached; with a finder that gave null it would have dereferenced it.
    find<QLabel>(QStringLiteral("receiptNumber"))->setText(QStringLiteral("1"));
}
