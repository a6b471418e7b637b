#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

#include "core/providers/billing_config.h"
#include "shared/models/models.h"
#include "shared/models/pricing_models.h"

class AppButton;
class CenterProvider;
class CoursePriceDialog;
class QScrollArea;
class QStackedLayout;
class SettingsRepository;
class SubjectsRepository;
struct CoursePriceValues;
struct PriceImpactQuestion;

// What the price list shows.
struct CoursePricesState
{
    QList<CoursePrice> prices;
    QList<Subject> subjects;
    // Read from the centre context with each load; none until the first load ends.
    std::optional<BillingConfig> billing;
    bool loading = true;
    std::optional<QString> error;
};

// The centre's price list: one price per subject and grade level (or for every grade), grouped by
// subject. Managers add and edit prices in a dialog whose fields follow the centre's billing type,
// remove them after a question, and ask how a new monthly price would change the pending invoices;
// everyone else only reads. Opened for one subject with `autoOpenAddDialog`, the add dialog opens
// for that subject half a second after every load.
class CoursePricesScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CoursePricesScreen)
public:
    static constexpr qint64 autoOpenDelayMs = 500;

    // The services are the root's (AppScope) and outlive the screen.
    CoursePricesScreen(SettingsRepository &prices, SubjectsRepository &subjects, CenterProvider &center,
                       std::optional<QString> preselectedSubject = std::nullopt, bool autoOpenAddDialog = false,
                       QWidget *parent = nullptr);

    const CoursePricesState &state() const { return m_state; }
    std::optional<QString> preselectedSubject() const { return m_preselectedSubject; }
    bool autoOpenAddDialog() const { return m_autoOpenAddDialog; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> loadData();
    void render(const CoursePricesState &state);
    QWidget *errorView(const QString &text);
    QWidget *emptyState();
    bool canChange() const;
    // The centre context's centre; throws a MessageException without one.
    QString centerId() const;
    void placeAddButton();

    void showPriceDialog(std::optional<CoursePrice> editing, std::optional<QString> preselectedSubject);
    QCoro::Task<> savePrice(QPointer<CoursePriceDialog> dialog, CoursePriceValues values);
    QCoro::Task<> analyseImpact(QPointer<CoursePriceDialog> dialog, PriceImpactQuestion question);
    void confirmDeletePrice(const CoursePrice &price);

    SettingsRepository &m_prices;
    SubjectsRepository &m_subjects;
    CenterProvider &m_center;
    std::optional<QString> m_preselectedSubject;
    bool m_autoOpenAddDialog;
    CoursePricesState m_state;
    // Only the newest load may store its answer.
    int m_loadGeneration = 0;
    QSet<QString> m_expandedSubjects;
    // The price dialog while it is open; a load does not open a second one over it.
    QPointer<CoursePriceDialog> m_priceDialog;
    QStackedLayout *m_body;
    AppButton *m_addButton;
};
