#pragma once

#include <QString>

#include "features/reports/bloc/system_log_state.h"
#include "platform/bloc.h"

// The system log screen's state holder. Its copy of the log is a snapshot: entries logged later
// show only after refresh() or clearLogs(). The type filter survives both.
class SystemLogCubit final : public Cubit<SystemLogState>
{
    Q_OBJECT
public:
    static inline const QString copiedMessage = QStringLiteral("تم نسخ السجلات");

    // Takes the first copy of the log at once.
    explicit SystemLogCubit(QObject *parent = nullptr);

    // Takes a new copy of the log, newest first.
    void refresh();
    // Empties the log (which then records that it was cleared) and takes a new copy.
    void clearLogs();
    // Puts the whole log's text export on the clipboard, oldest first, whatever the filter.
    void copyAll();
    // The "All Types" chip, selected or not: removes the filter.
    void showAllTypes();
    // A type's chip: selects that type, or removes the filter when it was the one selected.
    void toggleType(LogType type);

signals:
    // The export is on the clipboard; the message is for the user.
    void copied(const QString &message);
};
