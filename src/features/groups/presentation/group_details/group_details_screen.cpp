#include "features/groups/presentation/group_details/group_details_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/error/app_exceptions.h"
#include "core/routing/app_router.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"
#include "features/groups/data/groups_repository.h"
#include "features/groups/presentation/add_edit_group_dialog.h"
#include "features/groups/presentation/group_details/group_details_header.h"
#include "features/groups/presentation/group_details/group_schedule_tab.h"
#include "features/groups/presentation/group_details/group_statistics_tab.h"
#include "features/groups/presentation/group_details/group_students_tab.h"
#include "platform/async.h"
#include "platform/console.h"
#include "platform/service_locator.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/snack_bar.h"

namespace {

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
    connect(
        m_students, &GroupStudentsTab::enrollRequested, this, &GroupDetailsScreen::_showEnrollStudentDialog);
    connect(m_students, &GroupStudentsTab::collectRequested, this,
        [this](const StudentGroupEnrollment &enrollment) {
            Async::start(_quickCollectFromStudent(enrollment));
        });
    connect(m_students, &GroupStudentsTab::transferRequested, this,
        [this](const StudentGroupEnrollment &enrollment) { Async::start(_transferStudent(enrollment)); });
    connect(m_students, &GroupStudentsTab::withdrawRequested, this,
        [this](const StudentGroupEnrollment &enrollment) { Async::start(_withdrawStudent(enrollment)); });

    m_schedule = new GroupScheduleTab;
    connect(m_schedule, &GroupScheduleTab::smartAttendanceRequested, this,
        [this] { Async::start(_startSmartAttendance()); });
    connect(m_schedule, &GroupScheduleTab::manualAttendanceRequested, this,
        [this] { Async::start(openManualAttendance()); });
    connect(
        m_schedule, &GroupScheduleTab::addRequested, this, [this] { Async::start(_showAddSessionDialog()); });
    connect(m_schedule, &GroupScheduleTab::editRequested, this, [this](int position) {
        if (position >= 0 && position < m_state._group.sessions.size())
            Async::start(_editSessionDialog(m_state._group.sessions.at(position), position));
    });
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
    column->addWidget(m_tabs, 1);

    // Floats over every tab at the far end of the bottom edge.
    m_enroll
        = new AppButton(QStringLiteral("تسجيل طالب"), AppButtonType::primary, AppButtonSize::large, this);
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
        Console::print(QStringLiteral("⚠️ [GroupDetails] Failed to refresh group details: ")
            + errorText(std::current_exception()));
    }
    if (!self)
        co_return;

    QList<StudentGroupEnrollment> enrollments;
    bool enrollmentsFailed = false;
    try {
        enrollments = co_await groups.getGroupEnrollments(id);
    } catch (...) {
        enrollmentsFailed = true;
        Console::print(QStringLiteral("⚠️ [GroupDetails] Failed to load enrollments: ")
            + errorText(std::current_exception()));
    }
    if (!self)
        co_return;
    if (enrollmentsFailed && generation == m_loadGeneration) {
        SnackBar *bar = SnackBar::show(this,
            QStringLiteral("تعذّر تحميل قائمة الطلاب — تحقق من الاتصال وأعد المحاولة"), SnackBarKind::failure);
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
        Console::print(QStringLiteral("⚠️ [GroupDetails] Failed to load payment status: ")
            + errorText(std::current_exception()));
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
    QPushButton *edit = sheetEntry(QStringLiteral("optionEditGroup"), QStringLiteral("تعديل المجموعة"),
        AppIcon::edit, Tone::blue, false);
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
        { QStringLiteral("deleteGroupDialog"), QStringLiteral("deleteGroupQuestion"),
            QStringLiteral("deleteGroupCancel"), QStringLiteral("deleteGroupConfirm") },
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
            SnackBar::show(this, QStringLiteral("فشل حذف المجموعة: ") + errorText(std::current_exception()),
                SnackBarKind::failure);
    }
}
