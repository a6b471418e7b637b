#pragma once

#include <QColor>
#include <QWidget>

class AppButton;
class CircularSpinner;
class QLabel;
class QPushButton;

// What the home screen shows while there is no centre to show: that the workspace is still
// loading, that the connection is missing, or that no workspace was found, with a retry and a way
// to sign in again. The icon's badge turns orange whenever the machine is offline.
class DashboardPlaceholder final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DashboardPlaceholder)
public:
    explicit DashboardPlaceholder(QWidget *parent = nullptr);

    // Loading wins over offline.
    void setState(bool isLoading, bool isOffline);
    QColor badgeTint() const { return m_tint; }

signals:
    void retryRequested();
    void signOutRequested();

private:
    QLabel *m_badge;
    QLabel *m_title;
    QLabel *m_text;
    CircularSpinner *m_spinner;
    AppButton *m_retry;
    QPushButton *m_signOut;
    QColor m_tint;
};
