#pragma once

#include <QColor>
#include <QFrame>

struct ReportData;
class FlowLayout;
class QLabel;

// The generated report at a glance: a card bordered in its kind's colour with the title, the time
// it was made ("9:05") and its summary: figures as chips for the general, attendance and payments
// reports, the total and "لا توجد بيانات" for the lists.
class ReportPreview final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportPreview)
public:
    explicit ReportPreview(QWidget *parent = nullptr);

    void showReport(const ReportData &report, const QColor &accent, bool isDark);

    // "9:05": hours of the 24-hour clock without a leading zero.
    static QString timeText(const QDateTime &generatedAt);

private:
    QLabel *m_title;
    QLabel *m_time;
    QLabel *m_noChips;
    FlowLayout *m_chips;
};
