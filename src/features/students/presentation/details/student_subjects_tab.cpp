/*
 * Shows a student's enrolled courses under a heading with their number and a button for changing
 * them. The tab passes each course through StudentSubjectRow::contentOf, which turns it into
 * display texts or nothing, and builds a row only when there are texts. The row itself just lays
 * out finished strings and knows nothing of the course. The tab changes no enrolment: a click on
 * the button leaves as manageRequested for the owner to act on. Courses and saving state are taken
 * at construction, so a change in either needs a new tab.
 */
#include "features/students/presentation/details/student_subjects_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"
#include "core/utils/form_utils.h"
#include "features/students/presentation/widgets/roster_style.h"
#include "features/students/presentation/widgets/tinted_pill.h"
#include "shared/widgets/app_button.h"

namespace {

QString pick(QStringView arabic, QStringView english)
{
    return AppStrings::of().pick(arabic, english);
}

} // namespace

// Prepares the row's texts without creating a widget. An empty result tells the caller to leave
// the course out, so it must be checked before it is dereferenced.
std::optional<StudentSubjectRow::Content> StudentSubjectRow::contentOf(const StudentCourse &course)
{
    if (!course.hasCourse)
        return std::nullopt;
    const double fee = course.fee;
    // The braces fill Content by position, so these values must stay in the order of its fields:
    // name, teacher, schedule, fee, status. All are strings, and a swap would still compile. A fee
    // of 250 reads "250 EGP" in English, while 0 or less gives the price list wording instead of
    // an amount.
    return Content { course.courseName.value_or(pick(u"غير محدد", u"Not set")), pick(u"غير محدد", u"Not set"),
        QStringLiteral("--"),
        fee > 0 ? FormUtils::fixedHalfUp(fee, 0) + pick(u" ج", u" EGP")
                : pick(u"حسب جدول الأسعار", u"Per the price list"),
        course.isActive ? pick(u"نشط", u"Active") : pick(u"غير نشط", u"Inactive") };
}

StudentSubjectRow::StudentSubjectRow(const QString &objectName, const Content &content, QWidget *parent)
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
    // HexArgb keeps the tint's alpha in the style sheet, which the default name format would drop.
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
    // The names column alone has a stretch factor, so it takes the spare width and pushes
    // schedule, fee and status to the end of the row.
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

// The button is created without a parent and becomes a child of the tab once its heading row joins
// the tab's column.
StudentSubjectsTab::StudentSubjectsTab(const StudentCourses &courses, bool isSaving, QWidget *parent)
    : QWidget(parent)
    , m_isSaving(isSaving)
    , m_manageButton(new AppButton(pick(u"إدارة المواد", u"Manage subjects"), AppButtonType::outlined))
{
    setObjectName(QStringLiteral("subjectsTab"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto *headingRow = new QHBoxLayout;
    auto *heading = new QLabel(pick(u"المواد المسجلة (", u"Enrolled subjects (")
        + QString::number(courses.size()) + QStringLiteral(")"));
    heading->setObjectName(QStringLiteral("subjectsHeading"));
    heading->setFont(AppTypography::titleMediumStyle().withWeight(700).font());
    headingRow->addWidget(heading, 1);
    m_manageButton->setObjectName(QStringLiteral("manageSubjectsButton"));
    m_manageButton->setIcon(RosterStyle::icon(QStringLiteral("edit"), RosterStyle::blue));
    headingRow->addWidget(m_manageButton);
    column->addLayout(headingRow);
    m_manageButton->setEnabled(!isSaving);
    // Connects signal to signal; the checked flag of the click is dropped because manageRequested
    // takes no argument.
    connect(m_manageButton, &AppButton::clicked, this, &StudentSubjectsTab::manageRequested);

    // Heading and button are already in place here, so a student without courses can still be
    // given some.
    if (courses.isEmpty()) {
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
    // Object names use the index in `courses`, not the position on screen: if the second of three
    // courses yields no content, the rows are subjectRow_0 and subjectRow_2.
    for (qsizetype i = 0; i < courses.size(); ++i) {
        if (const std::optional<StudentSubjectRow::Content> content
            = StudentSubjectRow::contentOf(courses.at(i)))
            rows->addWidget(new StudentSubjectRow(QStringLiteral("subjectRow_%1").arg(i), *content));
    }
    rows->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("subjectsList"));
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    column->addWidget(scroll, 1);
}
