#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "shared/models/models.h"

class CenterProvider;
class QLabel;
class QVariantAnimation;
class CircularSpinner;
class ElidedLabel;
class StatusChip;
struct StudentBillingStatus;

// What the row knows of its student's billing in the session's group: the clear state ("ok", 0, 0)
// unless it was handed a status.
struct AttendanceStudentRowState
{
    QString paymentStatus = QStringLiteral("ok");
    qint64 sessionsRemaining = 0;
    qint64 sessionsDebt = 0;
    bool isLoading = false;

    // The row's view of `billing`, none standing for a read under way.
    static AttendanceStudentRowState of(const std::optional<StudentBillingStatus> &billing);
    bool operator==(const AttendanceStudentRowState &) const = default;
};

// The row of one waiting student on the marking step: avatar, name, the billing label and four
// status chips. A mark comes from a chip, a click on the row (present) or a drag along it (toward
// the reading direction's end present, back absent). Before a present or late mark is passed on,
// the student's billing in the group decides: a blocked debtor is refused with a full-window
// dialog, a warned one is marked after an orange notice.
class AttendanceStudentRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AttendanceStudentRow)
public:
    using StatusCallback = std::function<void(AttendanceStatus)>;

    // The centre context is the root's and outlives the row. `billing` is the student's billing in
    // the session's group, none while it is being read.
    AttendanceStudentRow(Student student, std::optional<AttendanceStatus> currentStatus,
        std::optional<StudentBillingStatus> billing, CenterProvider &center, StatusCallback onStatusChanged,
        QWidget *parent = nullptr);

    void setStudent(Student student);
    void setCurrentStatus(std::optional<AttendanceStatus> status);
    // None while the billing is being read: a spinner in place of the label.
    void setBilling(const std::optional<StudentBillingStatus> &billing);

    const Student &student() const { return m_student; }
    const AttendanceStudentRowState &state() const { return m_state; }

    // The check before a mark is passed on.
    void _handleStatusChange(AttendanceStatus status);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildUi();
    void render();
    void _showWarningSnackBar();
    void _showBlockedDialog();
    bool isPerSessionBlocked() const;
    // The status a drag of `dx` pixels stands for.
    AttendanceStatus swipeStatus(int dx) const;
    void setOffset(int offset);
    void slideBack();

    Student m_student;
    std::optional<AttendanceStatus> m_currentStatus;
    CenterProvider &m_center;
    StatusCallback m_onStatusChanged;
    AttendanceStudentRowState m_state;

    QWidget *m_content = nullptr;
    QLabel *m_avatar = nullptr;
    ElidedLabel *m_name = nullptr;
    QWidget *m_billing = nullptr;
    QLabel *m_billingIcon = nullptr;
    QLabel *m_billingText = nullptr;
    CircularSpinner *m_spinner = nullptr;
    StatusChip *m_present = nullptr;
    StatusChip *m_absent = nullptr;
    StatusChip *m_late = nullptr;
    StatusChip *m_excused = nullptr;

    std::optional<QPoint> m_pressedAt;
    bool m_dragging = false;
    int m_offset = 0;
    QVariantAnimation *m_slide;
};
