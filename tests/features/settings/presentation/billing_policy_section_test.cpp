#include "features/settings/presentation/billing_policy_section.h"
#include "features/settings/presentation/billing_type_chip.h"
#include "features/settings/presentation/billing_type_chooser.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGlyphRun>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextLayout>
#include <QWheelEvent>

#include <cmath>
#include <functional>
#include <memory>

#include "core/providers/center_provider.h"
#include "core/routing/app_router.h"
#include "features/settings/presentation/settings_sidebar_item.h"
#include "support/await.h"
#include "support/real_time_limit.h"
#include "support/screen_test.h"

namespace {

// Tells of every widget painted while it lives.
class PaintWatch final : public QObject
{
public:
    explicit PaintWatch(std::function<void(QWidget *)> painted)
        : m_painted(std::move(painted))
    {
        qApp->installEventFilter(this);
    }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            m_painted(static_cast<QWidget *>(watched));
        return false;
    }

private:
    std::function<void(QWidget *)> m_painted;
};

// The billing section of the settings at "/settings" for the manager of centre "c1". The
// backend's procedure stores what it is sent on the centre row, as the real one does.
class BillingPolicySectionTest : public ScreenTest
{
protected:
    BillingPolicySectionTest()
    {
        fake.registerProcedure("update_center_billing_config", [this](const FakeCall &call) -> FakeReply {
            calls.append(call.params);
            QJsonObject stored { { "billing_type", call.params["p_billing_type"] },
                { "monthly_payment_mode", call.params["p_monthly_payment_mode"] },
                { "sessions_per_cycle", call.params["p_sessions_per_cycle"] },
                { "grace_sessions", call.params["p_grace_sessions"] },
                { "max_debt_sessions", call.params["p_max_debt_sessions"] } };
            fake.table("centers").update("id", "c1", QJsonObject { { "billing_config", stored } });
            return QJsonValue(QJsonValue::Null);
        });
    }

    // Opens the billing section of a centre whose row holds `config` (none: no row of its own).
    void openBilling(const QJsonObject &config = {})
    {
        signInToCentre();
        if (!config.isEmpty()) {
            fake.table("centers").update("id", "c1", QJsonObject { { "billing_config", config } });
            await(centerProvider().loadCenterData());
        }
        open("/settings", 1280);
        drive([this] { return shown("settingsSidebar") != nullptr && shown("centerNameField") != nullptr; });
        settle();
        for (auto *item : find<QWidget>("settingsSidebar")->findChildren<SettingsSidebarItem *>()) {
            if (item->text() == u"نظام الدفع")
                click(item);
        }
        drive([this] { return shown("billingTypeCard") != nullptr; });
        settle();
    }

    QPushButton *chip(const QString &wireName) const
    {
        for (auto *button : window.findChildren<QPushButton *>("billingTypeChip")) {
            if (button->isVisible() && button->property("billingType").toString() == wireName)
                return button;
        }
        throw MissingWidget(QStringLiteral("the billing type chip \"%1\"").arg(wireName), &window);
    }

    QString selectedType() const
    {
        for (auto *button : window.findChildren<QPushButton *>("billingTypeChip")) {
            if (button->isVisible() && button->property("selected").toBool())
                return button->property("billingType").toString();
        }
        return {};
    }

    QDialog *warning() const { return qobject_cast<QDialog *>(shown("billingWarningDialog")); }

    // Chooses `type` and answers the warning with the button `answer`; a confirmed change is
    // waited for until its message tells that it was stored.
    void changeType(const QString &type, const QString &answer)
    {
        const qsizetype shownBefore = snackBarsShown().size();
        click(chip(type));
        ASSERT_TRUE(drive([this] { return warning() != nullptr; }));
        click(answer);
        const bool confirmed = answer != u"billingWarningCancel";
        ASSERT_TRUE(drive([&] {
            return !centerProvider().isLoading() && warning() == nullptr
                && (!confirmed || snackBarsShown().size() > shownBefore) && !selectedType().isEmpty();
        }));
        settle();
    }

