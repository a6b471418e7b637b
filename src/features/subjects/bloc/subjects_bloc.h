#pragma once

#include <QString>

#include <optional>

#include "features/subjects/bloc/subjects_event.h"
#include "features/subjects/bloc/subjects_state.h"
#include "platform/bloc.h"

class SettingsRepository;
class SubjectsRepository;

// The subjects screen's state holder: loads the centre's subjects with its course prices and hands
// the screen's changes to the repository, reloading after each one that succeeds. Its events run
// one at a time in arrival order, so a change never overlaps a load or another change.
class SubjectsBloc final : public Bloc<SubjectsEvent, SubjectsState>
{
public:
    // `repository` and `prices` must outlive the holder (the root scope's ones do). The course
    // prices are read through `prices`, so that they are still shown offline from its cache; both
    // read the centre chosen on this machine.
    SubjectsBloc(SubjectsRepository &repository, SettingsRepository &prices, QObject *parent = nullptr);

private:
    QCoro::Task<> _onLoadSubjects(LoadSubjects event);
    QCoro::Task<> _onAddSubject(AddSubject event);
    QCoro::Task<> _onUpdateSubject(UpdateSubject event);
    QCoro::Task<> _onDeleteSubject(DeleteSubject event);
    // After a change: a reload when it succeeded, else the failure with its text.
    void _settleChange(std::optional<QString> failure);

    SubjectsRepository &m_repository;
    SettingsRepository &m_prices;
};
