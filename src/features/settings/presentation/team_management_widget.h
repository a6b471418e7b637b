#pragma once

#include <QWidget>

#include "features/settings/bloc/team_management_cubit.h"
#include "shared/widgets/redraw_focus.h"

class CenterProvider;
class QVBoxLayout;

// The team section of the settings: the centre's staff with their roles and areas, the role
// selector and deactivation of each, and "إضافة عضو" that makes a staff account and shows its
// access card. Loads when it is made; the settings make a new one each time the section is shown.
class TeamManagementWidget final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TeamManagementWidget)
public:
    // The repository and the context outlive the section (the root's).
    TeamManagementWidget(TeamRepository &team, CenterProvider &center, bool dark, QWidget *parent = nullptr);

    const TeamManagementCubit &cubit() const { return m_cubit; }

private:
    void render();
    void drawList();
    QWidget *_buildEmptyState();
    void _deleteMember(const TeamMember &member);
    void _showAddMemberDialog();
    void _showAccessCard(const StaffAccess &access);
    void showNotice(const QString &message, TeamNoticeKind kind);

    TeamManagementCubit m_cubit;
    bool m_dark;
    QVBoxLayout *m_list;
    // A role change or deactivation draws the list anew: the keyboard stays on the member's control.
    RedrawFocus m_focus;
};
