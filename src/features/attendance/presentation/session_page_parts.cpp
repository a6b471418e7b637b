/*
 * Builds the widgets and the dialog used by the session pages, as free functions that keep no
 * state. Labels that a page must update later are returned through pointer arguments, and
 * ownership passes to the page through its layouts or as the dialog's parent.
 */
#include "features/attendance/presentation/session_page_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/fonts/app_fonts.h"
#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/page_top_bar.h"

namespace SessionPageParts {

QFrame *topBar(QWidget *page, const QString &title, QHBoxLayout **actions)
{
    return PageTopBar::make(page, title, QStringLiteral("session"), actions);
}

// The value pointer must not be null: the new label is written through it before the card is
// returned. The card owns the label, so the caller's pointer lasts as long as the card does. It
// reads 0 until the page sets a figure.
QFrame *figureCard(const QString &caption, Tone tone, const QString &valueName, QLabel **value)
{
    auto *card = new QFrame;
    StyleRole::set(card, StyleRole::card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(2);
    *value = new QLabel(QStringLiteral("0"));
    (*value)->setObjectName(valueName);
    (*value)->setAlignment(Qt::AlignCenter);
    QFont big = AppTypography::headlineSmallStyle().font();
    big.setBold(true);
    (*value)->setFont(big);
    setTextTone(*value, tone);
    column->addWidget(*value);
    auto *captionLabel = new QLabel(caption);
    captionLabel->setAlignment(Qt::AlignCenter);
    StyleRole::set(captionLabel, StyleRole::mutedText);
    column->addWidget(captionLabel);
    return card;
}

void setTextTone(QLabel *label, Tone tone)
{
    // The property holds the tone as a plain int. The style sheet set next replaces any the label
    // had, so other styling for it belongs in its font or its parent's sheet.
    label->setProperty("tone", QVariant::fromValue(int(tone)));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(ToneColors::of(tone).strong.name()));
}

QFrame *whiteCard()
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("qrCard"));
    // The selector on the object name keeps the background and border on the card itself; bare
    // declarations would reach its child widgets as well.
    card->setStyleSheet(
        QStringLiteral("#qrCard { background: #FFFFFF; border-radius: 16px; border: 1px solid #E0E0E0; }"
                       "#qrCard QLabel { color: #1B5E20; }"));
    return card;
}

void useMonospace(QLabel *label, int pointSize)
{
    QFont mono(AppFonts::robotoMono);
    mono.setPointSize(pointSize);
    mono.setBold(true);
    label->setFont(mono);
}

void askToEnd(QWidget *page, const std::function<void()> &confirmed)
{
    auto *dialog = new ConfirmDialog(QStringLiteral("إنهاء الحضور"),
        QStringLiteral("هل تريد إنهاء جلسة الحضور وتسجيل الغائبين؟"), QStringLiteral("إلغاء"),
        QStringLiteral("إنهاء وتسجيل الغائبين"),
        { QStringLiteral("endSessionDialog"), QStringLiteral("endSessionQuestion"),
            QStringLiteral("endSessionCancel"), QStringLiteral("endSessionConfirm") },
        true, page);
    // Frees the dialog once it is answered; otherwise each question would stay a child of the page
    // until the page goes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    // With the page as context, the callback is dropped if the page is destroyed first. The
    // connection keeps its own copy, needed because open returns at once, before the user has
    // answered.
    QObject::connect(dialog, &ConfirmDialog::confirmed, page, confirmed);
    dialog->open();
}

} // namespace SessionPageParts
