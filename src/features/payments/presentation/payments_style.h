#pragma once

#include <QList>
#include <QString>

#include "core/theme/app_icons.h"
#include "core/theme/tone_colors.h"
#include "shared/models/models.h"

class QAbstractButton;
class QLabel;
class QWidget;

// The looks the payments screen and its dialogs share, in the tones of the active theme so that
// every text stays readable in both themes.
namespace PaymentsStyle {

// The methods in the order they are offered: cash, Vodafone Cash, bank transfer, InstaPay.
QList<PaymentMethod> methods();
AppIcon methodIcon(PaymentMethod method);
// Paid green, partial orange, pending purple, overdue red.
Tone statusTone(PaymentStatus status);

// Fills `band` with the tone's deep gradient, on which white text reads (a header of the page or
// of a dialog); `radius` rounds its corners.
void paintBand(QWidget *band, Tone tone, int radius = 0);
// One of several side-by-side choices: the chosen one with a strong green border on a pale green
// fill, the others with a thin grey border.
void styleChoice(QAbstractButton *choice, AppIcon icon, bool chosen);
// A filter chip: filled with its tone and white text when selected, else outlined in grey.
void styleChip(QAbstractButton *chip, Tone tone, bool selected);
// The start of a cell in the current reading direction, whatever the direction of the text in it
// (a Latin name or a figure on an Arabic page still starts at the right).
Qt::Alignment cellAlignment();
// A small rounded label on the tone's tint.
QLabel *pill(const QString &text, Tone tone);

} // namespace PaymentsStyle
