#include "features/groups/presentation/group_details/group_details_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QVariantMap>

#include "core/error/app_exceptions.h"
#include "core/routing/app_router.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"
#include "core/utils/slot_times.h"
#include "features/attendance/data/attendance_repository.h"
#include "features/groups/data/groups_repository.h"
#include "features/groups/presentation/add_edit_group_dialog.h"
#include "features/groups/presentation/group_details/group_details_header.h"
#include "features/groups/presentation/group_details/group_schedule_tab.h"
#include "features/groups/presentation/group_details/group_slot_dialog.h"
#include "features/groups/presentation/group_details/group_statistics_tab.h"
#include "features/groups/presentation/group_details/group_student_card.h"
#include "features/groups/presentation/group_details/group_students_tab.h"
#include "features/groups/presentation/group_details/group_transfer_dialog.h"
#include "features/groups/presentation/smart_enrollment_dialog.h"
#include "features/rooms/data/rooms_repository.h"
#include "features/schedule/data/schedule_repository.h"
#include "features/schedule/domain/schedule_validator.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/ids.h"
#include "platform/service_locator.h"
#include "shared/models/week_days.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/snack_bar.h"

namespace {

constexpr qint64 onTimeSeconds = 15 * 60;
constexpr qint64 sessionSeconds = 90 * 60;

QString failure()
{
    return errorText(std::current_exception());
}

std::optional<QString> roomClash(const QList<ScheduleSession> &existing, const ScheduleSession &candidate)
{
    const ValidationResult result = ScheduleValidator::validateSession(existing, candidate);
    if (result.type == ConflictType::roomOccupied)
        return result.message.value_or(QString());
    return std::nullopt;
}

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

} // namespace

GroupDetailsScreen::GroupDetailsScreen(const Group &group, QWidget *parent)
    : QWidget(parent)
    , group(group)
    , m_services(*ServiceLocator::instance().get<GroupDetailsServices>())
{
    setObjectName(QStringLiteral("groupDetailsScreen"));
    m_state._group = group;
    buildUi();
    Async::start(_loadGroupData());
}

GroupDetailsScreen::~GroupDetailsScreen() = default;

void GroupDetailsScreen::buildUi()
{
    StyleRole::set(this, StyleRole::page);
    m_header = new GroupDetailsHeader;
    connect(m_header, &GroupDetailsHeader::backRequested, this, [this] {
        if (AppRouter *router = AppRouter::of(this))
            router->pop();
    });
    connect(m_header, &GroupDetailsHeader::editRequested, this, &GroupDetailsScreen::_editGroup);
    connect(m_header, &GroupDetailsHeader::optionsRequested, this, &GroupDetailsScreen::_showOptions);

    m_students = new GroupStudentsTab;
    connect(m_students, &GroupStudentsTab::retryRequested, this, &GroupDetailsScreen::reload);
    connect(m_students, &GroupStudentsTab::enrollRequested, this, &GroupDetailsScreen::_showEnrollStudentDialog);
    connect(m_students, &GroupStudentsTab::collectRequested, this,
            [this](const StudentGroupEnrollment &enrollment) { Async::start(_quickCollectFromStudent(enrollment)); });
    connect(m_students, &GroupStudentsTab::transferRequested, this,
            [this](const StudentGroupEnrollment &enrollment) { Async::start(_transferStudent(enrollment)); });
    connect(m_students, &GroupStudentsTab::withdrawRequested, this,
            [this](const StudentGroupEnrollment &enrollment) { Async::start(_withdrawStudent(enrollment)); });

    m_schedule = new GroupScheduleTab;
    connect(m_schedule, &GroupScheduleTab::smartAttendanceRequested, this, [this] { Async::start(_startSmartAttendance()); });
    connect(m_schedule, &GroupScheduleTab::manualAttendanceRequested, this, [this] { Async::start(openManualAttendance()); });
    connect(m_schedule, &GroupScheduleTab::addRequested, this, [this] { Async::start(_showAddSessionDialog()); });
    connect(m_schedule, &GroupScheduleTab::editRequested, this, [this](int position) {
        if (position >= 0 && position < m_state._group.sessions.size())
            Async::start(_editSessionDialog(m_state._group.sessions.at(position), position));
    });
    connect(m_schedule, &GroupScheduleTab::deleteRequested, this, &GroupDetailsScreen::_deleteSession);

    m_statistics = new GroupStatisticsTab;

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("groupTabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->addTab(m_students, AppIcons::icon(AppIcon::groups, ToneColors::of(Tone::purple).strong), QStringLiteral("الطلاب"));
    m_tabs->addTab(m_schedule, AppIcons::icon(AppIcon::calendar, ToneColors::of(Tone::purple).strong), QStringLiteral("الجدول"));
    m_tabs->addTab(m_statistics, AppIcons::icon(AppIcon::analytics, ToneColors::of(Tone::purple).strong),
                   QStringLiteral("الإحصائيات"));
    m_tabs->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { font-weight: bold; }"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(m_tabs, 1);

    // Floats over every tab at the far end of the bottom edge.
    m_enroll = new AppButton(QStringLiteral("تسجيل طالب"), AppButtonType::primary, AppButtonSize::large, this);
    m_enroll->setObjectName(QStringLiteral("enrollStudentButton"));
    m_enroll->setIcon(AppIcons::icon(AppIcon::person, Qt::white));
    connect(m_enroll, &AppButton::clicked, this, &GroupDetailsScreen::_showEnrollStudentDialog);
    render();
}

void GroupDetailsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeEnrollButton();
}

