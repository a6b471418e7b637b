#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include "core/offline/network_monitor.h"
#include "core/providers/center_provider.h"
#include "core/theme/tone_colors.h"
#include "features/settings/data/settings_data_fixture.h"
#include "features/settings/presentation/course_price_dialog.h"
#include "features/settings/presentation/course_prices_screen.h"
#include "features/subjects/data/subjects_repository.h"
#include "shared/widgets/snack_bar.h"
#include "support/missing_widget.h"
#include "support/virtual_time.h"

// The grade most of the price tests use.
inline const QString firstSecondary = QStringLiteral("الصف الأول الثانوي");

// The settings' backend fixture (signed in, centre "c1", a real database, the test clock) with the
// centre context resolved against it: the user's role comes from `role`, the billing type from
// `billingType`. Screens are shown in a window and driven as a user would; time is virtual.
class CoursePricesScreenTest : public SettingsDataTest
{
public:
    CoursePricesScreenTest()
    {
        for (const char *name : { "teacher_enrollments", "student_enrollments", "groups", "notifications" })
            fake.table(name);
        fake.registerProcedure("get_my_role", [this](const FakeCall &) -> FakeReply { return role; });
        fake.registerProcedure(
            "get_my_permissions", [](const FakeCall &) -> FakeReply { return QJsonArray { "all" }; });
        fake.registerProcedure(
            "get_unread_notifications_count", [](const FakeCall &) -> FakeReply { return QJsonValue(0); });
        fake.registerProcedure("simulate_price_impact", [this](const FakeCall &call) -> FakeReply {
            simulations.append(call.params);
            return impactAnswer;
        });
        // The screen's reads then come from the table the writes change.
        fake.failRoute("GET", "/rest/v1/course_prices_view", 404);
        setOnline(true);
        new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
    }

    // Resolves the centre context with `billingType` ("monthly", "per_session", "mixed").
    void resolveCentre(const QString &billingType = "mixed")
    {
        fake.table("centers").update("id", centerId,
            QJsonObject { { "name", "سنتر النور" },
                { "billing_config", QJsonObject { { "billing_type", billingType } } },
                { "secondary_stage_enabled", true } });
        if (center.isInitialized())
            await(center.loadCenterData());
        else
            await(center.initialize());
        ASSERT_EQ(center.centerId(), std::optional<QString>(centerId));
    }

    CoursePricesScreen *open(std::optional<QString> preselected = std::nullopt, bool autoOpen = false,
        int width = 1200, int height = 860)
    {
        show(new CoursePricesScreen(prices, subjects, center, std::move(preselected), autoOpen), width,
            height);
        waitUntilDrawn();
        return screen;
    }

    // The load has ended and the screen shows its outcome: the list, the empty state or the error.
    bool drawn() const
    {
        return !screen->state().loading
            && (visible("pricesScroll") || visible("pricesEmptyState") || visible("pricesErrorView"));
    }
    // A load starts at once when asked for (and hides what was shown), so this waits for its end.
    void waitUntilDrawn()
    {
        ASSERT_TRUE(drive([this] { return drawn(); }));
    }

    // Shows `shown` alone in the window.
    void show(CoursePricesScreen *shown, int width = 1200, int height = 860)
    {
        screen = shown;
        window.layout()->addWidget(screen);
        window.resize(width, height);
        window.show();
        screen->show();
    }

    bool drive(const std::function<bool()> &done) { return driveVirtualTime(*clock, done); }

    // Lets pending work run without moving time on.
    static void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The visible widget of that name, in the window or in an open dialog; nullptr when none.
    template<typename T = QWidget> T *visible(const QString &name) const
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!top->isVisible())
                continue;
            if (top->objectName() == name && qobject_cast<T *>(top))
                return qobject_cast<T *>(top);
            for (T *candidate : top->findChildren<T *>(name)) {
                if (candidate->isVisibleTo(top))
                    return candidate;
            }
        }
        return nullptr;
    }

    // The visible widget of that name; stops the test when there is none.
    template<typename T = QWidget> T *find(const QString &name) const
    {
        return required(visible<T>(name),
            QStringLiteral("%1 \"%2\"").arg(QLatin1String(T::staticMetaObject.className()), name));
    }

    // The buttons of that name in the window, in the order they were made; stops the test when
    // there is none.
    QList<QAbstractButton *> buttons(const QString &name) const
    {
        const QList<QAbstractButton *> found = window.findChildren<QAbstractButton *>(name);
        if (found.isEmpty())
            throw MissingWidget(QStringLiteral("a button \"%1\"").arg(name), &window);
        return found;
    }

    QStringList texts(const QString &labelName) const
    {
        QStringList all;
        for (QLabel *label : window.findChildren<QLabel *>(labelName)) {
            if (label->isVisibleTo(&window))
                all << label->text();
        }
        return all;
    }

    void click(const QString &button)
    {
        QTest::mouseClick(find<QAbstractButton>(button), Qt::LeftButton);
        settle();
    }

    void type(const QString &field, const QString &text)
    {
        QLineEdit *input = find<QLineEdit>(field);
        input->setFocus();
        input->selectAll();
        QTest::keyClick(input, Qt::Key_Delete);
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, input, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }

    void typeIfShown(const QString &field, const QString &text)
    {
        if (visible<QLineEdit>(field))
            type(field, text);
    }

    void choose(const QString &comboName, const QString &item)
    {
        QComboBox *combo = find<QComboBox>(comboName);
        const int index = combo->findText(item);
        ASSERT_GE(index, 0) << qPrintable(item);
        combo->setCurrentIndex(index);
    }

    QString snackBarText() const
    {
        SnackBar *bar = SnackBar::current(&window);
        return bar ? bar->text() : QString();
    }

    // The open price dialog; none when it is closed.
    QDialog *priceDialog() const { return visible<QDialog>("priceDialog"); }
    // The open price dialog; stops the test when it is closed.
    CoursePriceDialog *openPriceDialog() const
    {
        return required(qobject_cast<CoursePriceDialog *>(priceDialog()), QStringLiteral("the price dialog"));
    }

    // Opens the add dialog and waits for it.
    QDialog *openAddDialog()
    {
        click("addPriceButton");
        drive([this] { return priceDialog() != nullptr; });
        return openPriceDialog();
    }

    // Saves the open dialog and waits for the outcome: a refusal leaves the dialog open with its
    // message; a save closes it and the list is drawn again from the reload.
    void save()
    {
        click("saveButton");
        ASSERT_TRUE(drive([this] {
            if (auto *dialog = qobject_cast<CoursePriceDialog *>(priceDialog()))
                return !dialog->isSaving() && !screen->state().saving;
            return drawn();
        }));
    }

    // Opens every subject's card.
    void expandAll()
    {
        for (QAbstractButton *header : window.findChildren<QAbstractButton *>("subjectHeader"))
            header->setChecked(true);
        settle();
    }

    // The active price rows of the backend's table.
    QList<QJsonObject> activePrices() { return fake.table("course_prices").findAll("is_active", true); }

    QJsonValue role = "owner";
    QJsonValue impactAnswer = QJsonObject { { "impacted_invoices", 0 }, { "revenue_difference", 0 },
        { "sample_students", QJsonArray {} } };
    QList<QJsonObject> simulations;
    CenterProvider center;
    SettingsRepository prices { NetworkMonitor::instance() };
    SubjectsRepository subjects { NetworkMonitor::instance() };
    QWidget window;
    CoursePricesScreen *screen = nullptr;
};
