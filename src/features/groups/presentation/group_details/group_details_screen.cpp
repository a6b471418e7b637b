/*
 * Ties the group page's widgets to its state holder, m_bloc. The header and tabs emit requests,
 * which the page answers with a dialog, a route or an event passed to m_bloc.add. Results come
 * back as signals: a state change runs render, which redraws the header and tabs from the new
 * state, while a notice becomes a snack bar and may also close or release an open dialog. The slot
 * and transfer dialogs are held in guarded pointers, because the user can close one before its
 * answer arrives.
 */
#include "features/groups/presentation/group_details/group_details_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/routing/app_router.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"
#include "features/attendance/bloc/group_smart_session.h"
#include "features/groups/presentation/add_edit_group_dialog.h"
#include "features/groups/presentation/group_details/group_details_header.h"
#include "features/groups/presentation/group_details/group_schedule_tab.h"
#include "features/groups/presentation/group_details/group_slot_dialog.h"
#include "features/groups/presentation/group_details/group_statistics_tab.h"
#include "features/groups/presentation/group_details/group_students_tab.h"
#include "features/groups/presentation/group_details/group_transfer_dialog.h"
#include "features/rooms/data/rooms_repository.h"
#include "features/schedule/bloc/group_timetable.h"
#include "platform/async.h"
#include "platform/service_locator.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/snack_bar.h"

namespace {

// Builds one row of the options sheet. The button has no parent on return, so the caller must add
// it to a layout that will own it. The tone colours only the icon, while destructive picks the
// style role of the whole row.
QPushButton *sheetEntry(const QString &name, const QString &text, AppIcon icon, Tone tone, bool destructive)
{
    auto *entry = new QPushButton(text);
    entry->setObjectName(name);
    entry->setIcon(AppIcons::icon(icon, ToneColors::of(tone).strong));
    entry->setIconSize(QSize(22, 22));
    entry->setMinimumHeight(48);
    entry->setCursor(Qt::PointingHandCursor);
    StyleRole::set(entry, destructive ? StyleRole::destructiveMenuItem : StyleRole::menuItem);
    return entry;
}

// Gathers what the holder needs beyond the groups repository: access to the timetable, with the
// room list plugged in here, and a function that starts a smart session.
GroupDetailsLinks linksOf(const GroupDetailsServices &services)
{
    GroupTimetableAccess timetable = GroupTimetable::accessOf(services.schedule);
    RoomsRepository &rooms = services.rooms;
    // The lambda refers to the repository itself and not to the services argument, so it still
    // works after this function returns, for as long as the repository lives.
    timetable.readRooms = [&rooms] { return rooms.getRooms(); };
    return { .timetable = std::move(timetable),
        .createSmartSession = GroupSmartSession::starterOf(services.attendance) };
}

} // namespace

// GroupDetailsServices must be registered in the locator before a page is made, since the result
// is dereferenced at once. The holder's links are built from m_services, so m_services has to stay
// declared ahead of m_bloc in the class: members initialise in declaration order.
GroupDetailsScreen::GroupDetailsScreen(const Group &group, QWidget *parent)
    : QWidget(parent)
    , group(group)
    , m_services(*ServiceLocator::instance().get<GroupDetailsServices>())
    , m_bloc(group, m_services.groups, linksOf(m_services))
{
    setObjectName(QStringLiteral("groupDetailsScreen"));
    // The widgets come before the holder's connections because render uses the header, the tabs
    // and the enrol button without null checks.
    buildUi();
    connect(&m_bloc, &StateHolderBase::stateChanged, this, &GroupDetailsScreen::render);
    connect(&m_bloc, &GroupDetailsBloc::notice, this, &GroupDetailsScreen::showNotice);
    connect(&m_bloc, &GroupDetailsBloc::slotEditorReady, this, &GroupDetailsScreen::openSlotDialog);
    // A refused slot leaves the editor open with the reason shown and its checking state lifted,
    // so the values can be corrected and sent again. If the editor was closed in the meantime, the
    // answer is dropped.
    connect(&m_bloc, &GroupDetailsBloc::slotRefused, this, [this](const QString &reason) {
        if (m_slotDialog) {
            m_slotDialog->setChecking(false);
            m_slotDialog->refuse(reason);
        }
    });
    // Only acceptance by the holder closes the editor; pressing save merely sends the values.
    connect(&m_bloc, &GroupDetailsBloc::slotAccepted, this, [this] {
        if (m_slotDialog)
            m_slotDialog->accept();
    });
    connect(&m_bloc, &GroupDetailsBloc::transferTargetsFound, this, &GroupDetailsScreen::openTransferDialog);
    connect(&m_bloc, &GroupDetailsBloc::smartSessionStarted, this,
        [this](const QString &groupName, const QString &sessionId) {
            // The coroutine takes both strings by value, so they outlive this signal's arguments
            // while it is suspended.
            Async::start(openSmartAttendance(groupName, sessionId));
        });
    // Comes last so that the signals of the first load find their slots connected. Until the
    // answer arrives, the page shows the holder's initial state.
    reload();
}

