/*
 * Lets the user find one student in a modal box and reports the choice by a signal. Typing goes
 * from the search field to the cubit, which filters and changes its state; render() answers each
 * state change by handing the list to the model and picking one of four stacked pages: loading,
 * error, empty or list. A click or a key leads to choose(), which looks the row up in the cubit's
 * current list. The constructor builds the widgets, connects them, renders once and only then
 * starts the load.
 */
#include "features/payments/presentation/quick_collection/quick_student_picker_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"
#include "features/payments/presentation/quick_collection/quick_desk_style.h"
#include "features/payments/presentation/quick_collection/quick_picker_model.h"
#include "platform/async.h"
#include "shared/widgets/loading_indicator.h"
#include "shared/widgets/picker_keys.h"

using QuickDeskStyle::iconLabel;

// The cubit and the model are children of the dialog and go with it. The grade and the paid ids
// are moved into the cubit, so the dialog reads the grade back from there.
QuickStudentPickerDialog::QuickStudentPickerDialog(StudentsRepository &students,
    std::optional<QString> gradeLevel, QSet<QString> paidStudentIds, QWidget *parent)
    : QDialog(parent)
    , m_cubit(new QuickStudentPickerCubit(students, std::move(gradeLevel), std::move(paidStudentIds), this))
    , m_search(new QLineEdit)
    , m_filterLine(new QLabel)
    , m_body(new QStackedLayout)
    , m_list(new QListView)
    , m_model(new QuickPickerModel(this))
    , m_error(new QLabel)
    , m_empty(new QWidget)
    , m_loading(new LoadingIndicator)
{
    setObjectName(QStringLiteral("quickStudentPicker"));
    setWindowTitle(QStringLiteral("اختيار الطالب للسداد"));
    setModal(true);
    setFixedSize(boxWidth, boxHeight);

    m_search->setObjectName(QStringLiteral("pickerSearchField"));
    m_search->setPlaceholderText(QStringLiteral("ابحث بالاسم أو الهاتف (أو امسح الباركود)..."));
    // The placeholder goes once something is typed; a screen reader keeps the name.
    m_search->setAccessibleName(m_search->placeholderText());
    m_filterLine->setObjectName(QStringLiteral("pickerFilterLine"));
    m_filterLine->setWordWrap(true);
    StyleRole::set(m_filterLine, StyleRole::cautionText);

    m_list->setObjectName(QStringLiteral("pickerList"));
    m_list->setAccessibleName(QStringLiteral("الطلاب"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new QuickPickerDelegate(m_list));
    // Lets the view measure one row and reuse the result. That holds because the delegate gives
    // each row the same height; rows of differing height would be misplaced.
    m_list->setUniformItemSizes(true);
    // Without tracking, the view hears of mouse moves only while a button is pressed, and rows
    // would not be shaded on hover.
    m_list->setMouseTracking(true);
    m_list->setFrameShape(QFrame::NoFrame);
    // Nothing reads a selection here: a click passes its row directly, and the delegate marks the
    // keyboard row by focus.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_error->setObjectName(QStringLiteral("pickerError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    auto *emptyColumn = new QVBoxLayout(m_empty);
    m_empty->setObjectName(QStringLiteral("pickerEmpty"));
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(iconLabel(AppIcon::search, ToneColors::of(Tone::grey).strong, 56, this));
    auto *emptyText = new QLabel(QStringLiteral("لا يوجد طلاب مطابقين للبحث"));
    emptyText->setObjectName(QStringLiteral("pickerEmptyText"));
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setStyleSheet(QStringLiteral("color: %1;").arg(ToneColors::of(Tone::grey).strong.name()));
    emptyColumn->addWidget(emptyText);
    emptyColumn->addStretch(1);
    // The casts give the braced list a single element type, without which the loop would not
    // compile.
    for (QWidget *page :
        { m_loading, static_cast<QWidget *>(m_error), m_empty, static_cast<QWidget *>(m_list) })
        m_body->addWidget(page);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 12);
    column->setSpacing(12);
    column->addWidget(buildHeader());
    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    searchRow->addWidget(iconLabel(AppIcon::barcode, ToneColors::of(Tone::grey).strong, 24, this));
    searchRow->addWidget(m_search, 1);
    column->addLayout(searchRow);
    column->addWidget(m_filterLine);
    auto *divider = new QFrame;
    StyleRole::set(divider, StyleRole::divider);
    column->addWidget(divider);
    column->addLayout(m_body, 1);

    connect(m_search, &QLineEdit::textChanged, m_cubit, &QuickStudentPickerCubit::search);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { choose(index.row()); });
    PickerKeys::install(m_search, m_list, [this](int row) { choose(row); });
    connect(m_cubit, &StateHolderBase::stateChanged, this, &QuickStudentPickerDialog::render);
    // Shows the cubit's starting state. The load comes last, so that its state changes find the
    // connection made and the pages in place.
    render();
    Async::start(m_cubit->load());
}

