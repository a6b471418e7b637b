#pragma once

#include <QAbstractButton>

#include "core/theme/app_icons.h"
#include "core/theme/tone_colors.h"

class QGraphicsOpacityEffect;
class QLabel;
class QVariantAnimation;

// One of the desk's two one-tap cards: its amount in large type, a title, a subtitle and a footer.
// Usable only with a price and a student picked; while a payment is being recorded it keeps its
// colours but takes no taps. The change of look fades over 200 ms.
class QuickActionCard final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuickActionCard)
public:
    enum class Mode {
        disabled,
        saving,
        enabled,
    };
    static constexpr int fadeMs = 200;
    static constexpr qreal disabledOpacity = 0.45;
    static constexpr qreal savingOpacity = 0.6;

    QuickActionCard(AppIcon icon, Tone tone, const QString &title, QWidget *parent = nullptr);

    void setSubtitle(const QString &subtitle);
    void setAmountText(const QString &amount);
    // An information mark before the amount with `reason` as its tooltip; an empty reason hides it.
    void setProRateReason(const QString &reason);
    void setMode(Mode mode);

    Mode mode() const { return m_mode; }
    // The opacity drawn now (it moves towards the mode's over fadeMs).
    qreal opacity() const;
    QString amountText() const;
    // The tooltip of the information mark, empty while it is hidden.
    QString proRateReason() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    AppIcon m_iconKind;
    Tone m_tone;
    Mode m_mode = Mode::disabled;
    QLabel *m_icon;
    QLabel *m_amount;
    QLabel *m_proRate;
    QLabel *m_title;
    QLabel *m_subtitle;
    QLabel *m_footer;
    QLabel *m_arrow;
    QGraphicsOpacityEffect *m_fade;
    QVariantAnimation *m_fadeAnimation;
};
