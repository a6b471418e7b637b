#pragma once

#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

#include "features/settings/bloc/course_prices_bloc.h"

class AppButton;
class CenterProvider;
class ConfirmDialog;
class CoursePriceDialog;
class QDialog;
class QStackedLayout;
class SettingsRepository;
class SubjectsRepository;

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
    static constexpr qint64 autoOpenDelayMs = CoursePricesBloc::autoOpenDelayMs;

    // The services are the root's (AppScope) and outlive the screen.
    CoursePricesScreen(SettingsRepository &prices, SubjectsRepository &subjects, CenterProvider &center,
        std::optional<QString> preselectedSubject = std::nullopt, bool autoOpenAddDialog = false,
        QWidget *parent = nullptr);

    const CoursePricesState &state() const { return m_bloc.state(); }
    std::optional<QString> preselectedSubject() const { return m_preselectedSubject; }
    bool autoOpenAddDialog() const { return m_autoOpenAddDialog; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void onStateChanged();
    void render();
    // The dialogs follow the holder's saving, removing and simulating.
    void showBusy();
    QWidget *errorView(const QString &text);
    QWidget *emptyState();
    bool canChange() const;
    void placeAddButton();

    void showPriceDialog(std::optional<CoursePrice> editing, std::optional<QString> preselectedSubject);
    void showImpact(const PriceImpact &impact);
    void confirmDeletePrice(const CoursePrice &price);

    CenterProvider &m_center;
    std::optional<QString> m_preselectedSubject;
    bool m_autoOpenAddDialog;
    CoursePricesBloc m_bloc;
    // What the list was last drawn from: a change of a busy flag alone does not redraw it.
    bool m_drawnLoading = false;
    std::optional<QString> m_drawnError;
    QList<CoursePrice> m_drawnPrices;
    QSet<QString> m_expandedSubjects;
    // The price dialog while it is open; a load does not open a second one over it.
    QPointer<CoursePriceDialog> m_priceDialog;
    QPointer<ConfirmDialog> m_removalDialog;
    QPointer<QDialog> m_progress;
    QStackedLayout *m_body;
    AppButton *m_addButton;
};
