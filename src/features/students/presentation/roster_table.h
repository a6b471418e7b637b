#pragma once

#include <QFrame>
#include <QHash>
#include <QList>
#include <QPointer>

#include "features/students/presentation/widgets/roster_columns.h"
#include "shared/models/models.h"

class EmptyState;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class StudentRow;

// The roster's table card: a heading row and one row per shown student, their columns narrowing
// with the card and the strip scrolling sideways only below the table's minimum width, or the
// empty state with its add action. Rows are kept by student id, so a row stays (hover and all)
// while its student stays listed.
class RosterTable final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RosterTable)
public:
    explicit RosterTable(QWidget *parent = nullptr);

    void setStudents(const QList<Student> &students);
    // Whether the empty roster offers to add a student (only to a user who may).
    void setAddOffered(bool offered);
    // Whether the rows offer to edit and to delete their students (only to a user who may).
    void setChangesOffered(bool edit, bool remove);
    // Texts and colours after a change of language or theme.
    void render();

    QScrollArea *strip() const { return m_strip; }
    StudentRow *rowOf(const QString &studentId) const { return m_rows.value(studentId); }

signals:
    void invitationCodesRequested(const Student &student);
    void viewRequested(const Student &student);
    void editRequested(const Student &student);
    void deleteRequested(const Student &student);
    void addRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildHeading();
    StudentRow *makeRow(const Student &student);
    void fitStripHeight();
    void fitColumns();

    QStackedLayout *m_pages;
    QScrollArea *m_strip;
    QWidget *m_stripContent;
    QVBoxLayout *m_rowsLayout;
    QList<QLabel *> m_headings;
    QHBoxLayout *m_headingLayout = nullptr;
    RosterColumns::Widths m_widths;
    QPointer<EmptyState> m_empty;
    QWidget *m_emptyPage;
    bool m_emptyIsArabic = true;
    bool m_addOffered = true;
    bool m_editOffered = true;
    bool m_deleteOffered = true;
    QHash<QString, StudentRow *> m_rows;
    QList<StudentRow *> m_order;
};
