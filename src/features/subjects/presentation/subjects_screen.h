#pragma once

#include <QPointer>
#include <QWidget>

class CenterProvider;
class SettingsRepository;
class SubjectsBloc;
class SubjectsRepository;
class SubjectsView;

// The route's screen: without a centre in the centre context only a notice that the account's
// data was not found; once a centre is known, the subjects page over a state holder made for that
// centre (made once: a later change of centre does not replace it), which starts loading at once.
class SubjectsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SubjectsScreen)
public:
    // The services are the root's (AppScope) and outlive the screen.
    SubjectsScreen(SubjectsRepository &repository, SettingsRepository &prices, CenterProvider &center,
        QWidget *parent = nullptr);

    // None until a centre was known.
    SubjectsBloc *bloc() const { return m_bloc; }

private:
    // Made once a centre is known; the page's reads take it from the centre scope.
    QWidget *makePage();

    SubjectsRepository &m_repository;
    SettingsRepository &m_prices;
    CenterProvider &m_center;
    SubjectsBloc *m_bloc = nullptr;
    QPointer<SubjectsView> m_view;
};