    // Picks the entry that reads `text` in the list's popup with the mouse: one choice, one save.
    void pick(const QString &name, const QString &text)
    {
        auto *box = find<QComboBox>(name);
        ASSERT_NE(box, nullptr);
        const int row = box->findText(text);
        ASSERT_GE(row, 0) << qPrintable(text);
        box->showPopup();
        QAbstractItemView *view = box->view();
        ASSERT_TRUE(QTest::qWaitFor([view] { return view->isVisible(); }, RealTimeLimit::of(2000)));
        const QModelIndex index = view->model()->index(row, 0);
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        settle();
    }

    QString choiceText(const QString &name) const { return find<QComboBox>(name)->currentText(); }

    // Gives the control the keyboard focus in the active window, as Tab would.
    void focus(QWidget *control)
    {
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            throw MissingWidget(QStringLiteral("an active window"), &window);
        control->setFocus(Qt::TabFocusReason);
    }

    // The control that has the window's keyboard focus (or gets it when the window is active
    // again), by its name, with "hidden" when it is not shown.
    QString focused() const
    {
        const QWidget *widget = window.focusWidget();
        if (!widget)
            return QStringLiteral("(nothing)");
        return widget->isVisible() ? widget->objectName()
                                   : widget->objectName() + QStringLiteral(" (hidden)");
    }

    // Waits until the change sent as call number `count` is stored and drawn.
    void awaitStored(qsizetype count)
    {
        ASSERT_TRUE(drive([&] { return calls.size() == count && !centerProvider().isLoading(); }));
        settle();
    }

    QList<QJsonObject> calls;
};

TEST_F(BillingPolicySectionTest, TheCurrentTypesChipAsksNothingAndSendsNothing)
{
    openBilling();
    EXPECT_EQ(selectedType(), "monthly");
    click(chip("monthly"));
    settle();
    EXPECT_EQ(warning(), nullptr);
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(BillingPolicySectionTest, ATypeChangesOnlyAfterTheWarningIsConfirmed)
{
    openBilling();
    changeType("per_session", "billingWarningCancel");
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(selectedType(), "monthly");

    const qsizetype shownBefore = snackBarsShown().size();
    click(chip("per_session"));
    ASSERT_TRUE(drive([this] { return warning() != nullptr; }));
    EXPECT_EQ(find<QLabel>("billingWarningChangeText")->text(), "تغيير من \"شهري\" إلى \"بالحصة\"");
    click("billingWarningConfirm");
    // The chips are drawn anew for the stored type, and show a turn after the message.
    ASSERT_TRUE(drive([&] {
        return !centerProvider().isLoading() && warning() == nullptr && snackBarsShown().size() > shownBefore
            && !selectedType().isEmpty();
    }));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0]["p_billing_type"], "per_session");
    EXPECT_EQ(snackBarText(), "تم تغيير نظام الدفع إلى: بالحصة");
    EXPECT_EQ(selectedType(), "per_session");
}

