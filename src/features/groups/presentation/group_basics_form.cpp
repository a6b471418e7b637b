/*
 * Holds the inputs for a group's basic data and keeps the values that depend on each other in
 * agreement. Subject, grade, group type and payment method are mirrored in members that the combo
 * box handlers update, while name, fee, place and capacity are read straight from their fields.
 * Choosing a subject or grade rewrites the suggested name, and choosing a private lesson sets the
 * capacity and payment method. Subjects arrive later through setSubjects, so a chosen id may exist
 * before the list that names it, and the owner calls validate before moving on.
 */
#include "features/groups/presentation/group_basics_form.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/constants/educational_consts.h"
#include "core/theme/style_role.h"
#include "core/utils/wire_formats.h"

namespace {

// These values are the item data of the combo boxes and what groupType() and paymentMethod()
// return. The group dialog compares the type with the same "private" text, so a change here has to
// be made there too.
const QString regularGroup = QStringLiteral("group");
const QString privateLesson = QStringLiteral("private");
const QString monthly = QStringLiteral("monthly");
const QString perSession = QStringLiteral("per_session");

// The object name matters beyond lookup: labelled() builds the names of the field's label and
// error from it, such as subjectFieldLabel and subjectFieldError.
QComboBox *comboNamed(const char *name)
{
    auto *combo = new QComboBox;
    combo->setObjectName(QString::fromLatin1(name));
    combo->setMinimumHeight(40);
    return combo;
}

QLineEdit *fieldNamed(const char *name, const QString &text)
{
    auto *field = new QLineEdit(text);
    field->setObjectName(QString::fromLatin1(name));
    field->setMinimumHeight(40);
    return field;
}

} // namespace

// A new group starts as a regular one paid monthly. When editing, a missing fee or place gives an
// empty field, and so does a student limit below 1, which stands for no limit.
GroupBasicsForm::GroupBasicsForm(QStringList grades, const std::optional<Group> &group, QWidget *parent)
    : QWidget(parent)
    , m_editing(group.has_value())
    , m_groupType(group ? group->groupType : regularGroup)
    , m_paymentMethod(group ? group->paymentMethod : monthly)
    , m_subjectField(comboNamed("subjectField"))
    , m_gradeField(comboNamed("gradeField"))
    , m_groupTypeField(comboNamed("groupTypeField"))
    , m_paymentField(comboNamed("paymentMethodField"))
    , m_nameField(fieldNamed("groupNameField", group ? group->groupName : QString()))
    , m_feeField(fieldNamed(
          "feeField", group && group->monthlyFee ? WireFormats::realText(*group->monthlyFee) : QString()))
    , m_locationField(
          fieldNamed("locationField", group ? group->locationName.value_or(QString()) : QString()))
    , m_capacityField(fieldNamed("capacityField",
          group && group->maxStudents >= 1 ? QString::number(group->maxStudents) : QString()))
{
    setObjectName(QStringLiteral("groupBasicsForm"));
    // The subject id is kept although its combo box is still empty; setSubjects selects the
    // matching entry once the list is there.
    if (group) {
        m_subjectId = group->courseId;
        m_gradeLevel = group->gradeLevel;
    }
    if (grades.isEmpty())
        grades = EducationalStages::allGrades();

    m_subjectField->setPlaceholderText(QStringLiteral("المادة"));
    m_gradeField->addItems(grades);
    // Filling an empty combo box can select its first item, so the index is set explicitly. It is
    // -1 when no grade is set or the group's grade is not on offer; in the second case
    // m_gradeLevel still keeps that grade.
    m_gradeField->setCurrentIndex(m_gradeLevel ? int(grades.indexOf(*m_gradeLevel)) : -1);
    m_groupTypeField->addItem(QStringLiteral("مجموعة عادية"), regularGroup);
    m_groupTypeField->addItem(QStringLiteral("حصة فردية (طالب واحد)"), privateLesson);
    // The indexes follow the order of the two addItem calls, and any type other than the private
    // one shows as a regular group.
    m_groupTypeField->setCurrentIndex(m_groupType == privateLesson ? 1 : 0);
    m_paymentField->addItem(QStringLiteral("اشتراك شهري"), monthly);
    m_paymentField->addItem(QStringLiteral("دفع بالحصة"), perSession);
    m_paymentField->setCurrentIndex(m_paymentMethod == perSession ? 1 : 0);
    m_nameField->setPlaceholderText(QStringLiteral("يتم إنشاؤه تلقائياً..."));
    m_feeField->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_capacityField->setInputMethodHints(Qt::ImhDigitsOnly);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(14);
    column->addWidget(labelled(QStringLiteral("المادة"), m_subjectField, nullptr, &m_subjectError));
    column->addWidget(labelled(QStringLiteral("المرحلة الدراسية"), m_gradeField, nullptr, &m_gradeError));
    column->addWidget(labelled(QStringLiteral("نوع المجموعة"), m_groupTypeField));
    column->addWidget(labelled(QStringLiteral("نظام الدفع"), m_paymentField));
    column->addWidget(labelled(QStringLiteral("اسم المجموعة"), m_nameField, nullptr, &m_nameError));
    column->addWidget(labelled(QString(), m_feeField, &m_feeLabel));
    column->addWidget(
        labelled(QStringLiteral("اسم المكان / القاعة (اختياري - مثلاً: قاعة A1 أو المكتب)"), m_locationField));
    // The whole row is kept, not just the field, so that its label disappears along with it for a
    // private lesson.
    m_capacityRow = labelled(QStringLiteral("الحد الأقصى للطلاب (اختياري - بدون حد)"), m_capacityField);
    column->addWidget(m_capacityRow);
    column->addStretch(1);
    // The fee label was created without text above, since its wording depends on the payment
    // method.
    showFeeLabel();
    m_capacityRow->setVisible(m_groupType != privateLesson);

    // Connected only after the starting indexes are set. Otherwise filling the form for an edited
    // private lesson would already run the handlers and write over the group's name and capacity.
    connect(m_subjectField, &QComboBox::currentIndexChanged, this, &GroupBasicsForm::onSubjectChosen);
    connect(m_gradeField, &QComboBox::currentIndexChanged, this, &GroupBasicsForm::onGradeChosen);
    connect(m_groupTypeField, &QComboBox::currentIndexChanged, this, &GroupBasicsForm::onGroupTypeChosen);
    connect(m_paymentField, &QComboBox::currentIndexChanged, this, &GroupBasicsForm::onPaymentMethodChosen);
    // textEdited fires for typing but not for setText, so suggestName hides the error by itself.
    connect(m_nameField, &QLineEdit::textEdited, this, [this] { m_nameError->hide(); });
}