QuickStudentPickerDialog::~QuickStudentPickerDialog() = default;

// Reads windowTitle(), so the constructor must set the title first. The widget is returned without
// a parent and is adopted by the layout it is added to.
QWidget *QuickStudentPickerDialog::buildHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(iconLabel(AppIcon::search, ToneColors::of(Tone::blue).strong, 28, this), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(windowTitle());
    title->setObjectName(QStringLiteral("pickerTitle"));
    StyleRole::set(title, StyleRole::dialogTitle);
    auto *subtitle
        = new QLabel(QStringLiteral("يمكنك استخدام قارئ الباركود أو الكتابة السريعة للاسم/الهاتف"));
    subtitle->setWordWrap(true);
    StyleRole::set(subtitle, StyleRole::mutedText);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("pickerCloseButton"));
    close->setIcon(AppIcons::icon(AppIcon::close, ToneColors::of(Tone::grey).strong));
    close->setIconSize(QSize(22, 22));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("إغلاق"));
    close->setAccessibleName(close->toolTip());
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    row->addWidget(close, 0, Qt::AlignTop);
    return header;
}

void QuickStudentPickerDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus is given on the first show only; a later show leaves it where the user put it.
    if (m_focusGiven)
        return;
    m_focusGiven = true;
    // Once the first frame is up, so that a barcode reader's keys land in the field.
    QTimer::singleShot(0, m_search, [search = m_search] {
        search->activateWindow();
        search->setFocus(Qt::OtherFocusReason);
    });
}

void QuickStudentPickerDialog::choose(int row)
{
    // A row number from the view fits this list because render() copies the same list into the
    // model. Numbers outside it are ignored: with 3 students, only 0 to 2 choose one.
    const QList<Student> &listed = m_cubit->state().filteredStudents;
    if (row < 0 || row >= listed.size())
        return;
    // A copy, so that what is emitted does not depend on the cubit's list staying unchanged while
    // accept() closes the dialog. The signal comes after accept(), so its receivers run with the
    // dialog already closed; rejecting the dialog emits nothing.
    const Student student = listed.at(row);
    accept();
    emit studentChosen(student);
}

void QuickStudentPickerDialog::render()
{
    const QuickStudentPickerState &state = m_cubit->state();
    const std::optional<QString> &gradeLevel = m_cubit->gradeLevel();
    // The line says that the list is narrowed to the grade and that typing searches all grades, so
    // it goes as soon as the field holds text.
    m_filterLine->setVisible(gradeLevel && m_search->text().isEmpty());
    if (gradeLevel) {
        m_filterLine->setText(QStringLiteral("تم الفلتار تلقائياً لطلاب (") + *gradeLevel
            + QStringLiteral(") - اكتب للبحث في كل المراحل"));
    }
    // This resets the model on each state change, which also drops the list's current row.
    m_model->setStudents(state.filteredStudents);
    // The order matters: loading and a failure can both come with an empty list, and must not be
    // shown as a search that matched nobody.
    if (state.isLoading) {
        m_body->setCurrentWidget(m_loading);
    } else if (state.errorMessage) {
        m_error->setText(*state.errorMessage);
        m_error->setStyleSheet(
            QStringLiteral("font-weight: bold; color: %1;").arg(ToneColors::of(Tone::red).strong.name()));
        m_body->setCurrentWidget(m_error);
    } else if (state.filteredStudents.isEmpty()) {
        m_body->setCurrentWidget(m_empty);
    } else {
        m_body->setCurrentWidget(m_list);
    }
}
