/*
 * Runs a two-step modal dialog that gathers a group's basics and weekly slots and hands them to a
 * state holder to be saved. The constructor builds both steps, listens to the holder and then asks
 * it to load; each state change comes back through onStateChanged, which fills the forms once and
 * redraws. The step number drives which page, buttons and marks are shown, and the main button
 * either validates and moves on or sends the whole form. The dialog is accepted only when the
 * state says the save went through, and that acceptance is what runs the caller's callback.
 */
#include "features/groups/presentation/add_edit_group_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/providers/center_provider.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "core/theme/tone_colors.h"
#include "features/groups/presentation/group_basics_form.h"
#include "features/groups/presentation/group_schedule_step.h"
#include "features/schedule/bloc/group_timetable.h"
#include "features/schedule/data/schedule_repository.h"
#include "platform/clock.h"
#include "platform/ids.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/circular_spinner.h"
#include "shared/widgets/dialog_fit.h"
#include "shared/widgets/snack_bar.h"

namespace {

constexpr int maxWidth = 750;
constexpr int maxHeight = 850;

// Shown for a slot built by slotOfGroup, which copies the subject's id but looks up no name for
// it.
const QString unknownSubject = QStringLiteral("مادة غير محددة");

// The slot an edited group without slots of its own stands for: its day and times.
ScheduleSession slotOfGroup(const Group &group)
{
    // The caller must have checked that the group has a day, because it is dereferenced below
    // without a test. Missing times become empty strings.
    ScheduleSession slot;
    // The id is new on each call, so opening the dialog twice on the same group gives two
    // different slot ids.
    slot.id = Ids::newUuid();
    slot.subjectId = group.courseId;
    slot.subjectName = unknownSubject;
    slot.dayOfWeek = *group.dayOfWeek;
    slot.startTime = group.startTime.value_or(QString());
    slot.endTime = group.endTime.value_or(QString());
    slot.groupName = group.groupName;
    return slot;
}

QScrollArea *scrolling(QWidget *content, const QString &name)
{
    auto *area = new QScrollArea;
    area->setObjectName(name);
    area->setWidget(content);
    // The content takes the width of the viewport; with the horizontal bar switched off, anything
    // wider could not be scrolled to.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The steps lie on the dialog's own ground.
    area->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget turns this property on for its content, so it has to be switched off
    // after that call, not before.
    content->setAutoFillBackground(false);
    return area;
}

} // namespace

// The holder and both steps are built from m_group, not from the parameter, which has been moved
// from by then. This relies on m_group being declared before them in the class. The widgets
// created here without a parent get one when the body below puts them into a stack or a scroll
// area.
AddEditGroupDialog::AddEditGroupDialog(
    GroupDialogServices services, std::optional<Group> group, QWidget *parent)
    : QDialog(parent)
    , m_group(std::move(group))
    , m_bloc(m_group, services.groups, services.subjects, GroupTimetable::accessOf(services.schedule))
    , m_basics(new GroupBasicsForm(services.center.availableGrades(), m_group))
    , m_schedule(new GroupScheduleStep(
          services.schedule, services.center, m_group ? std::optional(m_group->id) : std::nullopt))
    , m_body(new QStackedWidget)
    , m_pages(new QStackedWidget)
    , m_pageMove(new ClockTimer(this))
{
    setObjectName(QStringLiteral("addEditGroupDialog"));
    setModal(true);
    setWindowTitle(m_group ? QStringLiteral("تعديل بيانات المجموعة") : QStringLiteral("إنشاء مجموعة جديدة"));
    setMaximumSize(maxWidth, maxHeight);
    DialogFit::resizeWithin(this, QSize(maxWidth, maxHeight));

    // An edited group's own slots come first; a group without them but with a day gets one slot
    // made from that day. With neither, or for a new group, nothing is planned here. Fresh slots
    // from the holder may still take the place of these later.
    if (m_group) {
        if (!m_group->sessions.isEmpty())
            m_schedule->setPlannedSessions(m_group->sessions);
        else if (m_group->dayOfWeek)
            m_schedule->setPlannedSessions({ slotOfGroup(*m_group) });
    }

    // In m_body, page 0 is the spinner and page 1 the form; refresh picks between them by these
    // numbers.
    auto *loading = new QWidget;
    auto *loadingColumn = new QVBoxLayout(loading);
    auto *spinner = new CircularSpinner;
    spinner->setObjectName(QStringLiteral("groupDialogLoading"));
    loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);
    auto *content = new QWidget;
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(0);
    contentColumn->addWidget(progressIndicator());
    // The order matters: the index of each page in m_pages is the step number that m_currentStep
    // holds.
    m_pages->addWidget(scrolling(m_basics, QStringLiteral("basicsScroll")));
    m_pages->addWidget(scrolling(m_schedule, QStringLiteral("scheduleScroll")));
    contentColumn->addWidget(m_pages, 1);
    m_body->addWidget(loading);
    m_body->addWidget(content);

    // The calls to header() and footer(), like progressIndicator() above, also create the members
    // that restyle and refresh dereference, so they have to run before those two.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header());
    column->addWidget(m_body, 1);
    column->addWidget(footer());

    // The step is read when the timer fires, not when it was started, so after two quick moves the
    // page shown is that of the last one.
    connect(m_pageMove, &ClockTimer::timeout, this, [this] { m_pages->setCurrentIndex(m_currentStep); });
    connect(m_schedule, &GroupScheduleStep::roomChosen, this, [this](const Room &room) {
        // A private lesson stays a lesson for one student whatever the room holds.
        if (m_basics->groupType() != QLatin1String("private"))
            m_basics->setCapacityText(QString::number(room.capacity));
    });
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &AddEditGroupDialog::restyle);
    // Both connections are made before the load is requested at the end, so nothing the holder
    // reports about it is missed.
    connect(&m_bloc, &GroupEditorBloc::stateChanged, this, &AddEditGroupDialog::onStateChanged);
    connect(&m_bloc, &GroupEditorBloc::notice, this, &AddEditGroupDialog::onNotice);
    restyle();
    refresh();
    m_bloc.add(LoadGroupEditor {});
}

