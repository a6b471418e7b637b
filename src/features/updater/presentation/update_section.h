#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "features/updater/bloc/update_state.h"

class QLabel;
class QProgressBar;
class QVBoxLayout;
class UpdateCubit;
class UpdatePromptDialog;

// The settings' update section: the running version, the updater's failure, the check button, the
// install button once a download is ready and the download's progress. Each new release found while
// the section is shown opens its dialog.
class UpdateSection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateSection)
public:
    UpdateSection(UpdateCubit &cubit, bool dark, QWidget *parent = nullptr);

private:
    void render();
    void onStateChanged();
    QWidget *_buildUpdateSection();
    QWidget *buildVersionCard(bool offered);
    QWidget *buildCheckButton(bool checking);

    UpdateCubit &m_cubit;
    bool m_dark;
    QVBoxLayout *m_column;
    QPointer<QWidget> m_content;
    QPointer<QProgressBar> m_progressBar;
    QPointer<QLabel> m_progressText;
    QPointer<UpdatePromptDialog> m_dialog;
};
