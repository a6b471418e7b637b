/*
 * Drives the library screen and its upload form inside a real window, over a fake backend, and
 * checks both what is shown and which requests went out. A test first puts rows, failure rules or
 * gates into the fake backend, because the screen loads its books as it opens; openLibrary then
 * signs in to centre "c1" and goes to "/library". From there on widgets are reached by object
 * name, and drive waits for a condition before the assertions that depend on it. The card helpers
 * read only what is visible, so hidden and absent parts count alike.
 */
#include <QApplication>
#include <QFileDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "core/l10n/app_strings.h"
#include "core/routing/app_router.h"
#include "core/theme/contrast.h"
#include "core/theme/theme_manager.h"
#include "features/library/bloc/center_library_provider.h"
#include "features/library/library_fixture.h"
#include "features/library/presentation/center_library_screen.h"
#include "features/library/presentation/library_book_card.h"
#include "support/accessibility_tree.h"
#include "support/screen_test.h"
#include "support/test_environment.h"

namespace {

using namespace LibraryFixture;

// Used in failure messages: a rectangle at 10, 20 of size 300 by 200 reads "(10, 20) 300x200".
QString rectText(const QRect &rect)
{
    return QStringLiteral("(%1, %2) %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// The library as the program opens it at "/library", over the fake backend's books and function.
class CenterLibraryScreenTest : public ScreenTest
{
protected:
    // The books and the function are installed before a test body runs, so a test can add rows or
    // route rules on top of them.
    CenterLibraryScreenTest() { processBook = serveLibrary(fake); }

    // Files go into the test's temporary folder; the form shows just the name, so "notes.pdf" is
    // what the tests read back.
    QString fixture(const QString &name) const { return TestEnvironment::tempPath() + "/" + name; }

    QString text(const QString &name) const { return find<QLabel>(name)->text(); }

    // The cards shown, top to bottom.
    QList<LibraryBookCard *> cards() const
    {
        // findChildren gives the cards in the order of the object tree and includes hidden ones,
        // so neither the count nor the order can be used before filtering and sorting.
        QList<LibraryBookCard *> shownCards;
        for (LibraryBookCard *card : window.findChildren<LibraryBookCard *>()) {
            // isVisible is false as well when a parent is hidden, which leaves out the cards of a
            // page that is not on view.
            if (card->isVisible())
                shownCards.append(card);
        }
        // Global positions make cards comparable whatever their parents are. Only the height
        // counts, so two cards side by side would have no defined order.
        std::sort(shownCards.begin(), shownCards.end(), [](QWidget *a, QWidget *b) {
            return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y();
        });
        return shownCards;
    }

    // Gives an empty string for a label that is missing or hidden, so a test can expect "" for a
    // chip the book does not have.
    static QString cardText(LibraryBookCard *card, const QString &name)
    {
        // isVisibleTo asks about the label only up to the card, so the answer does not depend on
        // whether the card's own page is on view.
        auto *label = card->findChild<QLabel *>(name);
        return label && label->isVisibleTo(card) ? label->text() : QString();
    }

    // Signing in comes first: without a centre the screen shows its notice instead of the list.
    // The centre has to match the "c1" that the tests' book rows carry.
    void openLibrary()
    {
        signInToCentre("c1");
        open("/library");
    }

    // Needs the library on view with its upload button. A failed ASSERT in this and the other void
    // helpers leaves the helper, not the test that called it.
    void openUploadForm()
    {
        click("uploadBookButton");
        ASSERT_TRUE(drive([&] { return shown("uploadCenterBookScreen") != nullptr; }));
    }

    // Taps the file box and answers the file dialog with `path`.
    void chooseFile(const QString &path)
    {
        // The dialog has to open without blocking, because the wait for it begins once click has
        // returned.
        click("pdfFileBox");
        QFileDialog *dialog = nullptr;
        ASSERT_TRUE(drive([&] {
            dialog = qobject_cast<QFileDialog *>(shown("pdfFileDialog"));
            return dialog != nullptr;
        }));
        dialog->selectFile(path);
        // QFileDialog makes its accept protected while QDialog's is public. Calling through the
        // base makes it reachable, and as the method is virtual, the file dialog's own version
        // still runs.
        static_cast<QDialog *>(dialog)->accept(); // the dialog's Open button
        settle();
    }

    // The year is optional in the form; when it is left out, an empty string is typed into its
    // field.
    void fillForm(const QString &title, const QString &subject, const QString &year = {})
    {
        type("bookTitleField", title);
        type("bookSubjectField", subject);
        type("bookYearField", year);
    }

    // Opens the card's menu from the keyboard, as Tab and Space do, and gives it once it shows. A
    // button that ran its menu in an event loop of its own would hold the key press until the
    // menu closed: the guard closes it, and the test fails for want of an open menu.
    QMenu *openMenuOf(LibraryBookCard *card)
    {
        // Throws when the card has no such button, as the window check below does: gtest's ASSERT
        // macros cannot be used in a function that returns a value.
        auto *button = requiredChild<QToolButton>(card, QStringLiteral("bookMenuButton"));
        // A widget gets the keyboard focus only in an active window, so activation has to be
        // complete before setFocus.
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            throw MissingWidget(QStringLiteral("an active window"), &window);
        button->setFocus(Qt::TabFocusReason);
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (qobject_cast<QMenu *>(top))
                    top->close();
            }
        });
        // Started before the key press, since a press held by a nested event loop would not return
        // to start it; the timer fires inside such a loop.
        guard.start(3000);
        QTest::keyClick(button, Qt::Key_Space);
        // Once the press has returned the guard has done its work; left running, it would close
        // the menu the test is about to look at.
        guard.stop();
        QMenu *open = nullptr;
        drive([&] {
            // Looked up again on each turn, so a menu that is created only when it opens is found
            // too.
            open = button->findChild<QMenu *>();
            return open && open->isVisible();
        });
        return required(
            open && open->isVisible() ? open : nullptr, QStringLiteral("the open book menu"), card);
    }

