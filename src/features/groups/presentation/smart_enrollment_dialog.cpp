#include "features/groups/presentation/smart_enrollment_dialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/constants/educational_consts.h"
#include "core/error/app_exceptions.h"
#include "core/providers/center_provider.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "core/theme/tone_colors.h"
#include "core/utils/enum_names.h"
#include "features/groups/data/groups_repository.h"
#include "features/groups/presentation/smart_enrollment_empty_view.h"
#include "features/groups/presentation/smart_enrollment_header.h"
#include "features/groups/presentation/smart_student_card.h"
#include "platform/async.h"
#include "platform/console.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/circular_spinner.h"
#include "shared/widgets/snack_bar.h"

namespace {

constexpr int dialogWidth = 500;
constexpr int dialogMaxHeight = 600;

const QString tag = QStringLiteral("[SmartEnrollmentDialog] ");

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString flagText(bool flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

QLabel *iconLabel()
{
    auto *label = new QLabel;
    label->setFixedSize(18, 18);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QPushButton *textButton(const QString &name, const QString &text)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    StyleRole::set(button, StyleRole::textButton);
    return button;
}

// Failures of C++ code carry no trace; the console line says so rather than staying silent.
void printFailure(const QString &headline, const QString &error)
{
    Console::print(headline + error);
    Console::print(QStringLiteral("   Stack trace: (not recorded)"));
}

} // namespace

SmartEnrollmentDialog::SmartEnrollmentDialog(Group group, std::function<void()> onEnrolled, GroupsRepository &groups,
                                             CenterProvider &center, QWidget *parent)
    : QDialog(parent)
    , m_group(std::move(group))
    , m_onEnrolled(std::move(onEnrolled))
    , m_groups(groups)
{
    buildUi();
    applyTheme();
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] {
        applyTheme();
        render();
    });
    initState(center.isIndependentTeacher());
}

