#pragma once

#include <QFrame>

#include "features/groups/domain/smart_enrollment_models.h"

class QCheckBox;
class QLabel;
class QVariantAnimation;

// One candidate of the smart enrolment: a checkbox (or, for a candidate with a clash on the
// group's weekday, an orange warning badge and no reaction to clicks), the initials in the
// candidate's colour, the name and phone, and the number of groups it attends. The frame shows the
// state: accent and a shadow when chosen, orange for a clash, grey otherwise, blended over 200 ms.
class SmartStudentCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SmartStudentCard)
public:
    static constexpr int frameMs = 200;

    explicit SmartStudentCard(SmartStudentOption student, bool selected, QWidget *parent = nullptr);

    const SmartStudentOption &student() const { return m_student; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // 0 for the resting frame up to 1 for the chosen one; moves while the frame changes.
    qreal selectionProgress() const { return m_progress; }

signals:
    void toggleRequested(const QString &studentId);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildLeading();
    void applyColors();
    void alignTexts();

    SmartStudentOption m_student;
    bool m_selected;
    qreal m_progress;
    QCheckBox *m_check = nullptr;
    QLabel *m_conflictBadge = nullptr;
    QLabel *m_avatar;
    QLabel *m_name;
    QLabel *m_phone;
    QLabel *m_groupsIcon = nullptr;
    QLabel *m_groupsCount = nullptr;
    QVariantAnimation *m_frameAnimation;
};
