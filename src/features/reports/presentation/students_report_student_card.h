#pragma once

#include <QFrame>

#include "core/theme/tone_colors.h"
#include "shared/models/models.h"

class QLabel;

// One student of the report: a round avatar with the initials in the status colour, the name, the
// grade ("غير محدد" when there is none) and a badge with the status.
class StudentsReportStudentCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StudentsReportStudentCard)
public:
    explicit StudentsReportStudentCard(const Student &student, QWidget *parent = nullptr);

    // The first letters of the first and the last word of the trimmed name ("؟" for a blank one).
    static QString _getInitials(const QString &name);
    // Green for active, red for suspended, orange for overdue, grey for inactive.
    static Tone statusTone(StudentStatus status);

private:
    void applyTheme();

    Tone m_tone;
    QLabel *m_initials;
    QLabel *m_badge;
};
