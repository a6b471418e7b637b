#pragma once

#include <QColor>

#include "features/updater/bloc/update_state.h"

class AppStrings;
class QLabel;
class QProgressBar;
class QString;
class QWidget;

// Pieces the updater's dialog and the settings' update section share.
namespace UpdateViewParts {

// Red for mandatory releases and errors, blue for optional ones and the download, green for a
// finished download and the installation, sky blue for a download under way.
inline const QColor red { 0xFFEF4444 };
inline const QColor blue { 0xFF3B82F6 };
inline const QColor green { 0xFF22C55E };
inline const QColor sky { 0xFF0284C7 };

// What the user reads of a failure, in the language shown: the step that failed, ": " and why, in
// the program's own words. The technical detail ("Exception: ...", a TLS error) is for the log only.
QString failureText(const UpdateFailure &failure, const AppStrings &strings);
// The red box of a failed check, download or installation: an error icon and the message.
QWidget *failureBox(const QString &message);
// A red box named `name` with an error icon and `message` in a label named `textName`.
QWidget *warningBox(const QString &name, const QString &textName, const QString &message);
// A download's share as shown: progress × 100 rounded and "%", or "..." while the size is unknown.
QString percentText(double progress);
// Shows `progress` on the bar, or lets it run without a value while the size is unknown.
void setBarProgress(QProgressBar *bar, double progress);
// `text` kept in left-to-right order inside a right-to-left line ("v1.0.13+2", "5.0 MB").
QString leftToRight(const QString &text);
// A wrapping label of `pixelSize` in `weight`; an invalid colour keeps the theme's text colour.
QLabel *textLabel(const QString &text, int pixelSize, int weight = 400, const QColor &color = {});

} // namespace UpdateViewParts