void GroupDetailsScreen::placeEnrollButton()
{
    m_enroll->resize(m_enroll->sizeHint());
    const int margin = 20;
    const int y = height() - m_enroll->height() - margin;
    const int x = layoutDirection() == Qt::RightToLeft ? margin : width() - m_enroll->width() - margin;
    m_enroll->move(x, y);
    m_enroll->raise();
}

void GroupDetailsScreen::render()
{
    m_state._isLoading = m_isReading || m_state.isSavingSlot || m_isStartingSmart;
    m_header->setGroup(m_state._group);
    m_students->render(m_state);
    m_schedule->render(m_state._group, m_state.slotsFromBackend, m_state.isSavingSlot);
    m_statistics->setGroup(m_state._group);
    placeEnrollButton();
}

void GroupDetailsScreen::reload()
{
    Async::start(_loadGroupData());
}

QCoro::Task<> GroupDetailsScreen::_loadGroupData()
{
    QPointer<GroupDetailsScreen> self(this);
    const quint64 generation = ++m_loadGeneration;
    const quint64 slotSaves = m_slotSaves;
    m_isReading = true;
    m_state._enrollmentsLoadFailed = false;
    render();
    GroupsRepository &groups = m_services.groups;
    const QString id = group.id;

    std::optional<FetchedGroup> fetched;
    try {
        fetched = co_await groups.fetchGroup(id);
    } catch (...) {
        Console::print(QStringLiteral("⚠️ [GroupDetails] Failed to refresh group details: ") + failure());
    }
    if (!self)
        co_return;

    QList<StudentGroupEnrollment> enrollments;
    bool enrollmentsFailed = false;
    try {
        enrollments = co_await groups.getGroupEnrollments(id);
    } catch (...) {
        enrollmentsFailed = true;
        Console::print(QStringLiteral("⚠️ [GroupDetails] Failed to load enrollments: ") + failure());
    }
    if (!self)
        co_return;
    if (enrollmentsFailed && generation == m_loadGeneration) {
        SnackBar *bar = SnackBar::show(this, QStringLiteral("تعذّر تحميل قائمة الطلاب — تحقق من الاتصال وأعد المحاولة"),
                                       SnackBarKind::failure);
        bar->setAction(QStringLiteral("إعادة تحميل"), [self] {
            if (self)
                self->reload();
        });
    }

    QHash<QString, QJsonObject> payments;
    try {
        const QList<QJsonObject> rows = co_await groups.getGroupPaymentStatus(id);
        for (const QJsonObject &row : rows) {
            const QJsonValue studentId = row.value(QStringLiteral("student_id"));
            if (studentId.isString() && !studentId.toString().isEmpty())
                payments.insert(studentId.toString(), row);
        }
    } catch (...) {
        Console::print(QStringLiteral("⚠️ [GroupDetails] Failed to load payment status: ") + failure());
    }
    if (!self || generation != m_loadGeneration)
        co_return;

    // A slot saved while this load ran is newer than the group it read.
    if (fetched && slotSaves == m_slotSaves) {
        m_state._group = fetched->group;
        m_state.slotsFromBackend = fetched->fromBackend;
    }
    m_state._enrollments = enrollments;
    m_state._enrollmentsLoadFailed = enrollmentsFailed;
    m_state._paymentStatusByStudent = payments;
    m_isReading = false;
    render();
}