SmartEnrollmentDialog *SmartEnrollmentDialog::showFor(QWidget *parent, Group group, std::function<void()> onEnrolled,
                                                      GroupsRepository &groups, CenterProvider &center)
{
    auto *dialog = new SmartEnrollmentDialog(std::move(group), std::move(onEnrolled), groups, center, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

void SmartEnrollmentDialog::initState(bool isIndependentTeacher)
{
    Console::print(QStringLiteral("🔍 ") + tag + QStringLiteral("initState called"));
    Console::print(QStringLiteral("   - Group ID: ") + m_group.id);
    Console::print(QStringLiteral("   - Group Name: ") + m_group.groupName);
    Console::print(QStringLiteral("   - Group Stage: ") + m_group.gradeLevel.value_or(QStringLiteral("null")));
    Console::print(QStringLiteral("   - Group Course ID: ") + m_group.courseId);
    Console::print(QStringLiteral("   - Group Center ID: ") + m_group.centerId);
    Console::print(QStringLiteral("   - isIndependentTeacher: ") + flagText(isIndependentTeacher));
    m_state._showAllStudents = isIndependentTeacher;
    Console::print(QStringLiteral("   - _showAllStudents initial value: ")
                   + flagText(m_state._showAllStudents));
    render();
    Async::start(_loadStudents());
}

QCoro::Task<> SmartEnrollmentDialog::_loadStudents()
{
    const QPointer<SmartEnrollmentDialog> self(this);
    GroupsRepository &groups = m_groups;
    const quint64 generation = ++m_loadGeneration;
    m_state._isLoading = true;
    render();

    CandidateSearch search{.groupId = m_group.id,
                           .filterType = m_state.filterType(),
                           .filterByStage = m_group.gradeLevel,
                           .filterByCourse = m_group.courseId,
                           .searchQuery = m_state._searchText};
    Console::print(QStringLiteral("🔍 ") + tag + QStringLiteral("Calling getAvailableStudentsForGroup"));
    Console::print(QStringLiteral("   - filterType: ") + enumText(search.filterType));
    Console::print(QStringLiteral("   - searchQuery: ") + quoted(search.searchQuery));
    std::optional<QString> failure;
    QList<SmartStudentOption> students;
    bool widened = false;
    try {
        students = co_await groups.getAvailableStudentsForGroup(search);
        Console::print(QStringLiteral("🔍 ") + tag + QStringLiteral("Initial fetch returned %1 students").arg(students.size()));
        if (students.isEmpty() && search.filterType != StudentFilterType::all) {
            Console::print(QStringLiteral("🔍 ") + tag
                           + QStringLiteral("0 students returned with sameCourse filter. Triggering fallback to "
                                            "StudentFilterType.all..."));
            widened = true;
            search.filterType = StudentFilterType::all;
            students = co_await groups.getAvailableStudentsForGroup(search);
            Console::print(QStringLiteral("🔍 ") + tag + QStringLiteral("Fallback fetch returned %1 students").arg(students.size()));
        }
    } catch (...) {
        failure = errorText(std::current_exception());
        printFailure(QStringLiteral("❌ ") + tag + QStringLiteral("Error loading students: "), *failure);
    }
    // A closed dialog, or a newer load under way, leaves this answer unused.
    if (!self || generation != m_loadGeneration)
        co_return;
    m_state._isLoading = false;
    if (widened)
        m_state._showAllStudents = true;
    if (failure) {
        // The list keeps what the last load gave.
        render();
        SnackBar::show(messageHost(), QStringLiteral("فشل تحميل الطلاب: ") + *failure);
        co_return;
    }
    m_state.takeLoad(students);
    Console::print(QStringLiteral("✅ ") + tag + QStringLiteral("State updated with %1 students").arg(students.size()));
    render();
}

void SmartEnrollmentDialog::_onSearchChanged(const QString &text)
{
    m_state._onSearchChanged(text);
    render();
}

void SmartEnrollmentDialog::_toggleSelection(const QString &studentId)
{
    m_state._toggleSelection(studentId);
    render();
}

void SmartEnrollmentDialog::_selectAll()
{
    m_state._selectAll();
    render();
}

void SmartEnrollmentDialog::_clearSelection()
{
    m_state._clearSelection();
    render();
}

void SmartEnrollmentDialog::_toggleShowAll()
{
    m_state._showAllStudents = !m_state._showAllStudents;
    m_state._clearSelection();
    Async::start(_loadStudents());
}

QCoro::Task<> SmartEnrollmentDialog::_enrollSelected()
{
    if (!m_state.canEnroll())
        co_return;
    const QPointer<SmartEnrollmentDialog> self(this);
    GroupsRepository &groups = m_groups;
    m_state._isEnrolling = true;
    render();

    std::optional<SmartEnrollmentResult> result;
    QString failure;
    try {
        result = co_await groups.bulkEnrollStudents(m_group.id, m_state._selectedStudentIds);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!self)
        co_return;
    m_state._isEnrolling = false;
    if (!result) {
        // The selection stays for another try.
        render();
        SnackBar::show(messageHost(), QStringLiteral("حدث خطأ: ") + failure, SnackBarKind::failure);
        co_return;
    }
    _showResultSnackbar(*result);
    if (result->successCount > 0) {
        if (m_onEnrolled)
            m_onEnrolled();
        if (!self)
            co_return;
        if (result->failedCount == 0) {
            close();
            co_return;
        }
        // The enrolled students drop out of the list.
        m_state._clearSelection();
        Async::start(_loadStudents());
        co_return;
    }
    render();
}

void SmartEnrollmentDialog::_showResultSnackbar(const SmartEnrollmentResult &result)
{
    if (result.failedCount == 0 && result.successCount >= 1) {
        SnackBar::show(messageHost(), QStringLiteral("تم تسجيل %1 طالب بنجاح! ✅").arg(result.successCount),
                       SnackBarKind::success);
    } else {
        SnackBar::show(messageHost(), QStringLiteral("تم تسجيل %1 من %2").arg(result.successCount).arg(result.total),
                       SnackBarKind::warning);
    }
}

QWidget *SmartEnrollmentDialog::messageHost()
{
    return parentWidget() ? parentWidget() : this;
}

void SmartEnrollmentDialog::buildUi()
{
    setObjectName(QStringLiteral("smartEnrollmentDialog"));
    setWindowTitle(QStringLiteral("إضافة طلاب"));
    setModal(true);
    setFixedWidth(dialogWidth);
    setMaximumHeight(dialogMaxHeight);
    resize(dialogWidth, dialogMaxHeight);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new SmartEnrollmentHeader(m_group);
    connect(header, &SmartEnrollmentHeader::closeRequested, this, &QDialog::close);
    column->addWidget(header);
    column->addWidget(buildSearch());
    column->addWidget(_buildStudentsList(), 1);
    column->addWidget(buildFooter());
}

QWidget *SmartEnrollmentDialog::buildSearch()
{
    auto *holder = new QWidget;
    auto *outer = new QVBoxLayout(holder);
    outer->setContentsMargins(16, 12, 16, 4);
    m_searchBox = new QFrame;
    m_searchBox->setObjectName(QStringLiteral("smartEnrollmentSearchBox"));
    StyleRole::set(m_searchBox, StyleRole::searchBar);
    auto *row = new QHBoxLayout(m_searchBox);
    row->setContentsMargins(14, 6, 8, 6);
    row->setSpacing(8);
    m_searchIcon = iconLabel();
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("smartEnrollmentSearch"));
    m_search->setPlaceholderText(QStringLiteral("🔍 بحث بالاسم أو رقم الهاتف..."));
    m_clearSearch = new QToolButton;
    m_clearSearch->setObjectName(QStringLiteral("smartEnrollmentClearSearch"));
    m_clearSearch->setAutoRaise(true);
    m_clearSearch->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_searchIcon);
    row->addWidget(m_search, 1);
    row->addWidget(m_clearSearch);
    outer->addWidget(m_searchBox);

    connect(m_search, &QLineEdit::textChanged, this, &SmartEnrollmentDialog::_onSearchChanged);
    connect(m_clearSearch, &QToolButton::clicked, this, [this] {
        m_search->clear();
        _onSearchChanged(QString());
    });
    return holder;
}

