#pragma once

#include <QDialog>

#include <functional>
#include <optional>

#include "features/groups/bloc/group_editor_bloc.h"
#include "shared/models/group_models.h"

class AppButton;
class CenterProvider;
class ClockTimer;
class GroupBasicsForm;
class GroupScheduleStep;
class GroupsRepository;
class QLabel;
class QPushButton;
class QStackedWidget;
class ScheduleRepository;
class SubjectsRepository;

// The root's services the group dialog reads and writes through.
struct GroupDialogServices
{
    GroupsRepository &groups;
    SubjectsRepository &subjects;
    ScheduleRepository &schedule;
    CenterProvider &center;
};

// Creates a study group, or edits one, in two steps: the basics, then the weekly slots planned in
// batches. Unlike the small dialogs it saves by itself, through its state holder; it is accepted
// only after a save went through and rejected when closed any other way.
class AddEditGroupDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddEditGroupDialog)
public:
    static constexpr qint64 pageMoveMs = 300;

    AddEditGroupDialog(
        GroupDialogServices services, std::optional<Group> group = std::nullopt, QWidget *parent = nullptr);
    ~AddEditGroupDialog() override;

    // Shows the dialog over `parent` (deleted once closed); `onSaved` runs after a save.
    static AddEditGroupDialog *ask(GroupDialogServices services, std::optional<Group> group, QWidget *parent,
        std::function<void()> onSaved);

    bool isLoading() const { return m_bloc.state().isLoading; }
    int currentStep() const { return m_currentStep; }
    GroupBasicsForm *basics() const { return m_basics; }
    GroupScheduleStep *schedule() const { return m_schedule; }

private:
    QWidget *header();
    QWidget *progressIndicator();
    QWidget *footer();
    // Takes what the holder read into the form, once each, then redraws.
    void onStateChanged();
    void onNotice(GroupEditorNotice kind, const QString &message);
    GroupForm form() const;
    void goToStep(int step);
    void onMainClicked();
    void refresh();
    void restyle();
    // The step marks and their line follow the step shown.
    void styleSteps();

    std::optional<Group> m_group;
    GroupEditorBloc m_bloc;
    int m_currentStep = 0;
    // What of the holder's reads the form already took.
    bool m_choicesTaken = false;
    bool m_freshSlotsTaken = false;
    GroupBasicsForm *m_basics;
    GroupScheduleStep *m_schedule;
    QWidget *m_header = nullptr;
    QStackedWidget *m_body;
    QStackedWidget *m_pages;
    QList<QLabel *> m_stepMarks;
    QList<QLabel *> m_stepLabels;
    QWidget *m_stepLine = nullptr;
    QPushButton *m_previous = nullptr;
    AppButton *m_main = nullptr;
    ClockTimer *m_pageMove;
};