    // The contrast of the menu's highlighted entry's letters on the highlight under them.
    static double highlightedContrast(QMenu *menu)
    {
        // Turns a menu without a highlighted entry into null, so that required reports it by name
        // before activeAction is dereferenced.
        QAction *entry
            = required(menu->activeAction() ? menu : nullptr, QStringLiteral("a highlighted entry"))
                  ->activeAction();
        // Taken once, before the entry is changed, so that both pictures cover the same area and
        // their pixels can be compared one to one.
        const QRect area = menu->actionGeometry(entry);
        const QString text = entry->text();
        const QIcon icon = entry->icon();
        // Without its icon, the entry's two pictures differ only by its letters.
        entry->setIcon(QIcon());
        const QImage withText = menu->grab(area).toImage();
        entry->setText(QString());
        const QImage without = menu->grab(area).toImage();
        // The caller goes on using the menu, so the entry gets its text and icon back.
        entry->setText(text);
        entry->setIcon(icon);
        // 1.0 is the ratio of two equal colours, and it stays so if the text changes no pixel.
        double contrast = 1.0;
        for (int y = 0; y < withText.height(); ++y) {
            for (int x = 0; x < withText.width(); ++x) {
                // A differing pixel belongs to a letter, and the other picture has the highlight
                // at the same place. Smoothed edges blend the two colours and give lower ratios,
                // so the largest one is the letter's full colour.
                if (withText.pixel(x, y) != without.pixel(x, y))
                    contrast = std::max(
                        contrast, Contrast::ratio(QColor(withText.pixel(x, y)), QColor(without.pixel(x, y))));
            }
        }
        return contrast;
    }

    // What serveLibrary returned, held for the life of the fixture.
    std::shared_ptr<ProcessBook> processBook;
};