GroupDetailsScreen::~GroupDetailsScreen() = default;

// Creates the child widgets without a parent and lets the layout and the tab widget adopt them.
// The enrol button is the exception: it gets the page as parent and stays out of the layout, so
// placeEnrollButton has to position it.
void GroupDetailsScreen::buildUi()
{
    StyleRole::set(this, StyleRole::page);
    m_header = new GroupDetailsHeader;
    // The router is looked up at each click instead of being kept, and without one the back
    // control does nothing.
    connect(m_header, &GroupDetailsHeader::backRequested, this, [this] {
        if (AppRouter *router = AppRouter::of(this))
            router->pop();
    });
    connect(m_header, &GroupDetailsHeader::editRequested, this, &GroupDetailsScreen::_editGroup);
    connect(m_header, &GroupDetailsHeader::optionsRequested, this, &GroupDetailsScreen::_showOptions);

    m_students = new GroupStudentsTab;
    connect(m_students, &GroupStudentsTab::retryRequested, this, &GroupDetailsScreen::reload);
    connect(
        m_students, &GroupStudentsTab::enrollRequested, this, &GroupDetailsScreen::_showEnrollStudentDialog);
    // The tab lends the enrolment by reference, but the coroutine keeps its own copy, which it may
    // need after the tab has been redrawn.
    connect(m_students, &GroupStudentsTab::collectRequested, this,
        [this](const StudentGroupEnrollment &enrollment) {
            Async::start(_quickCollectFromStudent(enrollment));
        });
    connect(m_students, &GroupStudentsTab::transferRequested, this, &GroupDetailsScreen::_transferStudent);
    connect(m_students, &GroupStudentsTab::withdrawRequested, this, &GroupDetailsScreen::_withdrawStudent);

    m_schedule = new GroupScheduleTab;
    connect(m_schedule, &GroupScheduleTab::smartAttendanceRequested, this,
        [this] { m_bloc.add(StartSmartAttendance {}); });
    connect(m_schedule, &GroupScheduleTab::manualAttendanceRequested, this,
        [this] { Async::start(openManualAttendance()); });
    connect(m_schedule, &GroupScheduleTab::addRequested, this, &GroupDetailsScreen::_showAddSessionDialog);
    connect(m_schedule, &GroupScheduleTab::editRequested, this, &GroupDetailsScreen::_editSessionDialog);
    connect(m_schedule, &GroupScheduleTab::deleteRequested, this, &GroupDetailsScreen::_deleteSession);

    m_statistics = new GroupStatisticsTab;

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("groupTabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->addTab(m_students, AppIcons::icon(AppIcon::groups, ToneColors::of(Tone::purple).strong),
        QStringLiteral("الطلاب"));
    m_tabs->addTab(m_schedule, AppIcons::icon(AppIcon::calendar, ToneColors::of(Tone::purple).strong),
        QStringLiteral("الجدول"));
    m_tabs->addTab(m_statistics, AppIcons::icon(AppIcon::analytics, ToneColors::of(Tone::purple).strong),
        QStringLiteral("الإحصائيات"));
    m_tabs->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { font-weight: bold; }"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    // The stretch factor gives the tabs all the height that the header leaves.
    column->addWidget(m_tabs, 1);

    // Floats over every tab at the far end of the bottom edge.
    m_enroll
        = new AppButton(QStringLiteral("تسجيل طالب"), AppButtonType::primary, AppButtonSize::large, this);
    m_enroll->setObjectName(QStringLiteral("enrollStudentButton"));
    m_enroll->setIcon(AppIcons::icon(AppIcon::person, Qt::white));
    connect(m_enroll, &AppButton::clicked, this, &GroupDetailsScreen::_showEnrollStudentDialog);
    // Must follow the creation of m_enroll, because render ends by placing that button.
    render();
}

void GroupDetailsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeEnrollButton();
}

// Pins the button 20 pixels from the bottom and from the trailing side. On an 800 by 600 page with
// a 160 by 48 button, y is 600 - 48 - 20 = 532, and x is 20 right to left or 800 - 160 - 20 = 620
// left to right. No layout manages the button, so this runs on each resize and each render.
void GroupDetailsScreen::placeEnrollButton()
{
    m_enroll->resize(m_enroll->sizeHint());
    const int margin = 20;
    const int y = height() - m_enroll->height() - margin;
    const int x = layoutDirection() == Qt::RightToLeft ? margin : width() - m_enroll->width() - margin;
    m_enroll->move(x, y);
    // Keeps the button above the tab widget, which covers the same area.
    m_enroll->raise();
}

// Redraws the whole page from the current state and keeps nothing of its own, so it can be
// repeated freely. An open slot editor is included: its checking state follows isCheckingSlot.
void GroupDetailsScreen::render()
{
    const GroupDetailsState &state = m_bloc.state();
    m_header->setGroup(state._group);
    m_students->render(state);
    m_schedule->render(state._group, state.slotsFromBackend, state.isSavingSlot);
    m_statistics->setGroup(state._group);
    if (m_slotDialog)
        m_slotDialog->setChecking(state.isCheckingSlot);
    placeEnrollButton();
}

void GroupDetailsScreen::reload()
{
    m_bloc.add(LoadGroupDetails {});
}

// Handles the holder's one-off results, which are not part of the state and so would not show up
// in render. A kind without a case here would pass silently.
void GroupDetailsScreen::showNotice(GroupDetailsNotice kind, const QString &message)
{
    switch (kind) {
    case GroupDetailsNotice::enrollmentsLoadFailed: {
        SnackBar *bar = SnackBar::show(this, message, SnackBarKind::failure);
        // The action may be pressed after the page is gone, so it holds a guarded pointer instead
        // of this.
        QPointer<GroupDetailsScreen> self(this);
        bar->setAction(QStringLiteral("إعادة تحميل"), [self] {
            if (self)
                self->reload();
        });
        return;
    }
    case GroupDetailsNotice::deleted: {
        // The message belongs to the window, so it outlives this page.
        QWidget *host = window();
        // The window is fetched before the pop because the page may no longer belong to it
        // afterwards. Nothing below this touches the page's members.
        if (AppRouter *router = AppRouter::of(this))
            router->pop();
        SnackBar::show(host, message, SnackBarKind::success);
        return;
    }
    case GroupDetailsNotice::transferred:
        if (m_transferDialog)
            m_transferDialog->accept();
        SnackBar::show(this, message, SnackBarKind::success);
        return;
    case GroupDetailsNotice::transferFailed:
        // Undoes the setBusy(true) made when the target was chosen, so another target can be tried
        // in the same dialog.
        if (m_transferDialog)
            m_transferDialog->setBusy(false);
        SnackBar::show(this, message, SnackBarKind::failure);
        return;
    case GroupDetailsNotice::noTransferTarget:
        SnackBar::show(this, message, SnackBarKind::warning);
        return;
    case GroupDetailsNotice::slotSaved:
    case GroupDetailsNotice::withdrawn:
        SnackBar::show(this, message, SnackBarKind::success);
        return;
    case GroupDetailsNotice::slotSaveFailed:
    case GroupDetailsNotice::withdrawFailed:
    case GroupDetailsNotice::smartSessionFailed:
    case GroupDetailsNotice::deleteFailed:
        SnackBar::show(this, message, SnackBarKind::failure);
        return;
    }
}

