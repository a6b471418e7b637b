#pragma once

#include <QWidget>

#include "features/students/presentation/widgets/roster_columns.h"
#include "shared/models/models.h"

class ElidedLabel;
class InitialsSquare;
class QLabel;
class QVariantAnimation;
class TintedPill;
struct InvitationCodesOutcome;

// One row of the roster table: the student across the six columns, tinted while the pointer is
// over it, the phone copied by a click on its cell, and four actions: the invitation codes, view,
// edit and delete, which the table answers.
class StudentRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StudentRow)
public:
    explicit StudentRow(const Student &student, QWidget *parent = nullptr);

    const Student &student() const { return m_student; }
    // The roster rebuilds with new fields; the row keeps its hover state.
    void setStudent(const Student &student);
    bool isHovered() const { return m_isHovered; }
    // 0 at rest, 1 while hovered; the tint fades between them over 150 ms.
    qreal hoverAmount() const { return m_hoverAmount; }

    // Texts and colours after a change of language or theme.
    void render();
    // The fixed columns' widths the table gives its rows.
    void setColumnWidths(const RosterColumns::Widths &widths);
    // Whether the row offers to edit and to delete its student (only to a user who may).
    void setChangesOffered(bool edit, bool remove);
    // The student's codes read for this row, in their dialog, or what was said instead.
    void showInvitationCodes(const InvitationCodesOutcome &outcome);

    // The status's text in the table's language and its colour.
    static QString _getStatusText(StudentStatus status);
    static QColor _getStatusColor(StudentStatus status);

signals:
    void invitationCodesRequested();
    void viewRequested();
    void editRequested();
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildStudentCell();
    QWidget *buildPhoneCell();
    QWidget *buildActions();
    void setHovered(bool hovered);
    void copyPhone();

    Student m_student;
    bool m_isHovered = false;
    qreal m_hoverAmount = 0;
    QVariantAnimation *m_hoverFade;
    InitialsSquare *m_initials = nullptr;
    ElidedLabel *m_name = nullptr;
    ElidedLabel *m_email = nullptr;
    TintedPill *m_stage = nullptr;
    QLabel *m_phone = nullptr;
    QLabel *m_lastAttendance = nullptr;
    TintedPill *m_status = nullptr;
    QList<QWidget *> m_actionButtons;
};