// Nobody signs in here, so the provider has no centre. The screen must then build neither its body
// nor a library provider, and must not ask for books.
TEST_F(CenterLibraryScreenTest, WithoutACentreOnlyTheNoticeShows)
{
    CenterLibraryScreen standalone(centerProvider());
    standalone.resize(1000, 700);
    standalone.show();
    settle();
    auto *notice = standalone.findChild<QLabel *>("noCentreText");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), "لم يتم إعداد بيانات المعلم");
    EXPECT_EQ(standalone.findChild<QWidget *>("centerLibraryBody"), nullptr);
    EXPECT_EQ(standalone.provider(), nullptr);
    EXPECT_TRUE(fake.requestsTo("GET", "/rest/v1/library_books").isEmpty());
}

// The older book is inserted first, so the expected order, April before March, comes from the
// dates and not from the insertion.
TEST_F(CenterLibraryScreenTest, CardsShowTitleChipsDateAndProcessingState)
{
    fake.table("library_books")
        .insert(bookRow("b1", "Notes", "c1", "2026-03-05T09:30:00Z", true, "الصف الثالث"));
    // The processed flag is the text "true", not the boolean, and the card must still say that the
    // book is being processed. The year is left out, so its chip reads as empty.
    fake.table("library_books").insert(bookRow("b2", "Newer", "c1", "2026-04-10T09:30:00Z", "true"));
    openLibrary();
    ASSERT_TRUE(drive([&] { return cards().size() == 2; }));
    const QList<LibraryBookCard *> shownCards = cards();
    EXPECT_EQ(cardText(shownCards[0], "bookTitle"), "Newer");
    EXPECT_EQ(cardText(shownCards[0], "bookState"), "معالجة...");
    EXPECT_EQ(cardText(shownCards[0], "bookYearChip"), "");
    EXPECT_EQ(cardText(shownCards[1], "bookTitle"), "Notes");
    EXPECT_EQ(cardText(shownCards[1], "bookState"), "جاهز");
    EXPECT_EQ(cardText(shownCards[1], "bookSubjectChip"), "كيمياء");
    EXPECT_EQ(cardText(shownCards[1], "bookYearChip"), "الصف الثالث");
    // From the row's 2026-03-05T09:30:00Z: a two-digit day, the Arabic month name and the year.
    EXPECT_EQ(cardText(shownCards[1], "bookDate"), "05 مارس 2026");
}

TEST_F(CenterLibraryScreenTest, DeleteAsksThenRemovesTheCardAndARefusalKeepsIt)
{
    fake.table("library_books").insert(bookRow("b1", "Notes", "c1", "2026-03-05T09:30:00Z"));
    openLibrary();
    ASSERT_TRUE(drive([&] { return cards().size() == 1; }));

    // Run once for the refused and once for the accepted deletion. It triggers the menu's action
    // directly, without opening the menu, and ends with the question on view; the confirming click
    // is left to the test.
    const auto askToDelete = [&] {
        auto *menuButton = cards().first()->findChild<QToolButton *>("bookMenuButton");
        ASSERT_NE(menuButton, nullptr);
        QAction *remove = required(menuButton->findChild<QMenu *>(), "the book card's menu", cards().first())
                              ->findChild<QAction *>("deleteBookAction");
        ASSERT_NE(remove, nullptr);
        EXPECT_EQ(remove->text(), "حذف");
        remove->trigger();
        ASSERT_TRUE(drive([&] { return shown("deleteBookDialog") != nullptr; }));
        EXPECT_EQ(text("deleteBookQuestion"),
            "هل تريد حذف \"Notes\"؟ سيتم حذف جميع فهارس الذكاء الاصطناعي المرتبطة.");
    };

    fake.failRoute("DELETE", "/rest/v1/library_books", 403);
    askToDelete();
    click("deleteBookConfirm");
    ASSERT_TRUE(drive([&] { return fake.requestsTo("DELETE", "/rest/v1/library_books").size() == 1; }));
    // The request is recorded before its answer has reached the screen, so the card is checked
    // only after things have settled.
    settle();
    EXPECT_EQ(cards().size(), 1);

    // The refusal would otherwise hold for the second attempt too, and its request would make the
    // count below two instead of one.
    fake.clearRouteRules();
    fake.clearRequests();
    askToDelete();
    click("deleteBookConfirm");
    ASSERT_TRUE(drive([&] { return cards().isEmpty(); }));
    // The deletion is bound to the centre as well as to the book, so an id alone is not enough to
    // remove a row.
    const QList<FakeRequest> deletes = fake.requestsTo("DELETE", "/rest/v1/library_books");
    ASSERT_EQ(deletes.size(), 1);
    EXPECT_EQ(deletes[0].param("id"), "eq.b1");
    EXPECT_EQ(deletes[0].param("center_id"), "eq.c1");
    EXPECT_TRUE(drive([&] { return shown("libraryEmpty") != nullptr; }));
}