// Each line's picture is one emoji as drawn, not two pictures side by side.
TEST_F(BillingPolicySectionTest, EachWarningLineShowsOnePicture)
{
    openBilling();
    click(chip("per_session"));
    ASSERT_TRUE(drive([this] { return warning() != nullptr; }));
    const QList<QLabel *> pictures = warning()->findChildren<QLabel *>("billingWarningEmoji");
    ASSERT_EQ(pictures.size(), 5);
    for (QLabel *picture : pictures) {
        SCOPED_TRACE(picture->text().toStdString());
        QTextLayout layout(picture->text(), picture->font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        qsizetype glyphs = 0;
        for (const QGlyphRun &run : layout.glyphRuns())
            glyphs += run.glyphIndexes().size();
        EXPECT_EQ(glyphs, 1);
    }
    click("billingWarningCancel");
}

// A change of type moves the one highlight from the old type's chip to the new one's over 200 ms,
// through the places between, while the texts of the two chips trade their looks. The section is
// not built again for the save: the cards below stay the same widgets and every frame painted
// during the save shows them where they stood.
TEST_F(BillingPolicySectionTest, TheHighlightMovesFromTheOldTypeToTheNewAndNothingElseMoves)
{
    openBilling({ { "billing_type", "monthly" }, { "monthly_payment_mode", "calendar_month" } });
    auto *chooser = find<BillingTypeChooser>("billingTypeChips");
    EXPECT_EQ(chooser->movement().duration(), 200);
    auto *monthly = qobject_cast<BillingTypeChip *>(chip("monthly"));
    auto *mixed = qobject_cast<BillingTypeChip *>(chip("mixed"));
    ASSERT_TRUE(monthly && mixed);
    const QRectF from(monthly->geometry());
    const QRectF to(mixed->geometry());
    ASSERT_NE(from, to);
    EXPECT_EQ(chooser->highlightRect(), from);
    EXPECT_EQ(monthly->shownHighlight(), 1);
    EXPECT_EQ(mixed->shownHighlight(), 0);

    // Where the cards below are drawn in the window, at every frame painted from now on.
    QPointer<QWidget> section = find<QWidget>("billingSection");
    QPointer<QWidget> limits = find<QWidget>("billingLimitsCard");
    QPointer<QWidget> summary = find<QWidget>("billingSummary");
    const QPoint limitsAt = limits->mapTo(&window, QPoint());
    const QPoint summaryAt = summary->mapTo(&window, QPoint());
    QStringList displaced;
    PaintWatch watch([&](QWidget *painted) {
        for (const auto &[widget, at] :
            { std::pair(limits.data(), limitsAt), std::pair(summary.data(), summaryAt) }) {
            if (painted == widget && widget->mapTo(&window, QPoint()) != at)
                displaced << QStringLiteral("%1 at %2,%3 instead of %4,%5")
                                 .arg(widget->objectName())
                                 .arg(widget->mapTo(&window, QPoint()).x())
                                 .arg(widget->mapTo(&window, QPoint()).y())
                                 .arg(at.x())
                                 .arg(at.y());
        }
    });

    // The movement is held as it starts and looked at frame by frame.
    auto hold = std::make_shared<QMetaObject::Connection>();
    *hold = QObject::connect(&chooser->movement(), &QAbstractAnimation::stateChanged, chooser,
        [chooser, hold](QAbstractAnimation::State state) {
            if (state != QAbstractAnimation::Running)
                return;
            QObject::disconnect(*hold);
            chooser->movement().pause();
        });
    click(mixed);
    ASSERT_TRUE(drive([this] { return warning() != nullptr; }));
    click("billingWarningConfirm");
    ASSERT_TRUE(drive([&] { return chooser->movement().state() == QAbstractAnimation::Paused; }))
        << "the highlight never set off";
    EXPECT_EQ(selectedType(), "mixed") << "the chips tell the new type at once";
    EXPECT_EQ(chooser->highlightRect(), from) << "the highlight sets off from the old type";
    // How far along the way from the old chip to the new one the highlight's centre is, and how far
    // off that way.
    const QPointF way = to.center() - from.center();
    const auto along = [&](const QRectF &shown) {
        const QPointF gone = shown.center() - from.center();
        return QPointF::dotProduct(gone, way) / QPointF::dotProduct(way, way);
    };
    const auto off = [&](const QRectF &shown) {
        const QPointF gone = shown.center() - from.center();
        return std::abs(gone.x() * way.y() - gone.y() * way.x()) / std::hypot(way.x(), way.y());
    };
    qreal last = 0;
    for (const int ms : { 40, 80, 100, 120, 160 }) {
        SCOPED_TRACE(ms);
        chooser->movement().setCurrentTime(ms);
        const QRectF shown = chooser->highlightRect();
        EXPECT_GT(along(shown), last) << "the highlight moves on at every frame";
        EXPECT_LT(along(shown), 1) << "and is not there before the 200 ms";
        EXPECT_LT(off(shown), 1) << "straight from the old place to the new";
        EXPECT_EQ(shown.height(), from.height());
        EXPECT_GE(shown.width(), std::min(from.width(), to.width()));
        EXPECT_LE(shown.width(), std::max(from.width(), to.width()));
        last = along(shown);
        EXPECT_GT(monthly->shownHighlight(), 0);
        EXPECT_LT(mixed->shownHighlight(), 1);
        EXPECT_NEAR(monthly->shownHighlight() + mixed->shownHighlight(), 1, 0.001)
            << "the texts trade their looks as the highlight goes";
        // The frame drawn has the highlight's border where it is now, and none at the old place.
        const QImage frame = chooser->grab().toImage();
        const QColor atEdge = frame.pixelColor(int(shown.center().x()), int(shown.top()) + 1);
        EXPECT_GT(atEdge.blue(), atEdge.red() + 60) << "the accent border at " << shown.x();
    }
    chooser->movement().resume();
    ASSERT_TRUE(drive([&] { return chooser->movement().state() == QAbstractAnimation::Stopped; }));
    EXPECT_EQ(chooser->highlightRect(), to);
    EXPECT_EQ(monthly->shownHighlight(), 0);
    EXPECT_EQ(mixed->shownHighlight(), 1);

    awaitStored(1);
    EXPECT_EQ(snackBarText(), "تم تغيير نظام الدفع إلى: مختلط");
    EXPECT_TRUE(section && limits && summary) << "the section was built again";
    EXPECT_EQ(find<QWidget>("billingLimitsCard"), limits.data());
    EXPECT_EQ(displaced, QStringList());
    EXPECT_EQ(limits->mapTo(&window, QPoint()), limitsAt);
}

TEST_F(BillingPolicySectionTest, AFailingProcedureFallsBackToTheCentreRow)
{
    openBilling();
    fake.failRoute("POST", "/rest/v1/rpc/update_center_billing_config", 500);
    changeType("disabled", "billingWarningConfirm");
    const QJsonObject row = fake.table("centers").findAll("id", "c1").value(0);
    EXPECT_EQ(row["billing_config"].toObject()["billing_type"], "disabled");
    EXPECT_EQ(selectedType(), "disabled");
    EXPECT_EQ(snackBarText(), "تم تغيير نظام الدفع إلى: معطّل");
}

TEST_F(BillingPolicySectionTest, EachTypeShowsItsOwnCards)
{
    const struct
    {
        const char *type;
        bool monthlyCard;
        bool modeLine;
    } cases[] = {
        { "per_session", false, false },
        { "disabled", false, false },
        { "monthly", true, true },
        { "mixed", true, false },
    };
    openBilling();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        fake.table("centers").update(
            "id", "c1", QJsonObject { { "billing_config", QJsonObject { { "billing_type", c.type } } } });
        await(centerProvider().loadCenterData());
        settle();
        EXPECT_EQ(selectedType(), c.type);
        EXPECT_EQ(shown("monthlyModeCard") != nullptr, c.monthlyCard);
        EXPECT_EQ(shown("billingSummaryMode") != nullptr, c.modeLine);
    }
}