QWidget *SmartEnrollmentDialog::_buildStudentsList()
{
    m_views = new QStackedWidget;
    m_views->setObjectName(QStringLiteral("smartEnrollmentViews"));
    m_views->addWidget(buildLoadingView());
    m_views->addWidget(buildListView());
    m_emptyView = new SmartEnrollmentEmptyView;
    connect(m_emptyView, &SmartEnrollmentEmptyView::showAllRequested, this, &SmartEnrollmentDialog::_toggleShowAll);
    m_views->addWidget(m_emptyView);
    return m_views;
}

QWidget *SmartEnrollmentDialog::buildLoadingView()
{
    m_loadingView = new QWidget;
    m_loadingView->setObjectName(QStringLiteral("smartEnrollmentLoading"));
    auto *spinner = new CircularSpinner;
    auto *text = new QLabel(QStringLiteral("جاري تحميل طلاب المادة..."));
    text->setObjectName(QStringLiteral("smartEnrollmentLoadingText"));
    StyleRole::set(text, StyleRole::mutedText);
    auto *column = new QVBoxLayout(m_loadingView);
    column->addStretch(1);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return m_loadingView;
}

QWidget *SmartEnrollmentDialog::buildListView()
{
    m_listView = new QWidget;
    m_listView->setObjectName(QStringLiteral("smartEnrollmentList"));

    m_allNotice = new QFrame;
    m_allNotice->setObjectName(QStringLiteral("smartEnrollmentAllNotice"));
    auto *noticeRow = new QHBoxLayout(m_allNotice);
    noticeRow->setContentsMargins(12, 6, 6, 6);
    noticeRow->setSpacing(8);
    m_allNoticeIcon = iconLabel();
    auto *noticeText = new QLabel(QStringLiteral("عرض جميع الطلاب المسجلين لديك"));
    noticeText->setObjectName(QStringLiteral("smartEnrollmentAllNoticeText"));
    QPushButton *narrow = textButton(QStringLiteral("smartEnrollmentNarrow"), QStringLiteral("إلغاء"));
    noticeRow->addWidget(m_allNoticeIcon);
    noticeRow->addWidget(noticeText, 1);
    noticeRow->addWidget(narrow);
    connect(narrow, &QPushButton::clicked, this, &SmartEnrollmentDialog::_toggleShowAll);

    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("smartEnrollmentCount"));
    StyleRole::set(m_count, StyleRole::mutedText);
    m_selectAll = textButton(QStringLiteral("smartEnrollmentSelectAll"), QStringLiteral("تحديد الكل"));
    m_clearSelection = textButton(QStringLiteral("smartEnrollmentClearSelection"), QStringLiteral("إلغاء"));
    connect(m_selectAll, &QPushButton::clicked, this, &SmartEnrollmentDialog::_selectAll);
    connect(m_clearSelection, &QPushButton::clicked, this, &SmartEnrollmentDialog::_clearSelection);
    auto *countRow = new QHBoxLayout;
    countRow->setSpacing(4);
    countRow->addWidget(m_count, 1);
    countRow->addWidget(m_selectAll);
    countRow->addWidget(m_clearSelection);

    auto *cards = new QWidget;
    cards->setObjectName(QStringLiteral("smartEnrollmentCards"));
    m_cardsColumn = new QVBoxLayout(cards);
    m_cardsColumn->setContentsMargins(0, 0, 0, 0);
    m_cardsColumn->setSpacing(4);
    m_cardsColumn->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("smartEnrollmentScroll"));
    scroll->setWidget(cards);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // The list's own buttons stay low, so more candidates fit.
    m_listView->setStyleSheet(QStringLiteral("QPushButton[styleRole=\"textButton\"] { padding: 4px 10px; }"));
    auto *column = new QVBoxLayout(m_listView);
    column->setContentsMargins(16, 8, 16, 0);
    column->setSpacing(6);
    column->addWidget(m_allNotice);
    column->addLayout(countRow);
    column->addWidget(scroll, 1);
    return m_listView;
}

