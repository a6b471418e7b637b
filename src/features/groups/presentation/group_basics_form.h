#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

#include "features/groups/domain/subject_choice.h"
#include "shared/models/group_models.h"

class QComboBox;
class QLabel;
class QLineEdit;

// The first step of the group dialog: subject, grade, kind of group, billing, name, fee, place and
// capacity. It keeps the name in step with the subject and grade while it is a suggestion, and a
// private lesson at one student billed by the session.
class GroupBasicsForm final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GroupBasicsForm)
public:
    // `grades` are offered in order; `group` fills the fields when editing.
    GroupBasicsForm(QStringList grades, const std::optional<Group> &group, QWidget *parent = nullptr);

    // Replaces the offered subjects; the chosen one stays chosen when it is among them.
    void setSubjects(const QList<SubjectChoice> &subjects);
    void chooseSubject(const QString &id);
    std::optional<QString> subjectId() const { return m_subjectId; }
    std::optional<QString> gradeLevel() const { return m_gradeLevel; }
    QString groupType() const { return m_groupType; }
    QString paymentMethod() const { return m_paymentMethod; }
    QString name() const;
    QString feeText() const;
    QString locationText() const;
    QString capacityText() const;
    void setCapacityText(const QString &text);

    // Marks what is missing under its field; true when the step may be left.
    bool validate();
    // The name from the chosen subject and the grade's short code, unless a name of the user's own
    // is being edited.
    void suggestName();

private:
    QWidget *labelled(
        const QString &label, QWidget *field, QLabel **labelOut = nullptr, QLabel **errorOut = nullptr);
    void onSubjectChosen(int index);
    void onGradeChosen(int index);
    void onGroupTypeChosen(int index);
    void onPaymentMethodChosen(int index);
    void showFeeLabel();

    bool m_editing;
    QList<SubjectChoice> m_subjects;
    std::optional<QString> m_subjectId;
    std::optional<QString> m_gradeLevel;
    QString m_groupType;
    QString m_paymentMethod;
    QComboBox *m_subjectField;
    QComboBox *m_gradeField;
    QComboBox *m_groupTypeField;
    QComboBox *m_paymentField;
    QLineEdit *m_nameField;
    QLineEdit *m_feeField;
    QLineEdit *m_locationField;
    QLineEdit *m_capacityField;
    QLabel *m_feeLabel = nullptr;
    QWidget *m_capacityRow = nullptr;
    QLabel *m_subjectError = nullptr;
    QLabel *m_gradeError = nullptr;
    QLabel *m_nameError = nullptr;
};
