#pragma once

#include <QColor>
#include <QDate>
#include <QFrame>
#include <QString>

#include <memory>

#include "core/theme/app_icons.h"

class AppStrings;
class CenterProvider;
class DashboardChip;
class NetworkMonitor;
class QLabel;
class QPushButton;
class SyncService;
class WindowWidthWatcher;

// The dashboard's greeting band: today's date, whether this device is online and its changes are
// on the server, the centre's name and billing system, and on windows 600 wide or more a shortcut
// to add a student, for a role that may. It follows the centre context, the connectivity monitor
// and, when one is registered, the sync engine as they change.
class DashboardWelcomeHeaderWidget final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DashboardWelcomeHeaderWidget)
public:
    // What the sync chip shows; its colour alone tells the state.
    struct SyncChipLook
    {
        AppIcon icon;
        QString text;
        QColor color;
    };

    DashboardWelcomeHeaderWidget(CenterProvider &center, NetworkMonitor &network, QWidget *parent = nullptr);
    ~DashboardWelcomeHeaderWidget() override;

    // "الخميس، 15 يناير" / "Thursday، 15 January": the weekday in the table's language, the day
    // of the month and the month's name.
    static QString dateText(QDate date, const AppStrings &strings);
    // Offline first, then syncing, then the pending count.
    static SyncChipLook _buildSyncChip(bool online, const SyncService &sync);
    // Without a sync engine: offline or fully synced.
    static SyncChipLook _buildSimpleSyncChip(bool online);

private:
    void render();
    void renderSyncChip();
    void showAddStudent();

    CenterProvider &m_center;
    NetworkMonitor &m_network;
    std::shared_ptr<SyncService> m_sync;
    WindowWidthWatcher *m_width;
    DashboardChip *m_dateChip;
    DashboardChip *m_syncChip;
    DashboardChip *m_billingChip;
    QLabel *m_greeting;
    QLabel *m_tagline;
    QPushButton *m_addStudent;
};
