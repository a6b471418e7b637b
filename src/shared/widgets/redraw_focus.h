#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

// Keeps the keyboard on the control that had it while `area` draws its controls anew. A control
// hidden or disabled for the redraw passes the focus on to whatever comes next, as far as the
// window's top bar; instead the area holds it meanwhile, and the control drawn in the old one's
// place (the one of the same object name, at the same place among those of that name) takes it
// back once it is shown and enabled. A focus the user moved elsewhere meanwhile stays there. Held
// by the area itself, which runs its queued work.
class RedrawFocus final
{
    Q_DISABLE_COPY_MOVE(RedrawFocus)
public:
    explicit RedrawFocus(QWidget &area);

    // Before the area hides, disables or replaces any of its controls.
    void beforeRedraw();
    // After the redraw. New controls show once the event loop runs, so the focus goes back then;
    // a control still disabled (while a change is stored) gets it at a later redraw.
    void afterRedraw();
    // The control named `standIn` takes the place of the one named `name` when the redraw has none
    // of that name (the button that collapses a panel, and the one that expands it again).
    void setStandIn(const QString &name, const QString &standIn);

private:
    bool isHeld(const QWidget *focused) const;
    void restore();
    void forget();
    QList<QWidget *> shownNamed(const QString &name) const;

    QWidget &m_area;
    QPointer<QWidget> m_control;
    QString m_name;
    qsizetype m_place = -1;
    QHash<QString, QString> m_standIns;
    // Reached with the keyboard: the ring that shows it is drawn again.
    bool m_hadRing = false;
};
