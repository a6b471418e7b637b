#pragma once

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <optional>

#include "features/attendance/bloc/fast_barcode_state.h"
#include "shared/models/group_models.h"
#include "shared/models/models.h"

class AttendanceRepository;
class ClockTimer;
class FastBarcodeBloc;
class GroupsRepository;
class PaymentRepository;
class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;
class StudentsRepository;

// The desk where a barcode reader checks students in. The reader types a card's code and Enter into
// an input that nobody sees and that takes the focus back whenever it loses it, so every code lands
// there. The staff choose the group whose session runs and the attendance date; the last outcome
// shows large and the day's check-ins (the last 20, newest first) below it.
class FastBarcodeAttendanceScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FastBarcodeAttendanceScreen)
public:
    static constexpr int maxRecentResults = 20;
    static constexpr int refocusDelayMs = 100;
    static inline const QString noGroupMessage = QStringLiteral("الرجاء اختيار المجموعة أولاً");

    // The repositories are the root's (AppScope) and outlive the screen.
    FastBarcodeAttendanceScreen(AttendanceRepository &attendance, GroupsRepository &groups,
        PaymentRepository &payments, StudentsRepository &students, QWidget *parent = nullptr);
    ~FastBarcodeAttendanceScreen() override;

    FastBarcodeBloc &bloc() const { return *m_bloc; }
    std::optional<QString> selectedGroupId() const { return m_selectedGroupId; }
    QDateTime attendanceDate() const { return m_attendanceDate; }
    const QList<FastBarcodeResult> &recentResults() const { return m_recent; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _onBarcodeSubmitted(const QString &text);
    void onState();
    void pickDate();
    void showGroupSelector();
    void renderDate();
    void renderOutcome();
    void renderRecent();

    FastBarcodeBloc *m_bloc;
    QLineEdit *m_input;
    ClockTimer *m_refocus;
    QStackedLayout *m_groupSlot;
    QComboBox *m_groupCombo;
    QPushButton *m_dateField;
    QVBoxLayout *m_outcome;
    QVBoxLayout *m_recentRows;
    std::optional<QString> m_selectedGroupId;
    // The outcome last drawn, and whether the loaded groups were put in the selector.
    quint64 m_shownOutcome = 0;
    bool m_groupsShown = false;
    QDateTime m_attendanceDate;
    QList<FastBarcodeResult> m_recent;
};
