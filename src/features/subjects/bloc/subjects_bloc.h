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
    // `repository` must outlive the holder (the root scope's one does). With `cachedPrices` the
    // course prices are read through it, so that they are still shown offline from its cache;
    // without, straight from the backend on every load (none offline).
    SubjectsBloc(QString centerId, SubjectsRepository &repository, SettingsRepository *cachedPrices = nullptr,
        QObject *parent = nullptr);

private:
    QCoro::Task<> _onLoadSubjects(LoadSubjects event);
    QCoro::Task<> _onAddSubject(AddSubject event);
    QCoro::Task<> _onUpdateSubject(UpdateSubject event);
    QCoro::Task<> _onDeleteSubject(DeleteSubject event);
    // After a change: a reload when it succeeded, else the failure with its text.
    void _settleChange(std::optional<QString> failure);

    QString m_centerId;
    SubjectsRepository &m_repository;
    SettingsRepository *m_cachedPrices;
};