void GroupDetailsScreen::_showOptions()
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("groupOptionsSheet"));
    StyleRole::set(content, StyleRole::bottomSheet);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 20, 16, 20);
    column->setSpacing(6);
    QPushButton *edit = sheetEntry(QStringLiteral("optionEditGroup"), QStringLiteral("تعديل المجموعة"), AppIcon::edit,
                                   Tone::blue, false);
    QPushButton *addSlot = sheetEntry(QStringLiteral("optionAddSlot"), QStringLiteral("إضافة موعد جدول جديد"),
                                      AppIcon::clock, Tone::purple, false);
    addSlot->setEnabled(canChangeSlots());
    QPushButton *remove = sheetEntry(QStringLiteral("optionDeleteGroup"), QStringLiteral("حذف المجموعة"),
                                     AppIcon::remove, Tone::red, true);
    column->addWidget(edit);
    column->addWidget(addSlot);
    column->addWidget(remove);
    column->addStretch(1);
    BottomSheet *sheet = BottomSheet::open(this, content, 0.3, 20);
    connect(edit, &QPushButton::clicked, this, [this, sheet] {
        sheet->close();
        _editGroup();
    });
    connect(addSlot, &QPushButton::clicked, this, [this, sheet] {
        sheet->close();
        Async::start(_showAddSessionDialog());
    });
    connect(remove, &QPushButton::clicked, this, [this, sheet] {
        sheet->close();
        _confirmDeleteGroup();
    });
}

void GroupDetailsScreen::_editGroup()
{
    QPointer<GroupDetailsScreen> self(this);
    AddEditGroupDialog::ask(m_services.dialog(), m_state._group, this, [self] {
        if (self)
            self->reload();
    });
}

void GroupDetailsScreen::_confirmDeleteGroup()
{
    auto *dialog = new ConfirmDialog(QStringLiteral("تأكيد حذف المجموعة"),
                                     QStringLiteral("هل أنت متأكد من حذف مجموعة \"") + m_state._group.groupName
                                         + QStringLiteral("\"؟\nسيتم حذف جميع البيانات والمواعيد المرتبطة بها."),
                                     QStringLiteral("إلغاء"), QStringLiteral("حذف"),
                                     {QStringLiteral("deleteGroupDialog"), QStringLiteral("deleteGroupQuestion"),
                                      QStringLiteral("deleteGroupCancel"), QStringLiteral("deleteGroupConfirm")},
                                     true, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    connect(dialog, &ConfirmDialog::confirmed, this, [this] { Async::start(deleteGroup()); });
    dialog->open();
}

QCoro::Task<> GroupDetailsScreen::deleteGroup()
{
    QPointer<GroupDetailsScreen> self(this);
    try {
        co_await m_services.groups.deleteGroup(m_state._group.id);
        if (!self)
            co_return;
        // The message belongs to the window, so it outlives this page.
        QWidget *host = window();
        if (AppRouter *router = AppRouter::of(this))
            router->pop();
        SnackBar::show(host, QStringLiteral("تم حذف المجموعة بنجاح"), SnackBarKind::success);
    } catch (...) {
        if (self)
            SnackBar::show(this, QStringLiteral("فشل حذف المجموعة: ") + failure(), SnackBarKind::failure);
    }
}

QCoro::Task<QList<Room>> GroupDetailsScreen::roomsForDialog()
{
    try {
        co_return co_await m_services.rooms.getRooms();
    } catch (...) {
        co_return QList<Room>{};
    }
}

QCoro::Task<> GroupDetailsScreen::_showAddSessionDialog()
{
    if (!canChangeSlots())
        co_return;
    QPointer<GroupDetailsScreen> self(this);
    const QList<Room> rooms = co_await roomsForDialog();
    if (!self)
        co_return;
    openSlotDialog(new GroupSlotDialog(GroupSlotDialog::Mode::add, GroupSlotDraft::forNew(), rooms, this), std::nullopt);
}

QCoro::Task<> GroupDetailsScreen::_editSessionDialog(ScheduleSession slot, int position)
{
    if (!canChangeSlots())
        co_return;
    QPointer<GroupDetailsScreen> self(this);
    const QList<Room> rooms = co_await roomsForDialog();
    if (!self)
        co_return;
    openSlotDialog(new GroupSlotDialog(GroupSlotDialog::Mode::edit, GroupSlotDraft::forSlot(slot), rooms, this), position);
}

void GroupDetailsScreen::openSlotDialog(GroupSlotDialog *dialog, std::optional<int> position)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    QPointer<GroupSlotDialog> guarded(dialog);
    connect(dialog, &GroupSlotDialog::saveRequested, this, [this, guarded, position](const GroupSlotDraft &draft) {
        Async::start(checkAndSave(guarded, position, draft));
    });
    dialog->open();
}

