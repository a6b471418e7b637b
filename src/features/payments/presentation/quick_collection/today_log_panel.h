#pragma once

#include <QFrame>
#include <QList>

#include <functional>

#include "shared/models/models.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

// The desk's side panel: every payment received today with its time and amount, newest first,
// each with an undo button where the payment may be undone.
class TodayLogPanel final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TodayLogPanel)
public:
    static constexpr int panelWidth = 360;
    static constexpr int leastPanelWidth = 260;

    // The panel's width on a desk `deskWidth` wide: its full width where the desk has room, less
    // (down to the least width) where the main column would otherwise be squeezed.
    static int widthFor(int deskWidth);

    explicit TodayLogPanel(QWidget *parent = nullptr);

    // `canUndo` tells for each payment whether it gets an undo button.
    void setPayments(const QList<Payment> &payments, const std::function<bool(const Payment &)> &canUndo);

    // "08:23 م" (or "08:23 PM" in English) of the payment's local time.
    static QString timeText(const QDateTime &at);

signals:
    void undoRequested(const Payment &payment);

private:
    QWidget *entry(const Payment &payment, bool undoable);
    QWidget *emptyState();

    QLabel *m_count;
    QScrollArea *m_scroll;
};
