#include "features/students/presentation/details/student_subjects_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include "core/error/app_exceptions.h"
#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"
#include "core/utils/form_utils.h"
#include "features/students/data/students_repository.h"
#include "features/students/presentation/details/manage_subjects_dialog.h"
#include "features/students/presentation/widgets/roster_style.h"
#include "features/students/presentation/widgets/tinted_pill.h"
#include "features/subjects/data/subjects_repository.h"
#include "platform/async.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/snack_bar.h"

namespace {

QString pick(QStringView arabic, QStringView english)
{
    return AppStrings::of().pick(arabic, english);
}

QJsonObject courseOf(const QJsonObject &row)
{
    return row.value(QStringLiteral("courses")).toObject();
}

// The course ids of the rows in their order, once each; rows without one are skipped.
QStringList courseIdsOf(const QList<QJsonObject> &rows)
{
    QStringList ids;
    for (const QJsonObject &row : rows) {
        const QJsonValue id = courseOf(row).value(QStringLiteral("id"));
        const QString text = id.isString() ? id.toString() : id.isDouble() ? QString::number(id.toInteger()) : QString();
        if (!text.isEmpty() && !ids.contains(text))
            ids.append(text);
    }
    return ids;
}

} // namespace

std::optional<_SubjectRow::Content> _SubjectRow::contentOf(const QJsonObject &courseRow)
{
    if (!courseRow.value(QStringLiteral("courses")).isObject())
        return std::nullopt;
    const QJsonObject course = courseOf(courseRow);
    const QJsonValue name = course.value(QStringLiteral("name"));
    const double fee = course.value(QStringLiteral("fee")).toDouble(0);
    const bool isActive = courseRow.value(QStringLiteral("status")).toString() == QStringLiteral("active");
    return Content{name.isString() ? name.toString() : pick(u"غير محدد", u"Not set"), pick(u"غير محدد", u"Not set"),
                   QStringLiteral("--"),
                   fee > 0 ? FormUtils::fixedHalfUp(fee, 0) + pick(u" ج", u" EGP")
                           : pick(u"حسب جدول الأسعار", u"Per the price list"),
                   isActive ? pick(u"نشط", u"Active") : pick(u"غير نشط", u"Inactive")};
}

_SubjectRow::_SubjectRow(const QString &objectName, const Content &content, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(objectName);
    StyleRole::set(this, StyleRole::outlinedCard);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    auto *icon = new QLabel;
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(AppIcons::pixmap(AppIcon::book, 22, RosterStyle::blue, devicePixelRatioF()));
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;")
                            .arg(RosterStyle::tint(RosterStyle::blue, 0.14).name(QColor::HexArgb)));
    row->addWidget(icon);

    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    auto *name = new QLabel(content.courseName);
    name->setObjectName(QStringLiteral("subjectName"));
    name->setFont(AppTypography::titleSmallStyle().withWeight(700).font());
    auto *teacher = new QLabel(pick(u"المعلم: ", u"Teacher: ") + content.teacherText);
    teacher->setObjectName(QStringLiteral("subjectTeacher"));
    StyleRole::set(teacher, StyleRole::mutedText);
    names->addWidget(name, 0, Qt::AlignLeading);
    names->addWidget(teacher, 0, Qt::AlignLeading);
    row->addLayout(names, 1);

    auto *schedule = new QLabel(content.scheduleText);
    schedule->setObjectName(QStringLiteral("subjectSchedule"));
    StyleRole::set(schedule, StyleRole::mutedText);
    row->addWidget(schedule);
    auto *fee = new QLabel(content.feeText);
    fee->setObjectName(QStringLiteral("subjectFee"));
    fee->setFont(AppTypography::titleSmallStyle().withWeight(700).font());
    row->addWidget(fee);
    auto *status = new TintedPill(QStringLiteral("subjectStatus"));
    status->setContent(content.statusText, RosterStyle::green);
    row->addWidget(status);
}

