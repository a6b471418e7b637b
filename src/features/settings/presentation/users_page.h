#pragma once

#include <QList>
#include <QWidget>

#include "features/settings/bloc/users_cubit.h"

class EmptyState;
class LoadingIndicator;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

// The centre's staff accounts, newest first, under a banner that says a teacher can work without
// assistants; the plus opens the form for a new account, whose phone and initial password are then
// shown once. For the centre's managers (the router keeps everyone else out).
class UsersPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UsersPage)
public:
    explicit UsersPage(SettingsRepository &repository, QWidget *parent = nullptr);

    const UsersState &state() const { return m_cubit.state(); }

private:
    void buildUi();
    QWidget *buildSoloTeacherBanner();
    QWidget *buildErrorView();
    void render(const UsersState &state);
    void openAddUserDialog();
    void showAccessCard(const CreatedStaffAccount &account);

    UsersCubit m_cubit;
    QStackedWidget *m_stack = nullptr;
    LoadingIndicator *m_loading = nullptr;
    QWidget *m_errorView = nullptr;
    QLabel *m_errorText = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_empty = nullptr;
    QVBoxLayout *m_cards = nullptr;
    QList<CenterUser> m_shown;
    bool m_cardsBuilt = false;
};