// The "⋮" button says what it opens in the language shown, and its menu opens under it toward the
// left, inside the window (the offscreen screen is 800 wide: the window is narrower, so that it is
// the window that bounds the menu), with its highlighted entry as readable as its text elsewhere.
TEST_F(CenterLibraryScreenTest, TheBookMenuIsNamedAndOpensReadablyInsideTheWindow)
{
    // Both languages with both themes: the name depends on the language, the highlight's colours
    // on the theme.
    const struct
    {
        const char *language;
        ThemeMode theme;
        QString name;
    } cases[] = {
        { "en", ThemeMode::dark, "Book options" },
        { "en", ThemeMode::light, "Book options" },
        { "ar", ThemeMode::dark, "خيارات الكتاب" },
        { "ar", ThemeMode::light, "خيارات الكتاب" },
    };
    fake.table("library_books").insert(bookRow("b1", "Notes", "c1", "2026-03-05T09:30:00Z"));
    signInToCentre("c1");
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.theme == ThemeMode::dark ? " dark" : " light"));
        // The texts and the theme are switched before the screen is opened, and the trip to "/"
        // makes the next open a real change of route.
        AppStrings::setCurrentLocale(QLocale(QString::fromLatin1(c.language)));
        ThemeManager::instance().apply(c.theme, QString::fromLatin1(c.language));
        router->go("/");
        settle();
        open("/library", 760, 560);
        ASSERT_TRUE(drive([&] { return cards().size() == 1; }));
        LibraryBookCard *card = cards().first();
        auto *button = requiredChild<QToolButton>(card, QStringLiteral("bookMenuButton"));
        EXPECT_EQ(AccessibilityTree::nameOf(button), c.name);
        EXPECT_EQ(button->toolTip(), c.name);

        QMenu *menu = openMenuOf(card);
        const QRect inside(window.mapToGlobal(QPoint(0, 0)), window.size());
        const QRect below(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_TRUE(inside.contains(menu->geometry()))
            << qPrintable(rectText(menu->geometry()) + " in " + rectText(inside));
        // QRect's bottom is the last row inside: a button at y 100 and 40 high ends at 139, so the
        // menu has to start at 140.
        EXPECT_EQ(menu->geometry().top(), below.bottom() + 1);
        // Normally the menu must not reach past the button's right edge. With the button near the
        // window's left edge there is no room for that, and the menu may start at that edge
        // instead: with the window at 0, a menu 200 wide and a button ending at 50, the limit is
        // 199.
        EXPECT_LE(menu->geometry().right(), std::max(below.right(), inside.left() + menu->width() - 1))
            << "it opens toward the left";
        // Makes sure that an entry is highlighted, which highlightedContrast requires.
        QTest::keyClick(menu, Qt::Key_Down);
        EXPECT_GE(highlightedContrast(menu), Contrast::bodyText);
        QTest::keyClick(menu, Qt::Key_Escape);
        // The menu must be gone before the next case changes the language and leaves the screen.
        ASSERT_TRUE(drive([&] { return !menu->isVisible(); }));
    }
}

