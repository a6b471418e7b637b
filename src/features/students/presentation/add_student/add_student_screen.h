#pragma once

#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <optional>

#include "features/students/bloc/add_student_bloc.h"
#include "shared/models/models.h"

class AppButton;
class CenterProvider;
class ClockTimer;
class QAbstractButton;
class QComboBox;
class QGraphicsOpacityEffect;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;
class StudentsRepository;
class SubjectsRepository;

// The form that adds a student to the centre, or edits the one it was given: the form's cards, the
// subjects the student takes (placed into groups after the save), a permanent discount with its
// live preview and a summary beside them. Its state holder loads, checks and saves; the form shows
// its steps: an add ends with the placement report and the invitation codes, then the students
// list; an edit closes the page with `true`. Its texts are Arabic in every language.
class AddStudentScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddStudentScreen)
public:
    static constexpr qint64 fadeMs = 600;

    AddStudentScreen(StudentsRepository &students, SubjectsRepository &subjects, CenterProvider &center,
        std::optional<Student> student = std::nullopt, QWidget *parent = nullptr);
    ~AddStudentScreen() override;

    bool isLoadingData() const { return m_bloc.state().step == AddStudentStep::loading; }
    bool isSaving() const { return m_bloc.state().isSaving(); }
    const QStringList &selectedSubjectIds() const { return m_bloc.state().selectedSubjectIds; }

    // The chip colour of a subject: one of six, picked by a stable hash of the id.
    static QColor _getSubjectColor(const QString &subjectId);
    // The price of a lesson of 100 after the discount, held between 0 and 100.
    static double previewPrice(const QString &type, double value);

private:
    QWidget *_buildPremiumHeader();
    QWidget *_buildEssentialInfoCard();
    QWidget *_buildSubjectSelectionCard();
    QWidget *_buildDiscountCard();
    QWidget *_buildParentInfoCard();
    QWidget *_buildOptionalFieldsCard();
    QWidget *_buildLiveSummary();
    QLineEdit *_buildPremiumTextField(
        QVBoxLayout *into, const QString &objectName, const QString &label, const QString &hint);
    QComboBox *_buildPremiumDropdown(
        QVBoxLayout *into, const QString &objectName, const QString &label, const QStringList &items);

    void _populateDataForEditing();
    void startFade();
    void onFadeFrame();

    void setDiscountType(const QString &type);
    void refreshStages();
    void refreshSubjects();
    void refreshDiscount();
    void refreshSummary();
    double discountValue() const;

    // The fields as typed, for the state holder to check and save.
    StudentForm form() const;
    // Shows the state; a new step opens its dialog or leaves the page.
    void render();
    void onNotice(const QString &message, bool isFailure);
    QCoro::Task<> _showAllocationReportDialog(PlacementReport rows);
    QCoro::Task<> _showInvitationCodeDialog(NewStudentCodes codes);

    CenterProvider &m_center;
    std::optional<Student> m_student;
    AddStudentBloc m_bloc;
    AddStudentStep m_shownStep = AddStudentStep::loading;

    QString _discountType = QStringLiteral("none");
    QString _selectedStage;

    QStackedWidget *m_stack = nullptr;
    QWidget *m_body = nullptr;
    QGraphicsOpacityEffect *m_fade = nullptr;
    ClockTimer *m_fadeTimer = nullptr;
    qint64 m_fadeStartMs = 0;

    QLineEdit *_nameController = nullptr;
    QLineEdit *_phoneController = nullptr;
    QLineEdit *_emailController = nullptr;
    QLineEdit *_addressController = nullptr;
    QLineEdit *_parentNameController = nullptr;
    QLineEdit *_parentPhoneController = nullptr;
    QLineEdit *_schoolNameController = nullptr;
    QLineEdit *_academicYearController = nullptr;
    QLineEdit *_discountValueController = nullptr;
    QLineEdit *_discountReasonController = nullptr;
    QComboBox *m_stage = nullptr;
    QComboBox *m_relation = nullptr;
    QWidget *m_parentFields = nullptr;
    QWidget *m_optionalFields = nullptr;
    QWidget *m_subjectChips = nullptr;
    QLabel *m_noSubjects = nullptr;
    QLabel *m_subjectCount = nullptr;
    QList<QAbstractButton *> m_typeTiles;
    QLabel *m_discountBadge = nullptr;
    QWidget *m_discountFields = nullptr;
    QLabel *m_valueLabel = nullptr;
    QList<QAbstractButton *> m_reasonChips;
    QWidget *m_preview = nullptr;
    QLabel *m_previewText = nullptr;
    QLabel *m_previewSaving = nullptr;
    QLabel *m_summaryName = nullptr;
    QLabel *m_summaryStage = nullptr;
    QLabel *m_summarySubjects = nullptr;
    QLabel *m_summaryCount = nullptr;
    AppButton *m_save = nullptr;
};