QCoro::Task<> GroupDetailsScreen::checkAndSave(QPointer<GroupSlotDialog> dialog, std::optional<int> position,
                                               GroupSlotDraft draft)
{
    if (!dialog)
        co_return;
    // Another change is being saved: the dialog stays open for another try.
    if (m_state.isSavingSlot)
        co_return;
    if (!m_state.slotsFromBackend) {
        dialog->refuse(GroupScheduleTab::notLoadedNotice());
        co_return;
    }
    if (draft.endsPastMidnight()) {
        dialog->refuse(SlotTimes::pastMidnightNotice());
        co_return;
    }
    const Group base = m_state._group;
    if (position && (*position < 0 || *position >= base.sessions.size()))
        co_return;
    const ScheduleSession slot = position ? draft.slotFor(base, base.sessions.at(*position).id, base.sessions.at(*position).status)
                                          : draft.slotFor(base, Ids::newUuid(), SessionStatus::scheduled);
    if (!slot.roomId.isEmpty()) {
        if (const std::optional<QString> clash = roomClash(base.sessions, slot)) {
            dialog->refuse(*clash);
            co_return;
        }
        QPointer<GroupDetailsScreen> self(this);
        dialog->setChecking(true);
        QList<ScheduleSession> overlapping;
        try {
            overlapping = co_await m_services.schedule.checkScheduleConflict(slot.dayOfWeek, slot.startTime, slot.endTime);
        } catch (...) {
            Console::print(QStringLiteral("Error checking schedule conflict: ") + failure());
        }
        if (!self || !dialog)
            co_return;
        dialog->setChecking(false);
        // This group's own slots on the timetable are what the save replaces.
        overlapping.removeIf([&](const ScheduleSession &other) { return other.groupId == base.id; });
        if (const std::optional<QString> clash = roomClash(overlapping, slot)) {
            dialog->refuse(*clash);
            co_return;
        }
        if (!canChangeSlots()) {
            dialog->refuse(GroupScheduleTab::notLoadedNotice());
            co_return;
        }
    }
    dialog->accept();
    if (position)
        co_await _updateSession(*position, slot);
    else
        co_await _addNewSession(slot);
}

QCoro::Task<> GroupDetailsScreen::_addNewSession(ScheduleSession slot)
{
    QList<ScheduleSession> sessions = m_state._group.sessions;
    sessions.append(slot);
    co_await saveSlots(sessions, QStringLiteral("تم إضافة الميعاد بنجاح"), QStringLiteral("فشل إضافة الميعاد: "));
}

QCoro::Task<> GroupDetailsScreen::_updateSession(int position, ScheduleSession slot)
{
    QList<ScheduleSession> sessions = m_state._group.sessions;
    if (position < 0 || position >= sessions.size() || sessions.at(position).id != slot.id)
        co_return;
    sessions[position] = slot;
    co_await saveSlots(sessions, QStringLiteral("تم تعديل الموعد بنجاح"), QStringLiteral("فشل تعديل الموعد: "));
}

