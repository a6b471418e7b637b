#pragma once

#include <QFrame>

#include "core/monitoring/log_entry.h"
#include "core/theme/tone_colors.h"

class QLabel;

// One log entry that opens in place: the type's emoji on a tint of the level's colour, the
// message (two lines at most, red for an error), its age and level; opened, its data, where the
// error came from and the stack trace. The opened part is built on the first click.
class SystemLogEntryRow final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SystemLogEntryRow)
public:
    explicit SystemLogEntryRow(LogEntry entry, QWidget *parent = nullptr);

    static Tone levelTone(LogLevel level);

    bool isExpanded() const;
    void setExpanded(bool expanded);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void buildDetails();
    void applyTheme();
    // Messages are mostly English: they start at the reading edge of the page all the same.
    void alignToStart();

    LogEntry m_entry;
    QWidget *m_header;
    QLabel *m_badge;
    QLabel *m_message;
    QLabel *m_meta;
    QWidget *m_details = nullptr;
};