AddEditGroupDialog::~AddEditGroupDialog() = default;

// Returns at once, since open() does not wait for an answer; the outcome arrives through the
// accepted signal. The dialog deletes itself on closing, so a caller that keeps the returned
// pointer must not use it after that. An empty `onSaved` is allowed.
AddEditGroupDialog *AddEditGroupDialog::ask(
    GroupDialogServices services, std::optional<Group> group, QWidget *parent, std::function<void()> onSaved)
{
    auto *dialog = new AddEditGroupDialog(services, std::move(group), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, dialog, [onSaved = std::move(onSaved)] {
        if (onSaved)
            onSaved();
    });
    dialog->open();
    return dialog;
}

QWidget *AddEditGroupDialog::header()
{
    m_header = new QFrame;
    m_header->setObjectName(QStringLiteral("groupDialogHeader"));
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(24, 18, 16, 18);
    row->setSpacing(12);
    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("groupDialogIcon"));
    icon->setPixmap(
        AppIcons::pixmap(m_group ? AppIcon::edit : AppIcon::add, 26, Qt::white, devicePixelRatioF()));
    StyleRole::set(icon, StyleRole::onColorTile);
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    // Takes the window title, so the constructor has to set that title before it calls header().
    auto *title = new QLabel(windowTitle());
    title->setObjectName(QStringLiteral("groupDialogTitle"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setBold(true);
    title->setFont(titleFont);
    StyleRole::set(title, StyleRole::onColorText);
    texts->addWidget(title);
    auto *subtitle = new QLabel(QStringLiteral("املأ البيانات وأضف المواعيد بسهولة وسرعة"));
    subtitle->setObjectName(QStringLiteral("groupDialogSubtitle"));
    subtitle->setWordWrap(true);
    StyleRole::set(subtitle, StyleRole::onColorSoftText);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    auto *close = new QPushButton;
    close->setObjectName(QStringLiteral("groupDialogClose"));
    close->setAccessibleName(AppStrings::of().pick(u"إغلاق", u"Close"));
    close->setIcon(AppIcons::icon(AppIcon::close, Qt::white));
    close->setFlat(true);
    close->setCursor(Qt::PointingHandCursor);
    row->addWidget(close, 0, Qt::AlignTop);
    // Closing here rejects the dialog, so the caller's `onSaved` does not run and what was typed
    // is dropped.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    return m_header;
}

QWidget *AddEditGroupDialog::progressIndicator()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("groupDialogSteps"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(24, 14, 24, 6);
    row->setSpacing(10);
    const QStringList labels { QStringLiteral("البيانات الأساسية"),
        QStringLiteral("الجدول والمواعيد الذكية") };
    // Object names count from 0 and the visible numbers from 1: the first mark is named stepMark0
    // and reads 1. The marks and labels are stored in step order, because styleSteps compares
    // their index with the current step.
    for (int step = 0; step < 2; ++step) {
        auto *mark = new QLabel(QString::number(step + 1));
        mark->setObjectName(QStringLiteral("stepMark%1").arg(step));
        mark->setAlignment(Qt::AlignCenter);
        mark->setFixedSize(30, 30);
        auto *label = new QLabel(labels[step]);
        label->setObjectName(QStringLiteral("stepLabel%1").arg(step));
        row->addWidget(mark);
        row->addWidget(label);
        m_stepMarks.append(mark);
        m_stepLabels.append(label);
        // Added after the first label only, so the line sits between the two steps, and its
        // stretch takes the width they leave free.
        if (step == 0) {
            m_stepLine = new QWidget;
            m_stepLine->setObjectName(QStringLiteral("stepLine"));
            m_stepLine->setFixedHeight(3);
            // Has the style paint the background colour that styleSteps gives this plain widget
            // through a sheet.
            m_stepLine->setAttribute(Qt::WA_StyledBackground);
            row->addWidget(m_stepLine, 1);
        }
    }
    return bar;
}

QWidget *AddEditGroupDialog::footer()
{
    auto *bar = new QFrame;
    bar->setObjectName(QStringLiteral("groupDialogFooter"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(24, 12, 24, 16);
    m_previous = new QPushButton(QStringLiteral("السابق"));
    m_previous->setObjectName(QStringLiteral("previousButton"));
    StyleRole::set(m_previous, StyleRole::outlinedButton);
    row->addWidget(m_previous);
    row->addStretch(1);
    // Created without text, because refresh names it for the current step; the same button leads
    // to step two and later saves.
    m_main = new AppButton(QString());
    m_main->setObjectName(QStringLiteral("nextButton"));
    m_main->setMinimumWidth(180);
    row->addWidget(m_main);
    // Going back checks nothing and keeps what both steps hold, since the pages are only switched,
    // not rebuilt.
    connect(m_previous, &QPushButton::clicked, this, [this] { goToStep(m_currentStep - 1); });
    connect(m_main, &AppButton::clicked, this, &AddEditGroupDialog::onMainClicked);
    return bar;
}

// Runs on every state change of the holder, so what it copies into the forms is guarded by two
// flags. Without them a later change, such as the start of a save, would put the loaded values
// back over the user's edits.
void AddEditGroupDialog::onStateChanged()
{
    const GroupEditorState &state = m_bloc.state();
    // A finished save closes the dialog before anything else is handled; there is nothing left to
    // redraw.
    if (state.saved) {
        accept();
        return;
    }
    if (state.choicesLoaded && !m_choicesTaken) {
        m_choicesTaken = true;
        m_basics->setSubjects(state.subjects);
        m_schedule->setRooms(state.rooms);
        // When creating with a single subject on offer there is nothing to choose, so it is taken.
        // chooseSubject keeps the combo box's signals quiet, so the name has to be suggested by a
        // separate call.
        if (state.subjects.size() == 1 && !m_group) {
            m_basics->chooseSubject(state.subjects.first().id);
            m_basics->suggestName();
        }
    }
    // These slots are set over those the constructor planned from the group, once.
    if (state.freshSessions && !m_freshSlotsTaken) {
        m_freshSlotsTaken = true;
        m_schedule->setPlannedSessions(*state.freshSessions);
    }
    refresh();
}

// Problems are shown over the dialog itself, which stays open so the user can correct the form and
// try again.
void AddEditGroupDialog::onNotice(GroupEditorNotice kind, const QString &message)
{
    switch (kind) {
    case GroupEditorNotice::noSlot:
        SnackBar::show(this, message);
        return;
    case GroupEditorNotice::saved:
        // The dialog closes: the message shows over the window that opened it.
        if (QWidget *opener = parentWidget())
            SnackBar::show(opener, message, SnackBarKind::success);
        return;
    case GroupEditorNotice::failed:
        SnackBar::show(this, message, SnackBarKind::failure);
        return;
    }
}

// Reads both steps anew at each save. Fee and capacity go out as the text in their fields; nothing
// here parses them.
GroupForm AddEditGroupDialog::form() const
{
    return { .subjectId = m_basics->subjectId(),
        .name = m_basics->name(),
        .gradeLevel = m_basics->gradeLevel(),
        .locationText = m_basics->locationText(),
        .capacityText = m_basics->capacityText(),
        .feeText = m_basics->feeText(),
        .groupType = m_basics->groupType(),
        .paymentMethod = m_basics->paymentMethod(),
        .sessions = m_schedule->plannedSessions() };
}

void AddEditGroupDialog::onMainClicked()
{
    const GroupEditorState &state = m_bloc.state();
    // A click during loading or saving is ignored here as well as by the disabled button, so a
    // second save cannot start while one is running.
    if (state.isLoading || state.isSaving)
        return;
    if (m_currentStep == 0) {
        // While fresh slots are pending the second step stays closed, because their arrival sets
        // the plan the user would be editing there. The test comes first, so no field is marked as
        // missing during that wait.
        if (state.freshSlotsPending || !m_basics->validate())
            return;
        // validate() has just required a subject, so the empty fallback is not reached.
        const QString subjectId = m_basics->subjectId().value_or(QString());
        // Done each time the first step is left, so a subject or name changed after going back
        // also reaches the schedule step.
        m_schedule->setOwner(subjectId, m_bloc.subjectNameOf(subjectId), m_basics->name().trimmed());
        goToStep(1);
        return;
    }
    m_bloc.add(SaveGroupForm { form() });
}

void AddEditGroupDialog::goToStep(int step)
{
    // Steps outside 0 and 1 are ignored, as is the current one, so callers may pass m_currentStep
    // - 1 without checking it.
    if (step < 0 || step > 1 || step == m_currentStep)
        return;
    m_currentStep = step;
    // Only the page waits for the timer; the buttons and step marks change at once through
    // refresh.
    m_pageMove->start(pageMoveMs, false);
    refresh();
}

// Derives everything from the holder's state and m_currentStep and keeps nothing of its own, so it
// can be called after any change to either.
void AddEditGroupDialog::refresh()
{
    const GroupEditorState &state = m_bloc.state();
    m_body->setCurrentIndex(state.isLoading ? 0 : 1);
    m_previous->setVisible(m_currentStep > 0);
    m_main->setText(m_currentStep == 0 ? QStringLiteral("التالي: المواعيد")
            : m_group                  ? QStringLiteral("حفظ التعديلات")
                                       : QStringLiteral("إتمام وإنشاء"));
    m_main->setLoading(state.isSaving);
    // Pending fresh slots block the button on the first step only. With them pending, step 0 gives
    // a disabled button and step 1 an enabled one, unless the holder is loading or saving.
    m_main->setEnabled(
        !state.isLoading && !state.isSaving && !(m_currentStep == 0 && state.freshSlotsPending));
    styleSteps();
}

// Called once from the constructor and then at each theme change. In the dark theme darker(140)
// divides the colour's brightness by 1.4, so a brightness of 210 becomes 150.
void AddEditGroupDialog::restyle()
{
    const AppTheme &theme = ThemeManager::instance().theme();
    // The dark theme's primary is light: the band takes a deep blue so its white texts stay readable.
    const QColor band = theme.isDark() ? ToneColors::of(Tone::blue).filled.darker(140) : theme.primaryColor;
    // The selectors use object names, two of which the step widgets carry; renaming one there
    // would silently drop its transparent background.
    setStyleSheet(
        QStringLiteral("QDialog#addEditGroupDialog { background-color: %1; } "
                       "QWidget#groupBasicsForm, QWidget#groupScheduleStep { background: transparent; }")
            .arg(theme.isDark() ? QStringLiteral("#0F172A") : QStringLiteral("#FFFFFF")));
    m_header->setStyleSheet(
        QStringLiteral("QFrame#groupDialogHeader { background-color: %1; }").arg(band.name()));
    styleSteps();
}

void AddEditGroupDialog::styleSteps()
{
    const QColor primary = ThemeManager::instance().theme().primaryColor;
    const QColor grey = ToneColors::of(Tone::grey).strong;
    const QColor greyTint = ToneColors::of(Tone::grey).tint;
    // A step counts as reached when it is the current one or lies before it: on step 0 only the
    // first mark is coloured, on step 1 both are.
    for (int step = 0; step < m_stepMarks.size(); ++step) {
        const bool reached = m_currentStep >= step;
        // The radius is half of the marks' fixed 30 pixels, which makes them circles; change the
        // two together.
        m_stepMarks[step]->setStyleSheet(
            QStringLiteral("QLabel { background-color: %1; color: %2; border-radius: 15px; "
                           "font-weight: bold; }")
                .arg(reached ? primary.name() : greyTint.name(),
                    reached ? QStringLiteral("#FFFFFF") : grey.name()));
        m_stepLabels[step]->setStyleSheet(
            QStringLiteral("QLabel { color: %1; font-weight: %2; }")
                .arg(reached ? primary.name() : grey.name(),
                    reached ? QStringLiteral("bold") : QStringLiteral("normal")));
    }
    m_stepLine->setStyleSheet(QStringLiteral("QWidget#stepLine { background-color: %1; }")
                                  .arg(m_currentStep >= 1 ? primary.name() : greyTint.name()));
}
