#pragma once

#include <QString>

#include <memory>

// An account coming to this machine (a sign-in, a sign-up) opens its session before its centre is
// known and saved: the run the session's event starts would pull nothing, or another centre's rows
// before they are wiped. Made as the account begins to come, it holds the sync engine's pulls;
// pullOnce, once the centre is saved (and another centre's rows wiped), pulls the centre once. A
// hold that is dropped without pullOnce (a refused or pending account) pulls nothing.
class FirstCentrePull final
{
public:
    FirstCentrePull();

    // Ends the hold and, once the run the session's event started has ended, pulls the centre by
    // one more run, unless that run already pulled it after the hold ended.
    void pullOnce(const QString &centerId);

private:
    std::shared_ptr<void> m_heldPulls;
};
