#pragma once

#include <QList>
#include <QWidget>

#include "core/sync/sync_notice.h"

class QLabel;
class QPushButton;
class SyncService;

// An orange bar above the signed-in screens that lists, in the user's language, what a
// synchronisation could not apply of the changes made on this machine and why. It stays until the
// user dismisses it; hidden while there is nothing to tell.
class SyncNoticesBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SyncNoticesBar)
public:
    explicit SyncNoticesBar(SyncService &sync, QWidget *parent = nullptr);
    ~SyncNoticesBar() override;

    // The lines shown, one per notice.
    QString text() const;

private:
    void takeNotices();
    void render();

    SyncService &m_sync;
    QList<SyncNotice> m_notices;
    QLabel *m_text = nullptr;
    QPushButton *m_dismiss = nullptr;
};