TEST_F(BillingPolicySectionTest, TheCycleListShowsOnlyForTheSessionCount)
{
    openBilling({ { "billing_type", "monthly" }, { "monthly_payment_mode", "calendar_month" },
        { "sessions_per_cycle", 12 } });
    EXPECT_EQ(shown("sessionsPerCycleChoice"), nullptr);
    EXPECT_EQ(find<QAbstractButton>("sessionCountOption")->text(), "كل 12 حصص");

    click("sessionCountOption");
    drive([this] { return shown("sessionsPerCycleChoice") != nullptr && !centerProvider().isLoading(); });
    settle();
    EXPECT_EQ(calls.value(0)["p_monthly_payment_mode"], "session_count");
    EXPECT_EQ(choiceText("sessionsPerCycleChoice"), "12 حصص");
    pick("sessionsPerCycleChoice", "6 حصص");
    drive([this] { return calls.size() == 2 && !centerProvider().isLoading(); });
    settle();
    EXPECT_EQ(choiceText("sessionsPerCycleChoice"), "6 حصص");
    EXPECT_EQ(find<QLabel>("billingSummaryMode")->text(), "كل 6 حصص");
}

TEST_F(BillingPolicySectionTest, AStoredValueThatIsNotOfferedIsShownAsItself)
{
    openBilling({ { "billing_type", "monthly" }, { "grace_sessions", 5 }, { "max_debt_sessions", 7 } });
    EXPECT_EQ(choiceText("maxDebtSessionsChoice"), "7 حصص");
    EXPECT_EQ(choiceText("graceSessionsChoice"), "5 حصص");
    EXPECT_EQ(find<QLabel>("billingSummaryLimits")->text(), "المهلة: 5 حصص | الحد الأقصى للدين: 7 حصص");
}

