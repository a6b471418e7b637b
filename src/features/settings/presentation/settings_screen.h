#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

#include "features/settings/bloc/backup_cubit.h"
#include "features/settings/bloc/settings_cubit.h"
#include "features/settings/bloc/settings_sections.h"

class AppButton;
class CenterInfoSection;
class CenterProvider;
class QFrame;
class QLabel;
class QVBoxLayout;
class SettingsBusyOverlay;
class SettingsProvider;
class SettingsSidebarItem;
class WindowWidthWatcher;

// The administration screen: a sidebar of sections in groups, the selected section in a card,
// a header with the save button of the centre's record while it has unsaved edits, and a busy
// layer over the screen while a save, a backup or a restore runs. The sections a manager alone may
// use are absent for everybody else. Sections built elsewhere come in through `sectionSlots`, by
// section id; a section without one shows an empty box named after it ("billingSectionSlot").
class SettingsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsScreen)
public:
    using SectionSlot = std::function<QWidget *(SettingsCubit &)>;
    using SectionSlots = QHash<QString, SectionSlot>;

    // Both providers outlive the screen (the root's).
    SettingsScreen(CenterProvider &center, SettingsProvider &settings, SectionSlots sectionSlots = {},
        QWidget *parent = nullptr);

    const SettingsCubit &cubit() const { return m_cubit; }

private:
    void buildFrame();
    // The parts that depend on the language, the theme and the user's role.
    void rebuild();
    void render();
    QWidget *_buildSectionContent();
    SettingsSidebarItem *_buildSidebarItem(
        bool dark, bool selected, int index, const SettingsSection &section);
    void openCoursePrices();
    void showNotice(const QString &message, SettingsNoticeKind kind, qint64 durationMs);

    CenterProvider &m_center;
    SettingsCubit m_cubit;
    BackupCubit m_backup;
    SettingsProvider &m_settings;
    SectionSlots m_slots;
    QList<SettingsSection> m_sections;
    QList<SettingsSidebarItem *> m_items;
    QLabel *m_title = nullptr;
    AppButton *m_saveButton = nullptr;
    QFrame *m_sidebar = nullptr;
    QVBoxLayout *m_sidebarList = nullptr;
    QFrame *m_contentCard = nullptr;
    QWidget *m_content = nullptr;
    CenterInfoSection *m_centerInfo = nullptr;
    SettingsBusyOverlay *m_overlay = nullptr;
    WindowWidthWatcher *m_width = nullptr;
    bool m_builtForManager = false;
    int m_builtSelection = -1;
};