QWidget *SmartEnrollmentDialog::buildFooter()
{
    auto *footer = new QFrame;
    footer->setObjectName(QStringLiteral("smartEnrollmentFooter"));
    m_selectedBadge = new QLabel;
    m_selectedBadge->setObjectName(QStringLiteral("smartEnrollmentSelected"));
    m_cancel = textButton(QStringLiteral("smartEnrollmentCancel"), QStringLiteral("إلغاء"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::close);
    m_enrollSpinner = new CircularSpinner;
    m_enrollSpinner->setDiameter(18);
    m_enrollSpinner->setStrokeWidth(2.5);
    m_enroll = new AppButton(QStringLiteral("تسجيل الطلاب"));
    m_enroll->setObjectName(QStringLiteral("smartEnrollmentEnroll"));
    connect(m_enroll, &AppButton::clicked, this, [this] { Async::start(_enrollSelected()); });

    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 10, 16, 14);
    row->setSpacing(8);
    row->addWidget(m_selectedBadge);
    row->addStretch(1);
    row->addWidget(m_cancel);
    row->addWidget(m_enrollSpinner);
    row->addWidget(m_enroll);
    return footer;
}

void SmartEnrollmentDialog::applyTheme()
{
    const AppTheme &theme = ThemeManager::instance().theme();
    const qreal ratio = devicePixelRatioF();
    const QColor onFilled = theme.roles.onFilled;
    const ToneColors blue = ToneColors::of(Tone::blue);
    const ToneColors orange = ToneColors::of(Tone::orange);

    m_searchIcon->setPixmap(AppIcons::pixmap(AppIcon::search, 18, theme.components.muted, ratio));
    m_clearSearch->setIcon(AppIcons::icon(AppIcon::close, theme.components.muted));
    m_allNotice->setStyleSheet(QStringLiteral("QFrame#smartEnrollmentAllNotice { background: %1; border: 1px solid %2; "
                                              "border-radius: 10px; } QLabel { color: %3; background: transparent; }")
                                   .arg(orange.tint.name(), orange.border.name(), orange.deep.name()));
    m_allNoticeIcon->setPixmap(AppIcons::pixmap(AppIcon::error, 18, orange.deep, ratio));
    m_selectAll->setIcon(AppIcons::icon(AppIcon::check, theme.components.accent));
    m_clearSelection->setIcon(AppIcons::icon(AppIcon::close, theme.components.accent));
    m_selectedBadge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 12px; padding: 4px "
                                                  "12px; font-weight: bold; }")
                                       .arg(blue.tint.name(), blue.deep.name()));
    m_enroll->setIcon(AppIcons::icon(AppIcon::add, onFilled));
    m_enrollSpinner->setColor(theme.components.accent);
    // The cards take the new colours when they are made again.
    m_cardIds.clear();
}