// A closed list that the arrows (or a typed digit) stepped through stored each entry on the way:
// they open the list instead, and only what is chosen there is stored, once.
TEST_F(BillingPolicySectionTest, KeysOnAClosedListOpenItAndOnlyTheEntryChosenThereIsStored)
{
    const struct
    {
        const char *name;
        int key;
        QString text;
    } keys[] = {
        { "down", Qt::Key_Down, {} },
        { "up", Qt::Key_Up, {} },
        { "page down", Qt::Key_PageDown, {} },
        { "page up", Qt::Key_PageUp, {} },
        { "home", Qt::Key_Home, {} },
        { "end", Qt::Key_End, {} },
        { "a digit", Qt::Key_4, QStringLiteral("4") },
    };
    openBilling();
    // Looked up anew each time: a list that stored a value is drawn anew and the old one deleted.
    for (const auto &k : keys) {
        SCOPED_TRACE(k.name);
        QPointer<QComboBox> box = find<QComboBox>("graceSessionsChoice");
        focus(box);
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key(k.key), k.text, Qt::NoModifier);
        ASSERT_TRUE(drive([&box] { return box && box->view()->isVisible(); })) << "the list opens";
        settle();
        EXPECT_TRUE(calls.isEmpty());
        EXPECT_EQ(choiceText("graceSessionsChoice"), "2 حصص");
        ASSERT_TRUE(box);
        QTest::keyClick(box->view(), Qt::Key_Escape);
        EXPECT_TRUE(drive([&box] { return box && !box->view()->isVisible(); }));
        settle();
        EXPECT_TRUE(calls.isEmpty()) << "closing the list chooses nothing";
    }

    QPointer<QComboBox> box = find<QComboBox>("graceSessionsChoice");
    focus(box);
    QTest::keyClick(box, Qt::Key_Down);
    ASSERT_TRUE(drive([&box] { return box && box->view()->isVisible(); }));
    QTest::keyClick(box->view(), Qt::Key_Down);
    QTest::keyClick(box->view(), Qt::Key_Down);
    EXPECT_TRUE(calls.isEmpty()) << "moving in the open list stores nothing";
    QTest::keyClick(box->view(), Qt::Key_Return);
    awaitStored(1);
    EXPECT_EQ(calls[0]["p_grace_sessions"], 4);
    EXPECT_EQ(choiceText("graceSessionsChoice"), "4 حصص");
    EXPECT_EQ(focused(), "graceSessionsChoice");
}

// The section is drawn anew after every change; the keyboard stays on the control that made it
// instead of falling out to the window's top bar.
TEST_F(BillingPolicySectionTest, AfterAChangeTheKeyboardStaysOnTheControlThatMadeIt)
{
    openBilling({ { "billing_type", "monthly" }, { "monthly_payment_mode", "calendar_month" } });

    // The arrows move the choice of the period's count, as they move between choices of a kind.
    auto *calendarMonth = find<QRadioButton>("calendarMonthOption");
    focus(calendarMonth);
    QTest::keyClick(calendarMonth, Qt::Key_Down);
    awaitStored(1);
    EXPECT_EQ(calls[0]["p_monthly_payment_mode"], "session_count");
    EXPECT_TRUE(find<QRadioButton>("sessionCountOption")->isChecked());
    EXPECT_EQ(focused(), "sessionCountOption");

    auto *box = find<QComboBox>("maxDebtSessionsChoice");
    focus(box);
    QTest::keyClick(box, Qt::Key_Space);
    ASSERT_TRUE(drive([box] { return box->view()->isVisible(); }));
    QTest::keyClick(box->view(), Qt::Key_End);
    QTest::keyClick(box->view(), Qt::Key_Return);
    awaitStored(2);
    EXPECT_EQ(calls[1]["p_max_debt_sessions"], 10);
    EXPECT_EQ(focused(), "maxDebtSessionsChoice");
    EXPECT_EQ(choiceText("maxDebtSessionsChoice"), "10 حصص");

    // A type chip, through its warning, answered from the keyboard too.
    focus(chip("mixed"));
    QTest::keyClick(chip("mixed"), Qt::Key_Space);
    ASSERT_TRUE(drive([this] { return warning() != nullptr; }));
    QTest::keyClick(find<QAbstractButton>("billingWarningConfirm"), Qt::Key_Space);
    ASSERT_TRUE(drive([this] { return warning() == nullptr; }));
    awaitStored(3);
    EXPECT_EQ(selectedType(), "mixed");
    EXPECT_EQ(window.focusWidget(), chip("mixed"));
}