_SubjectsTab::_SubjectsTab(StudentsRepository &students, SubjectsRepository &subjects, QList<QJsonObject> courseRows,
                           QString studentId, std::function<void()> refresh, QWidget *parent)
    : QWidget(parent)
    , m_students(students)
    , m_subjects(subjects)
    , m_courseRows(std::move(courseRows))
    , m_studentId(std::move(studentId))
    , m_refresh(std::move(refresh))
    , m_manageButton(new AppButton(pick(u"إدارة المواد", u"Manage subjects"), AppButtonType::outlined))
{
    setObjectName(QStringLiteral("subjectsTab"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto *headingRow = new QHBoxLayout;
    auto *heading = new QLabel(pick(u"المواد المسجلة (", u"Enrolled subjects (") + QString::number(m_courseRows.size())
                               + QStringLiteral(")"));
    heading->setObjectName(QStringLiteral("subjectsHeading"));
    heading->setFont(AppTypography::titleMediumStyle().withWeight(700).font());
    headingRow->addWidget(heading, 1);
    m_manageButton->setObjectName(QStringLiteral("manageSubjectsButton"));
    m_manageButton->setIcon(RosterStyle::icon(QStringLiteral("edit"), RosterStyle::blue));
    headingRow->addWidget(m_manageButton);
    column->addLayout(headingRow);
    connect(m_manageButton, &AppButton::clicked, this, [this] { Async::start(_showManageSubjectsDialog()); });

    if (m_courseRows.isEmpty()) {
        auto *empty = new QLabel(pick(u"لا توجد مواد مسجلة", u"No enrolled subjects"));
        empty->setObjectName(QStringLiteral("noSubjectsText"));
        empty->setAlignment(Qt::AlignCenter);
        StyleRole::set(empty, StyleRole::mutedText);
        column->addWidget(empty, 1);
        return;
    }
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    for (qsizetype i = 0; i < m_courseRows.size(); ++i) {
        if (const std::optional<_SubjectRow::Content> content = _SubjectRow::contentOf(m_courseRows.at(i)))
            rows->addWidget(new _SubjectRow(QStringLiteral("subjectRow_%1").arg(i), *content));
    }
    rows->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("subjectsList"));
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    column->addWidget(scroll, 1);
}

void _SubjectsTab::setSaving(bool saving)
{
    m_isSaving = saving;
    m_manageButton->setEnabled(!saving);
}

QCoro::Task<> _SubjectsTab::_showManageSubjectsDialog()
{
    QPointer<_SubjectsTab> self(this);
    QList<Subject> all;
    try {
        all = co_await m_subjects.getSubjects();
    } catch (...) {
        // Without the centre's subjects there is nothing to choose from: say so instead of failing quietly.
        if (self)
            SnackBar::show(this, pick(u"فشل تحديث المواد: ", u"Failed to update the subjects: ")
                                     + errorText(std::current_exception()),
                           SnackBarKind::failure);
        co_return;
    }
    if (!self)
        co_return;
    const QStringList initial = courseIdsOf(m_courseRows);
    const std::optional<QStringList> chosen = co_await ManageSubjectsDialog::ask(this, all, initial);
    if (!self || !chosen || QSet<QString>(chosen->begin(), chosen->end()) == QSet<QString>(initial.begin(), initial.end()))
        co_return;

    setSaving(true);
    try {
        co_await m_students.updateStudentSubjects(m_studentId, *chosen);
        if (self) {
            SnackBar::show(this, pick(u"تم تحديث المواد بنجاح", u"Subjects updated"), SnackBarKind::success);
            m_refresh();
        }
    } catch (...) {
        if (self)
            SnackBar::show(this, pick(u"فشل تحديث المواد: ", u"Failed to update the subjects: ")
                                     + errorText(std::current_exception()),
                           SnackBarKind::failure);
    }
    if (self)
        setSaving(false);
}