TEST_F(CenterLibraryScreenTest, ALoadErrorShowsAndTheRefreshLoadsAgain)
{
    // The last argument limits the failure to one request, so the refresh gets through without the
    // rule being cleared.
    fake.failRoute("GET", "/rest/v1/library_books", 500, {}, 1);
    openLibrary();
    ASSERT_TRUE(drive([&] { return shown("libraryError") != nullptr; }));
    EXPECT_TRUE(text("libraryError").startsWith("خطأ: ")) << qPrintable(text("libraryError"));

    // Added after the failed load, so the card can only come from the request the refresh sends.
    fake.table("library_books").insert(bookRow("b1", "Notes", "c1", "2026-03-05T09:30:00Z"));
    click("refreshBooksButton");
    EXPECT_TRUE(drive([&] { return cards().size() == 1; }));
    EXPECT_EQ(shown("libraryError"), nullptr);
}

TEST_F(CenterLibraryScreenTest, TheFormRefusesBlankFieldsAndAMissingFile)
{
    openLibrary();
    ASSERT_TRUE(drive([&] { return shown("libraryEmpty") != nullptr; }));
    auto *empty = find<QWidget>("libraryEmpty");
    // The upload button inside the empty state, a second way to the form beside the one
    // openUploadForm uses.
    click(required(empty->findChild<QAbstractButton *>(), "the empty library's upload button", empty));
    ASSERT_TRUE(drive([&] { return shown("uploadCenterBookScreen") != nullptr; }));

    // Three spaces count as blank, so the title alone gets an error although a subject and a file
    // are given.
    fillForm("   ", "كيمياء");
    chooseFile(writeTextPdf(fixture("notes.pdf")));
    EXPECT_EQ(text("pdfFileText"), "notes.pdf");
    click("uploadSubmitButton");
    settle();
    EXPECT_NE(shown("bookTitleFieldError"), nullptr);
    EXPECT_EQ(text("bookTitleFieldError"), "مطلوب");
    EXPECT_EQ(shown("bookSubjectFieldError"), nullptr);
    EXPECT_EQ(snackBarText(), "يرجى ملء الحقول المطلوبة واختيار ملف PDF");
    EXPECT_EQ(snackBarKind(), SnackBarKind::failure);

    // A form without a file: the same message, and nothing sent.
    router->pop();
    // The old form has to be gone first, or the wait in openUploadForm would be satisfied by it.
    ASSERT_TRUE(drive([&] { return shown("uploadCenterBookScreen") == nullptr; }));
    openUploadForm();
    fillForm("Notes", "كيمياء");
    click("uploadSubmitButton");
    settle();
    EXPECT_EQ(shown("bookTitleFieldError"), nullptr);
    EXPECT_EQ(snackBarText(), "يرجى ملء الحقول المطلوبة واختيار ملف PDF");
    // The requests were not cleared in between, so this covers both refused attempts.
    EXPECT_TRUE(fake.requestsTo("POST", "/rest/v1/library_books").isEmpty());
}