void GroupDetailsScreen::_showOptions()
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("groupOptionsSheet"));
    content->setWindowTitle(QStringLiteral("خيارات المجموعة"));
    StyleRole::set(content, StyleRole::bottomSheet);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 20, 16, 20);
    column->setSpacing(6);
    QPushButton *edit = sheetEntry(QStringLiteral("optionEditGroup"), QStringLiteral("تعديل المجموعة"),
        AppIcon::edit, Tone::blue, false);
    QPushButton *addSlot = sheetEntry(QStringLiteral("optionAddSlot"), QStringLiteral("إضافة موعد جدول جديد"),
        AppIcon::clock, Tone::purple, false);
    // Uses the same canChangeSlots test as _deleteSession, read when the sheet opens.
    addSlot->setEnabled(m_bloc.state().canChangeSlots());
    QPushButton *remove = sheetEntry(QStringLiteral("optionDeleteGroup"), QStringLiteral("حذف المجموعة"),
        AppIcon::remove, Tone::red, true);
    column->addWidget(edit);
    column->addWidget(addSlot);
    column->addWidget(remove);
    column->addStretch(1);
    // The sheet is opened before the entries are connected because each handler needs the sheet to
    // close it. Closing comes first there, so that the next dialog does not open on top of it.
    BottomSheet *sheet = BottomSheet::open(this, content, 0.3, 20);
    connect(edit, &QPushButton::clicked, this, [this, sheet] {
        sheet->close();
        _editGroup();
    });
    connect(addSlot, &QPushButton::clicked, this, [this, sheet] {
        sheet->close();
        _showAddSessionDialog();
    });
    connect(remove, &QPushButton::clicked, this, [this, sheet] {
        sheet->close();
        _confirmDeleteGroup();
    });
}

// Edits the group as last loaded or saved, not as it was handed in. The dialog's callback then
// reloads the page, unless the page has been destroyed by that time.
void GroupDetailsScreen::_editGroup()
{
    QPointer<GroupDetailsScreen> self(this);
    AddEditGroupDialog::ask(m_services.dialog(), m_bloc.state()._group, this, [self] {
        if (self)
            self->reload();
    });
}

// Only asks the question. Confirming sends the delete event, and the page stays until the deleted
// notice pops it; a failed delete leaves it open with a message.
void GroupDetailsScreen::_confirmDeleteGroup()
{
    auto *dialog = new ConfirmDialog(QStringLiteral("تأكيد حذف المجموعة"),
        QStringLiteral("هل أنت متأكد من حذف مجموعة \"") + m_bloc.state()._group.groupName
            + QStringLiteral("\"؟\nسيتم حذف جميع البيانات والمواعيد المرتبطة بها."),
        QStringLiteral("إلغاء"), QStringLiteral("حذف"),
        { QStringLiteral("deleteGroupDialog"), QStringLiteral("deleteGroupQuestion"),
            QStringLiteral("deleteGroupCancel"), QStringLiteral("deleteGroupConfirm") },
        true, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    connect(dialog, &ConfirmDialog::confirmed, this, [this] { m_bloc.add(DeleteDetailedGroup {}); });
    // open() returns at once, so the answer can arrive only through the confirmed signal. The
    // dialog deletes itself on closing.
    dialog->open();
}
