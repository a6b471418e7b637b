/*
 * Checks that a picker can be worked from the keyboard alone, with the same cases for rows in an
 * item view and rows made of buttons. The fixture builds a dialog with a search field, installs
 * the keys on it and narrows the rows whenever the text changes. Keys typed by a test go to
 * whatever has the focus, and the row chosen ends up in one string for both kinds. The tests
 * compare that string, or the place of the focus when nothing was chosen.
 */
#include "shared/widgets/picker_keys.h"

#include <QDialog>
#include <QListView>
#include <QScrollArea>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>

#include "support/keyboard_user.h"
#include "widget_test_support.h"

namespace {

enum class RowKind {
    itemView,
    buttons,
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the enum's namespace;
// failures then name the kind of row instead of its bytes.
void PrintTo(RowKind kind, std::ostream *out)
{
    *out << (kind == RowKind::itemView ? "item view" : "buttons");
}

const QStringList everyone { QStringLiteral("Ali"), QStringLiteral("Sara"), QStringLiteral("Omar") };

// A picker as the program's are made: a search field over the names that contain what it holds,
// drawn as an item view's rows or as buttons in a column (as the program's, no dialog's default
// button), with the name chosen written down.
class PickerKeysTest : public WidgetTest, public ::testing::WithParamInterface<RowKind>
{
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&dialog);
        search->setObjectName(QStringLiteral("search"));
        layout->addWidget(search);
        if (GetParam() == RowKind::itemView) {
            auto *view = new QListView;
            view->setObjectName(QStringLiteral("rows"));
            view->setModel(&model);
            layout->addWidget(view);
            // The row counts within the narrowed list, so the name is read from the model: after
            // "sar" row 0 is Sara, while row 0 of the full list is Ali.
            PickerKeys::install(search, view, [this](int row) { chosen = model.stringList().at(row); });
        } else {
            auto *area = new QScrollArea;
            area->setWidgetResizable(true);
            auto *column = new QWidget;
            new QVBoxLayout(column);
            area->setWidget(column);
            layout->addWidget(area);
            PickerKeys::install(search, column);
            // Made after the keys are installed, as a picker makes its rows once it has read them.
            for (const QString &name : everyone) {
                auto *row = new QToolButton(column);
                row->setText(name);
                row->setObjectName(QStringLiteral("row"));
                column->layout()->addWidget(row);
                QObject::connect(row, &QToolButton::clicked, &dialog, [this, name] { chosen = name; });
                buttons.append(row);
            }
        }
        QObject::connect(
            search, &QLineEdit::textChanged, &dialog, [this](const QString &text) { narrow(text); });
        // No text has changed yet, so no signal has filled the model; this first call does, since
        // every name contains the empty text.
        narrow({});
        showAt(dialog, { 300, 400 });
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog)) << "the picker never became active";
        search->setFocus();
    }

    // Both kinds are narrowed here. The model drops the names that do not match, while the buttons
    // stay in the layout hidden, so the arrow keys have to skip them.
    void narrow(const QString &text)
    {
        QStringList shown = everyone;
        shown.removeIf([&](const QString &name) { return !name.contains(text, Qt::CaseInsensitive); });
        model.setStringList(shown);
        for (QToolButton *row : std::as_const(buttons))
            row->setVisible(shown.contains(row->text()));
    }

    // The name of the row the keyboard is on, empty when it is on none.
    QString rowWithTheFocus() const
    {
        if (auto *view = qobject_cast<QListView *>(QApplication::focusWidget()))
            return view->currentIndex().data().toString();
        // The focus tells the kinds apart: an item view keeps it and marks a current row, whereas
        // a button row takes it itself.
        if (auto *row = qobject_cast<QToolButton *>(QApplication::focusWidget()))
            return row->text();
        return {};
    }

    QDialog dialog;
    // The dialog takes ownership once SetUp adds the field to its layout.
    QLineEdit *search = new QLineEdit;
    QStringListModel model;
    QList<QToolButton *> buttons;
    QString chosen;
};

} // namespace

TEST_P(PickerKeysTest, ChoosesByKeysAsAClickDoes)
{
    // The texts pick rows without regard to case: "a" is in all three names, "r" leaves Sara and
    // Omar, "x" leaves none. In the long case the keys go Ali, Sara, Omar and back up to Sara.
    const struct
    {
        const char *name;
        const char *typed;
        QList<Qt::Key> keys;
        // The name chosen, or none: then where the keyboard is, the search field or a row.
        const char *chosen;
        const char *focusedRow = "";
    } cases[] = {
        { "Return after a search that left one row", "sar", { Qt::Key_Return }, "Sara" },
        { "the keypad's Enter too", "OM", { Qt::Key_Enter }, "Omar" },
        { "Return while several rows are listed chooses none", "a", { Qt::Key_Return }, nullptr },
        { "Down goes to the first row, the arrows move, Return chooses", "",
            { Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Return }, "Sara" },
        { "Space chooses the row", "", { Qt::Key_Down, Qt::Key_Down, Qt::Key_Space }, "Sara" },
        { "the arrows pass over the rows a search left out", "r",
            { Qt::Key_Down, Qt::Key_Down, Qt::Key_Return }, "Omar" },
        { "Up from the first row goes back to the field", "", { Qt::Key_Down, Qt::Key_Up }, nullptr },
        { "the arrows stop at the last row", "", { Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down },
            nullptr, "Omar" },
        { "Down with no row left stays in the field", "x", { Qt::Key_Down, Qt::Key_Return }, nullptr },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The dialog is shared by all cases, so each starts by forgetting the last choice, listing
        // every name again through the cleared field, and putting the focus back there.
        chosen.clear();
        search->clear();
        search->setFocus();
        ASSERT_TRUE(KeyboardUser::press(QString::fromLatin1(c.typed), c.keys)) << "nothing had the focus";
        EXPECT_EQ(chosen, QString::fromLatin1(c.chosen ? c.chosen : ""));
        if (c.chosen)
            continue;
        EXPECT_EQ(rowWithTheFocus(), QString::fromLatin1(c.focusedRow));
        // An empty row name could also mean that something else has the focus, so the search field
        // is asked for by name.
        if (QString::fromLatin1(c.focusedRow).isEmpty()) {
            EXPECT_EQ(KeyboardUser::focusedName(), QStringLiteral("search"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothRowKinds, PickerKeysTest, ::testing::Values(RowKind::itemView, RowKind::buttons),
    [](const ::testing::TestParamInfo<RowKind> &info) {
        // GoogleTest allows only letters, digits and underscores in these names, so the printed
        // form "item view", with its space, cannot be used.
        return std::string(info.param == RowKind::itemView ? "ItemView" : "Buttons");
    });