// The wheel turned over a closed list scrolls the page, as over the rest of it, and chooses nothing.
TEST_F(BillingPolicySectionTest, TheWheelOverAClosedListScrollsThePageAndStoresNothing)
{
    openBilling();
    resize(1024, 500);
    settle();
    auto *box = find<QComboBox>("graceSessionsChoice");
    QScrollBar *page = find<QScrollArea>("settingsScroll")->verticalScrollBar();
    ASSERT_GT(page->maximum(), 0) << "the section is taller than the window";
    const int before = page->value();
    const QPoint at = box->rect().center();
    QWheelEvent turn(QPointF(at), QPointF(box->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    // Delivered as the window system's own (as QTest delivers keys): only such a turn goes on to
    // the widgets behind.
    QSpontaneKeyEvent::setSpontaneous(&turn);
    qApp->notify(box, &turn);
    settle();
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(choiceText("graceSessionsChoice"), "2 حصص");
    EXPECT_GT(page->value(), before);
}

TEST_F(BillingPolicySectionTest, WithTheBackendGoneAChoiceLeavesTheOldValue)
{
    openBilling();
    fake.failRoute("", "/rest/v1/", 0);
    pick("graceSessionsChoice", "4 حصص");
    // The change was tried and has ended.
    ASSERT_TRUE(drive([this] {
        return !fake.requestsTo("POST", "/rest/v1/rpc/update_center_billing_config").isEmpty()
            && !centerProvider().isLoading();
    }));
    settle();
    fake.clearRouteRules();
    EXPECT_EQ(choiceText("graceSessionsChoice"), "2 حصص");
    EXPECT_EQ(snackBarText(), QString());
}

TEST_F(BillingPolicySectionTest, NoSecondChangeCanBeMadeWhileASaveRuns)
{
    openBilling();
    auto gate = fake.holdRoute("POST", "/rest/v1/rpc/update_center_billing_config", 1);
    pick("graceSessionsChoice", "4 حصص");
    drive([&] { return gate->waiting() == 1; });
    settle();
    EXPECT_FALSE(find<QComboBox>("maxDebtSessionsChoice")->isEnabled());
    EXPECT_FALSE(chip("mixed")->isEnabled());

    gate->release();
    drive([this] { return !centerProvider().isLoading(); });
    settle();
    EXPECT_EQ(choiceText("graceSessionsChoice"), "4 حصص");
    pick("maxDebtSessionsChoice", "10 حصص");
    drive([this] { return calls.size() == 2 && !centerProvider().isLoading(); });
    settle();
    // The second change carries the first one's value.
    EXPECT_EQ(calls[1]["p_grace_sessions"], 4);
    EXPECT_EQ(choiceText("maxDebtSessionsChoice"), "10 حصص");
}

TEST_F(BillingPolicySectionTest, RendersEachTypeWithNothingCut)
{
    openBilling();
    for (const char *type : { "monthly", "per_session", "mixed", "disabled" }) {
        fake.table("centers").update("id", "c1",
            QJsonObject { { "billing_config",
                QJsonObject { { "billing_type", type }, { "monthly_payment_mode", "session_count" } } } });
        await(centerProvider().loadCenterData());
        renderAll("settings", QStringLiteral("billing_%1").arg(QString::fromLatin1(type)));
    }
    // A change of theme or language draws the section anew, without the dialog: it is opened again.
    renderAll("settings", "billing_warning", [this]() -> QWidget * {
        if (!warning()) {
            click(chip("mixed"));
            drive([this] { return warning() != nullptr; });
        }
        return warning();
    });
    if (warning())
        click("billingWarningCancel");
}

} // namespace
