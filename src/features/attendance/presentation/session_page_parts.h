#pragma once

#include <QColor>
#include <QString>

#include <functional>

#include "core/theme/tone_colors.h"

class QFrame;
class QHBoxLayout;
class QLabel;
class QWidget;

// Pieces the QR session pages share.
namespace SessionPageParts {

// The page's bar: a back control that pops the page, the centred title, and `actions` to fill.
QFrame *topBar(QWidget *page, const QString &title, QHBoxLayout **actions);
// A card with a big number over its caption, the number in `tone`; `value` is the number's label.
QFrame *figureCard(const QString &caption, Tone tone, const QString &valueName, QLabel **value);
// Paints the text in the tone's strong colour and records it as the label's "tone" property.
void setTextTone(QLabel *label, Tone tone);
// A white rounded card that holds the code, white in both themes as a scanner expects.
QFrame *whiteCard();
// The face of clocks and countdowns.
void useMonospace(QLabel *label, int pointSize);
// Asks, over the page, whether to end the session and mark the absent; `confirmed` runs on yes.
void askToEnd(QWidget *page, const std::function<void()> &confirmed);

} // namespace SessionPageParts