void SmartEnrollmentDialog::render()
{
    m_clearSearch->setVisible(!m_search->text().isEmpty());

    if (m_state._isLoading)
        m_views->setCurrentWidget(m_loadingView);
    else if (!m_state._filteredStudents.isEmpty())
        m_views->setCurrentWidget(m_listView);
    else
        m_views->setCurrentWidget(m_emptyView);

    m_allNotice->setVisible(m_state._showAllStudents);
    m_count->setText(QString::number(m_state._filteredStudents.size())
                     + (m_state._showAllStudents ? QStringLiteral(" طالب (جميع الطلاب)") : QStringLiteral(" طالب مسجل بالمادة")));
    m_selectAll->setVisible(m_state.canSelectMore());
    m_clearSelection->setVisible(!m_state._selectedStudentIds.isEmpty());
    renderCards();
    m_emptyView->render(m_state._showAllStudents, !m_state._searchText.isEmpty());

    m_selectedBadge->setVisible(!m_state._selectedStudentIds.isEmpty());
    m_selectedBadge->setText(QString::number(m_state._selectedStudentIds.size()) + QStringLiteral(" محدد"));
    m_enroll->setText(m_state._isEnrolling ? QStringLiteral("جاري التسجيل...") : QStringLiteral("تسجيل الطلاب"));
    m_enroll->setEnabled(m_state.canEnroll());
    m_enrollSpinner->setVisible(m_state._isEnrolling);
}

void SmartEnrollmentDialog::renderCards()
{
    QStringList ids;
    for (const SmartStudentOption &student : std::as_const(m_state._filteredStudents))
        ids.append(student.id);
    if (ids == m_cardIds) {
        for (SmartStudentCard *card : std::as_const(m_cards))
            card->setSelected(m_state.isSelected(card->student().id));
        return;
    }
    // A card may be the sender of the click that led here: it goes once the click is over.
    for (SmartStudentCard *card : std::as_const(m_cards)) {
        card->hide();
        card->deleteLater();
    }
    m_cards.clear();
    for (const SmartStudentOption &student : std::as_const(m_state._filteredStudents)) {
        auto *card = new SmartStudentCard(student, m_state.isSelected(student.id));
        connect(card, &SmartStudentCard::toggleRequested, this, &SmartEnrollmentDialog::_toggleSelection);
        m_cardsColumn->insertWidget(m_cardsColumn->count() - 1, card);
        m_cards.append(card);
    }
    m_cardIds = ids;
}
