#pragma once

#include <QFrame>

class AppButton;
class QLabel;

// What the students report shows in place of its list when a load failed: "حدث خطأ", the failure
// in red and a retry button.
class StudentsReportErrorCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StudentsReportErrorCard)
public:
    explicit StudentsReportErrorCard(QWidget *parent = nullptr);

    // An empty text shows "خطأ غير معروف".
    void setErrorText(const QString &text);

signals:
    void retryClicked();

private:
    void applyTheme();

    QLabel *m_icon;
    QLabel *m_text;
    AppButton *m_retry;
};