void GroupDetailsScreen::_deleteSession(int position)
{
    if (!canChangeSlots() || position < 0 || position >= m_state._group.sessions.size())
        return;
    const ScheduleSession slot = m_state._group.sessions.at(position);
    auto *dialog = new ConfirmDialog(QStringLiteral("حذف الموعد"),
                                     QStringLiteral("هل أنت متأكد من حذف موعد يوم ") + WeekDays::arabicName(slot.dayOfWeek)
                                         + QStringLiteral(" الساعة ") + GroupSlotTexts::formatTime(slot.startTime)
                                         + QStringLiteral("؟"),
                                     QStringLiteral("إلغاء"), QStringLiteral("حذف"),
                                     {QStringLiteral("deleteSlotDialog"), QStringLiteral("deleteSlotQuestion"),
                                      QStringLiteral("deleteSlotCancel"), QStringLiteral("deleteSlotConfirm")},
                                     true, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    connect(dialog, &ConfirmDialog::confirmed, this, [this, id = slot.id] {
        if (!canChangeSlots())
            return;
        QList<ScheduleSession> sessions = m_state._group.sessions;
        sessions.removeIf([&](const ScheduleSession &kept) { return kept.id == id; });
        Async::start(saveSlots(sessions, QStringLiteral("تم حذف الموعد بنجاح"), QStringLiteral("فشل حذف الموعد: ")));
    });
    dialog->open();
}

QCoro::Task<> GroupDetailsScreen::saveSlots(QList<ScheduleSession> sessions, QString successText, QString failurePrefix)
{
    QPointer<GroupDetailsScreen> self(this);
    const Group changed = m_state._group.copyWith(sessions);
    m_state.isSavingSlot = true;
    render();
    std::optional<QString> error;
    try {
        co_await m_services.groups.updateGroup(changed);
    } catch (...) {
        error = failure();
    }
    // The timetable shows these slots too.
    m_services.schedule.invalidateCache();
    if (!self)
        co_return;
    m_state.isSavingSlot = false;
    if (error) {
        render();
        SnackBar::show(this, failurePrefix + *error, SnackBarKind::failure);
        co_return;
    }
    m_state._group = changed;
    ++m_slotSaves;
    render();
    SnackBar::show(this, successText, SnackBarKind::success);
}

QCoro::Task<> GroupDetailsScreen::_withdrawStudent(StudentGroupEnrollment enrollment)
{
    QPointer<GroupDetailsScreen> self(this);
    auto *dialog = new ConfirmDialog(QStringLiteral("تأكيد السحب"),
                                     QStringLiteral("هل أنت متأكد من سحب الطالب ") + GroupStudentCard::nameOf(enrollment)
                                         + QStringLiteral(" من المجموعة؟"),
                                     QStringLiteral("إلغاء"), QStringLiteral("سحب"),
                                     {QStringLiteral("withdrawDialog"), QStringLiteral("withdrawQuestion"),
                                      QStringLiteral("withdrawCancel"), QStringLiteral("withdrawConfirm")},
                                     true, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    connect(dialog, &ConfirmDialog::confirmed, this, [self, studentId = enrollment.studentId]() {
        if (!self)
            return;
        Async::start([](QPointer<GroupDetailsScreen> page, QString groupId, QString student) -> QCoro::Task<> {
            try {
                co_await page->m_services.groups.withdrawStudentFromGroup(groupId, student);
                if (!page)
                    co_return;
                page->reload();
                SnackBar::show(page, QStringLiteral("تم سحب الطالب بنجاح"), SnackBarKind::success);
            } catch (...) {
                if (page)
                    SnackBar::show(page, QStringLiteral("فشل سحب الطالب: ") + failure(), SnackBarKind::failure);
            }
        }(self, self->group.id, studentId));
    });
    dialog->open();
    co_return;
}

QCoro::Task<> GroupDetailsScreen::_transferStudent(StudentGroupEnrollment enrollment)
{
    QPointer<GroupDetailsScreen> self(this);
    QList<Group> all;
    try {
        all = co_await m_services.groups.getGroups();
    } catch (...) {
        if (self)
            SnackBar::show(this, QStringLiteral("فشل النقل: ") + failure(), SnackBarKind::failure);
        co_return;
    }
    if (!self)
        co_return;
    QList<Group> targets;
    for (const Group &candidate : std::as_const(all)) {
        if (candidate.id != group.id && candidate.courseId == group.courseId)
            targets.append(candidate);
    }
    if (targets.isEmpty()) {
        SnackBar::show(this, QStringLiteral("لا توجد مجموعات أخرى لنفس المادة"), SnackBarKind::warning);
        co_return;
    }
    auto *dialog = new GroupTransferDialog(GroupStudentCard::nameOf(enrollment), targets, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    QPointer<GroupTransferDialog> guarded(dialog);
    connect(dialog, &GroupTransferDialog::targetChosen, this,
            [self, guarded, studentId = enrollment.studentId](const Group &target) {
                if (!self || !guarded)
                    return;
                guarded->setBusy(true);
                Async::start([](QPointer<GroupDetailsScreen> page, QPointer<GroupTransferDialog> asked, QString from,
                                QString student, QString to) -> QCoro::Task<> {
                    try {
                        co_await page->m_services.groups.transferStudentToGroup(from, student, to);
                        if (asked)
                            asked->accept();
                        if (!page)
                            co_return;
                        page->reload();
                        SnackBar::show(page, QStringLiteral("تم نقل الطالب بنجاح"), SnackBarKind::success);
                    } catch (...) {
                        if (asked)
                            asked->setBusy(false);
                        if (page)
                            SnackBar::show(page, QStringLiteral("فشل النقل: ") + failure(), SnackBarKind::failure);
                    }
                }(self, guarded, self->group.id, studentId, target.id));
            });
    dialog->open();
}

QCoro::Task<> GroupDetailsScreen::_quickCollectFromStudent(StudentGroupEnrollment enrollment)
{
    QPointer<GroupDetailsScreen> self(this);
    AppRouter *router = AppRouter::of(this);
    if (!router)
        co_return;
    const QVariantMap extra{{QStringLiteral("subjectName"), m_state._group.courseName.value_or(QString())},
                            {QStringLiteral("studentId"), enrollment.studentId}};
    const QString location = QStringLiteral("/quick-collection");
    co_await router->push(location, extra);
    // The desk closes without a result: whatever it returns, a fee may have been taken.
    if (self)
        reload();
}

void GroupDetailsScreen::_showEnrollStudentDialog()
{
    QPointer<GroupDetailsScreen> self(this);
    SmartEnrollmentDialog::showFor(this, m_state._group, [self] {
        if (self)
            self->reload();
    }, m_services.groups, m_services.center);
}

QCoro::Task<> GroupDetailsScreen::_startSmartAttendance()
{
    if (m_isStartingSmart)
        co_return;
    QPointer<GroupDetailsScreen> self(this);
    m_isStartingSmart = true;
    render();
    const QDateTime now = Clock::instance().now();
    std::optional<QString> error;
    QJsonObject session;
    try {
        session = co_await m_services.attendance.createSmartSession(now.addSecs(sessionSeconds), group.id,
                                                                    now.addSecs(onTimeSeconds), now);
    } catch (...) {
        error = failure();
    }
    if (!self)
        co_return;
    m_isStartingSmart = false;
    render();
    // A session the backend never made cannot be joined by the students' phones.
    if (!error && session.value(QStringLiteral("offline")).toBool())
        error = QStringLiteral("لا يمكن بدء جلسة حضور مباشرة بدون اتصال بالإنترنت");
    if (error) {
        SnackBar::show(this, QStringLiteral("فشل بدء الحضور الذكي: ") + *error, SnackBarKind::failure);
        co_return;
    }
    AppRouter *router = AppRouter::of(this);
    if (!router || !m_services.smartAttendancePage)
        co_return;
    const QString sessionId = session.value(QStringLiteral("id")).toVariant().toString();
    co_await router->pushPage(m_services.smartAttendancePage(m_state._group.groupName, sessionId));
}

QCoro::Task<> GroupDetailsScreen::openManualAttendance()
{
    AppRouter *router = AppRouter::of(this);
    if (!router)
        co_return;
    const QString location = QStringLiteral("/attendance/take");
    const QVariantMap extra{{QStringLiteral("groupId"), group.id}};
    co_await router->push(location, extra);
}
