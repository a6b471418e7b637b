#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "features/settings/bloc/course_prices_event.h"
#include "features/settings/bloc/course_prices_state.h"
#include "features/settings/domain/price_impact.h"
#include "platform/bloc.h"

class CenterProvider;
class SettingsRepository;

// The price list's state holder: reads the centre's prices and the subjects a price may be given
// for, saves and removes prices (each followed by a fresh read), and asks what a new monthly price
// would do to the pending invoices. Only managers change prices. Loads may overlap (a refresh
// after a save); only the newest one's answer is kept. Opened for one subject with
// `autoOpenAddDialog`, it asks for the add dialog of that subject half a second after every load.
class CoursePricesBloc final : public Bloc<CoursePricesEvent, CoursePricesState>
{
    Q_OBJECT
public:
    static constexpr qint64 autoOpenDelayMs = 500;
    using SubjectsLoader = std::function<QCoro::Task<QList<Subject>>()>;

    // `prices` and `center` must outlive the holder; `loadSubjects` reads the subjects.
    CoursePricesBloc(SettingsRepository &prices, CenterProvider &center, SubjectsLoader loadSubjects,
        std::optional<QString> preselectedSubject = std::nullopt, bool autoOpenAddDialog = false,
        QObject *parent = nullptr);

    bool canChange() const;

signals:
    // A message for the user: a price saved or removed, or what failed.
    void notice(CoursePricesNotice kind, const QString &message);
    // The price in the open dialog was saved: the dialog may close.
    void priceSaved();
    // The price was removed: the question may close.
    void priceDeleted();
    // The simulation's answer to the last question.
    void impactReady(const PriceImpact &impact);
    // The add dialog of `subject` is due.
    void addDialogWanted(const QString &subject);

private:
    QCoro::Task<> _onLoad(LoadCoursePrices event);
    QCoro::Task<> _onSave(SaveCoursePrice event);
    QCoro::Task<> _onDelete(DeleteCoursePrice event);
    QCoro::Task<> _onSimulate(SimulatePriceImpact event);
    // Sends a change of the list with `busy` set while it is on the way. A change that went through
    // is told by `done` and `doneText` and followed by a fresh load; a failure is told as one.
    QCoro::Task<> _change(bool CoursePricesState::*busy, std::function<QCoro::Task<>()> send,
        void (CoursePricesBloc::*done)(), CoursePricesNotice doneKind, QString doneText);
    // A load begins: the error it may clear goes.
    void _loading();
    // The end of a load: the prices and subjects read, or why they were not.
    void _loaded(QList<CoursePrice> prices, QList<Subject> subjects, std::optional<QString> failure);
    void _failed(const std::exception_ptr &error);

    SettingsRepository &m_prices;
    CenterProvider &m_center;
    SubjectsLoader m_loadSubjects;
    std::optional<QString> m_preselectedSubject;
    bool m_autoOpenAddDialog;
    // Only the newest load may store its answer.
    int m_loadGeneration = 0;
};