// Stacks a label, the field and, if `errorOut` is given, a hidden error line whose text validate
// fills in. Both out pointers are optional and receive widgets owned by the returned box.
QWidget *GroupBasicsForm::labelled(const QString &label, QWidget *field, QLabel **labelOut, QLabel **errorOut)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *title = new QLabel(label);
    title->setObjectName(field->objectName() + QStringLiteral("Label"));
    title->setWordWrap(true);
    StyleRole::set(title, StyleRole::fieldLabel);
    // A screen reader names the field by the label shown above it.
    title->setBuddy(field);
    column->addWidget(title);
    column->addWidget(field);
    if (labelOut)
        *labelOut = title;
    if (errorOut) {
        auto *error = new QLabel;
        error->setObjectName(field->objectName() + QStringLiteral("Error"));
        StyleRole::set(error, StyleRole::errorText);
        error->hide();
        column->addWidget(error);
        *errorOut = error;
    }
    return box;
}

void GroupBasicsForm::setSubjects(const QList<SubjectChoice> &subjects)
{
    m_subjects = subjects;
    // Rebuilding the list must not look like a choice by the user: onSubjectChosen would run and
    // could replace the group's name.
    const QSignalBlocker quiet(m_subjectField);
    m_subjectField->clear();
    int chosen = -1;
    for (const SubjectChoice &subject : subjects) {
        // The count before adding is the index the item is about to get: with two subjects already
        // added, a match becomes index 2.
        if (m_subjectId && subject.id == *m_subjectId)
            chosen = m_subjectField->count();
        m_subjectField->addItem(subject.name, subject.id);
    }
    // Without a match the box shows nothing chosen, but m_subjectId stays, so a later list that
    // holds the subject selects it again.
    m_subjectField->setCurrentIndex(chosen);
}

