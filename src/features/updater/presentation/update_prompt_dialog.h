#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include "features/updater/domain/entities/app_version_info.h"

class AppStrings;
class QLabel;
class QProgressBar;
class QToolButton;
class QVBoxLayout;
class UpdateCubit;

// A release's details with the download and the installation, following the updater's state in
// place: a download started here shows its progress here. While it shows, the window beneath takes
// no input, yet closing the program's window ends the program, and the update waits for the next
// start. A mandatory release's dialog cannot be dismissed (no close button, Escape and clicks
// elsewhere do nothing) until the program restarts; closing it from the window system ends the
// program too.
class UpdatePromptDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdatePromptDialog)
public:
    static constexpr int designWidth = 550;

    // Opens the dialog for `release` over the window of `context`; it deletes itself when closed.
    static UpdatePromptDialog *show(QWidget *context, UpdateCubit &cubit, const AppVersionInfo &release);

    UpdatePromptDialog(UpdateCubit &cubit, AppVersionInfo release, QWidget *parent = nullptr);

    const AppVersionInfo &release() const { return m_release; }

    // The size in MB with one decimal ("5.0 MB").
    static QString sizeText(qint64 bytes);
    // The change log in the language shown, else the English one, else the default text.
    static QString changelogText(const AppVersionInfo &release, const AppStrings &strings);

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildHeader(const AppStrings &strings);
    void render();
    void fitToContent();
    QWidget *buildOffer(const AppStrings &strings, bool failed, const QString &failure);
    QWidget *buildProgress(const AppStrings &strings, double progress);
    QWidget *buildReady(const AppStrings &strings, const QString &filePath);
    QWidget *buildApplying(const AppStrings &strings);

    UpdateCubit &m_cubit;
    AppVersionInfo m_release;
    QToolButton *m_close = nullptr;
    QVBoxLayout *m_bodyHolder = nullptr;
    QPointer<QWidget> m_body;
    QPointer<QProgressBar> m_progressBar;
    QPointer<QLabel> m_progressText;
};
