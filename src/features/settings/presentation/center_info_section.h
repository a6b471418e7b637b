#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include "core/theme/app_icons.h"
#include "features/settings/bloc/settings_state.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class SettingsCubit;

// The centre's own record (name, address, phone, e-mail, licence number), saved by the screen's
// header button, and the card of school stages, each switch saved on its own at once.
class CenterInfoSection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CenterInfoSection)
public:
    CenterInfoSection(SettingsCubit &cubit, bool dark, QWidget *parent = nullptr);

    void render(const SettingsState &state);

private:
    // One stage's row: its switch follows the centre's saved flag, never the click alone.
    struct StageRow
    {
        QCheckBox *toggle;
        QLabel *title;
        QLabel *grades;
        QColor color;
    };

    QLineEdit *field(CenterInfoField which, const QString &name);
    QWidget *_buildTextField(const QString &label, QLineEdit *field, AppIcon icon);
    QWidget *_buildEnabledStagesCard(bool dark);
    QWidget *_buildStageToggleRow(const QColor &color, const QString &grades, const QString &emoji, bool dark,
        const QString &title, const QString &name);
    void _onStageToggled(int stage, bool on);

    SettingsCubit &m_cubit;
    QList<StageRow> m_stages;
    QLineEdit *m_name;
    QLineEdit *m_address;
    QLineEdit *m_phone;
    QLineEdit *m_email;
    QLineEdit *m_license;
    SettingsState m_state;
};