TEST_F(CenterLibraryScreenTest, AnUploadShowsOnlyItsProgressThenReturnsToTheList)
{
    openLibrary();
    ASSERT_TRUE(drive([&] { return shown("libraryEmpty") != nullptr; }));
    openUploadForm();
    // The spaces around the entries must not reach the backend, and a year of spaces only counts
    // as no year.
    fillForm(" Notes ", " كيمياء ", "  ");
    chooseFile(writeTextPdf(fixture("notes.pdf")));
    // Holds the function's answer so that the busy view can be examined; it has to be in place
    // before the form is submitted.
    const std::shared_ptr<FakeGate> gate = fake.holdRoute("POST", "/functions/v1/process-book");
    click("uploadSubmitButton");

    ASSERT_TRUE(drive([&] { return gate->waiting() == 1; }));
    ASSERT_TRUE(drive([&] { return shown("uploadBusyView") != nullptr; }));
    EXPECT_EQ(text("uploadDoNotClose"), "لا تغلق هذه الشاشة...");
    EXPECT_EQ(text("uploadStatusText"), CenterLibraryProvider::uploadingStatus);
    EXPECT_EQ(shown("bookTitleField"), nullptr);
    EXPECT_EQ(shown("uploadSubmitButton"), nullptr);

    // The book's row is already in the table while the function is still held, so it is inserted
    // before the processing is asked for.
    const QJsonObject sent = fake.table("library_books").rows().first().toObject();
    EXPECT_EQ(sent.value("title"), "Notes");
    EXPECT_EQ(sent.value("subject"), "كيمياء");
    // A missing key would give an undefined value, for which isNull is false: the year has to be
    // sent as an explicit null.
    EXPECT_TRUE(sent.value("academic_year").isNull());

    gate->release();
    // Both conditions together: the form has closed and the list behind it has picked up the new
    // book.
    ASSERT_TRUE(drive([&] { return shown("uploadCenterBookScreen") == nullptr && cards().size() == 1; }));
    EXPECT_EQ(snackBarText(), "تم الرفع والمعالجة بنجاح!");
    EXPECT_EQ(snackBarKind(), SnackBarKind::success);
    EXPECT_EQ(cardText(cards().first(), "bookTitle"), "Notes");
    EXPECT_EQ(cardText(cards().first(), "bookState"), "جاهز");
}

TEST_F(CenterLibraryScreenTest, AFailedUploadShowsTheStatusAndTheFormWithItsEntries)
{
    openLibrary();
    ASSERT_TRUE(drive([&] { return shown("libraryEmpty") != nullptr; }));
    openUploadForm();
    fillForm("Scans", "فيزياء", "2026");
    // A PDF without any text, so the upload fails at reading it.
    chooseFile(writeImageOnlyPdf(fixture("scan.pdf")));
    click("uploadSubmitButton");

    ASSERT_TRUE(drive([&] { return snackBarKind() == SnackBarKind::failure; }));
    EXPECT_EQ(snackBarText(), "فشل: فشل في استخراج النص من الملف. ربما هو عبارة عن صور فقط وليس نصوص.");
    // The busy view had taken the fields away; they come back with what was entered, so the user
    // can choose another file and try again.
    ASSERT_TRUE(drive([&] { return shown("bookTitleField") != nullptr; }));
    EXPECT_EQ(find<QLineEdit>("bookTitleField")->text(), "Scans");
    EXPECT_EQ(find<QLineEdit>("bookSubjectField")->text(), "فيزياء");
    EXPECT_EQ(find<QLineEdit>("bookYearField")->text(), "2026");
    EXPECT_EQ(text("pdfFileText"), "scan.pdf");
    EXPECT_NE(shown("uploadCenterBookScreen"), nullptr);
    // A failed upload must leave no book behind in the table.
    EXPECT_EQ(fake.table("library_books").count(), 0);
}

TEST_F(CenterLibraryScreenTest, RendersTheListAndTheForm)
{
    fake.table("library_books")
        .insert(bookRow(
            "b1", "مذكرة الكيمياء العضوية", "c1", "2026-03-05T09:30:00Z", true, "الصف الثالث الثانوي"));
    fake.table("library_books").insert(bookRow("b2", "ملخص الفيزياء", "c1", "2026-04-10T09:30:00Z", false));
    openLibrary();
    ASSERT_TRUE(drive([&] { return cards().size() == 2; }));
    // Waits for both cards again when renderAll calls back, so that a list still loading is not
    // what gets drawn.
    renderAll("library", "list", [&]() -> QWidget * {
        drive([&] { return cards().size() == 2; });
        return nullptr;
    });
    openUploadForm();
    fillForm("مذكرة الكيمياء العضوية", "كيمياء", "الصف الثالث الثانوي");
    chooseFile(writeTextPdf(fixture("organic.pdf")));
    renderAll("library", "upload_form");
}

} // namespace