// Stores the id even if it is not among the offered subjects, then rebuilds the list to select it.
// No signal goes out, so the name does not change until suggestName is called.
void GroupBasicsForm::chooseSubject(const QString &id)
{
    m_subjectId = id;
    setSubjects(m_subjects);
}

QString GroupBasicsForm::name() const
{
    return m_nameField->text();
}

QString GroupBasicsForm::feeText() const
{
    return m_feeField->text();
}

QString GroupBasicsForm::locationText() const
{
    return m_locationField->text();
}

QString GroupBasicsForm::capacityText() const
{
    return m_capacityField->text();
}

void GroupBasicsForm::setCapacityText(const QString &text)
{
    m_capacityField->setText(text);
}

// Updates all three errors before returning, so every missing field is marked at once and those
// since filled are cleared. A name of spaces alone counts as missing. Fee, place and capacity are
// not checked.
bool GroupBasicsForm::validate()
{
    const bool hasSubject = m_subjectId && !m_subjectId->isEmpty();
    m_subjectError->setText(QStringLiteral("مطلوب اختيار المادة"));
    m_subjectError->setVisible(!hasSubject);
    m_gradeError->setText(QStringLiteral("مطلوب اختيار المرحلة الدراسية"));
    m_gradeError->setVisible(!m_gradeLevel);
    const bool hasName = !m_nameField->text().trimmed().isEmpty();
    m_nameError->setText(QStringLiteral("مطلوب"));
    m_nameError->setVisible(!hasName);
    return hasSubject && m_gradeLevel && hasName;
}

void GroupBasicsForm::suggestName()
{
    const QString current = m_nameField->text();
    // When editing, a name without " - " is taken as the user's own and kept; one that contains it
    // is treated as a suggestion and replaced. For a new group the name is rewritten at each
    // choice. For example, a subject named Physics and the short grade name P1 give "Physics -
    // P1".
    if (m_editing && !current.isEmpty() && !current.contains(QStringLiteral(" - ")))
        return;
    QStringList parts;
    if (m_subjectId) {
        for (const SubjectChoice &subject : std::as_const(m_subjects)) {
            if (subject.id == *m_subjectId) {
                parts.append(subject.name);
                break;
            }
        }
    }
    if (m_gradeLevel)
        parts.append(EducationalStages::getShortName(*m_gradeLevel));
    // With neither subject nor grade chosen, the present name is left alone rather than emptied.
    if (!parts.isEmpty()) {
        m_nameField->setText(parts.join(QStringLiteral(" - ")));
        m_nameError->hide();
    }
}

void GroupBasicsForm::onSubjectChosen(int index)
{
    // An index of -1 means the selection was cleared, which must not erase the id already held.
    if (index < 0)
        return;
    m_subjectId = m_subjectField->itemData(index).toString();
    m_subjectError->hide();
    suggestName();
}

void GroupBasicsForm::onGradeChosen(int index)
{
    if (index < 0)
        return;
    m_gradeLevel = m_gradeField->itemText(index);
    m_gradeError->hide();
    suggestName();
}

void GroupBasicsForm::onGroupTypeChosen(int index)
{
    m_groupType = m_groupTypeField->itemData(index).toString();
    if (m_groupType == privateLesson) {
        m_capacityField->setText(QStringLiteral("1"));
        // If this changes the index, onPaymentMethodChosen runs and updates both the payment
        // method and the fee label. Switching back to a regular group undoes neither this nor the
        // capacity of 1; it only shows the capacity row again.
        m_paymentField->setCurrentIndex(1);
    }
    m_capacityRow->setVisible(m_groupType != privateLesson);
}

void GroupBasicsForm::onPaymentMethodChosen(int index)
{
    m_paymentMethod = m_paymentField->itemData(index).toString();
    showFeeLabel();
}

void GroupBasicsForm::showFeeLabel()
{
    // Any method other than the monthly one is labelled as a price per session.
    m_feeLabel->setText(m_paymentMethod == monthly ? QStringLiteral("الاشتراك الشهري (اختياري)")
                                                   : QStringLiteral("سعر الحصة (اختياري)"));
}
