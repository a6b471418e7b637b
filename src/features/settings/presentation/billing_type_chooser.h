#pragma once

#include <QHash>
#include <QList>
#include <QRectF>
#include <QVariantAnimation>
#include <QWidget>

class BillingTypeChip;

// The billing type chips, wrapped over as many lines as the width needs, on their plain surfaces,
// and the one highlight (a light accent tint in an accent border) that marks the selected type.
// When another type is selected the highlight moves from where it shows to the new chip over
// `highlightMs`, while the old chip's texts turn plain and the new one's take the accent.
class BillingTypeChooser final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BillingTypeChooser)
public:
    static constexpr int highlightMs = 200;

    explicit BillingTypeChooser(bool dark, QWidget *parent = nullptr);

    void addChip(BillingTypeChip *chip);
    const QList<BillingTypeChip *> &chips() const { return m_chips; }
    // Marks `chip` as the selected one; the highlight goes there over the movement.
    void select(BillingTypeChip *chip);
    // Runs while the highlight moves.
    QVariantAnimation &movement() { return m_movement; }
    // Where the highlight is drawn now, in this widget's coordinates; empty when none is selected.
    QRectF highlightRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showProgress(qreal progress);

    bool m_isDark;
    QList<BillingTypeChip *> m_chips;
    BillingTypeChip *m_selected = nullptr;
    // Where the movement started, and how much of the highlight each chip's texts showed then.
    QRectF m_from;
    QHash<const BillingTypeChip *, qreal> m_textFrom;
    qreal m_progress = 1;
    QVariantAnimation m_movement;
};
