/*
 * Lists students in a dialog and lets the user narrow them and pick one, with everything on show
 * drawn from a cubit's state. The constructor builds the header and the paged body, draws once,
 * and queues the load. Later state changes go through onStateChanged, which recreates chips and
 * tiles when the loaded students differ and then has render choose the page and hide or show
 * tiles. Typing and chip clicks write to the cubit, not to the widgets, so the filter lives in one
 * place. A clicked tile ends in choose, which closes the dialog and then runs the caller's
 * callback.
 */
#include "features/payments/presentation/smart_student_picker_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/constants/educational_consts.h"
#include "core/error/app_exceptions.h"
#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"
#include "features/payments/presentation/student_list_tile.h"
#include "features/students/data/students_repository.h"
#include "platform/async.h"
#include "platform/console.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/circular_spinner.h"
#include "shared/widgets/layout_clearing.h"
#include "shared/widgets/picker_keys.h"

namespace {

// The values are page indices in m_body. buildBody inserts the pages in this same ascending order,
// and a new page needs a matching insert there, or setCurrentIndex in render shows the wrong one.
enum BodyPage {
    loadingPage,
    errorPage,
    emptyPage,
    listPage,
};

// The label has no parent; the layout it is added to gives it one. The caller passes its own pixel
// ratio, as there is no widget here to ask.
QLabel *iconLabel(AppIcon icon, int size, const QColor &color, qreal ratio)
{
    auto *label = new QLabel;
    label->setPixmap(AppIcons::pixmap(icon, size, color, ratio));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// The order of the steps matters: buildHeader and buildBody create the search field and m_list,
// which stay null until then, and PickerKeys and render use them. `_grades` is a reference to the
// list of EducationalStages, not a copy.
SmartStudentPickerDialog::SmartStudentPickerDialog(
    StudentsRepository &students, Chosen chosen, QWidget *parent)
    : QDialog(parent)
    , m_chosen(std::move(chosen))
    , m_picker(students)
    , _grades(EducationalStages::allGrades())
{
    setObjectName(QStringLiteral("studentPickerDialog"));
    setWindowTitle(AppStrings::of().pick(u"اختر الطالب", u"Choose a student"));
    resize(500, 600);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    column->addWidget(buildHeader());
    column->addWidget(buildBody(), 1);
    PickerKeys::install(_searchController, m_list);
    connect(&m_picker, &StateHolderBase::stateChanged, this, &SmartStudentPickerDialog::onStateChanged);
    // No state change has been announced yet, so the first drawing is asked for by hand.
    render();
    // Queued, so the load starts from the event loop after the constructor has returned. With
    // `this` as the context the call is dropped if the dialog is destroyed before that.
    QMetaObject::invokeMethod(
        this, [this] { Async::start(m_picker.load()); }, Qt::QueuedConnection);
}

SmartStudentPickerDialog::~SmartStudentPickerDialog() = default;

// Returns at once, with the dialog still open. The pointer dangles after closing, so a caller that
// keeps it has to track the deletion, for example with a QPointer.
SmartStudentPickerDialog *SmartStudentPickerDialog::open(
    QWidget *parent, StudentsRepository &students, Chosen chosen)
{
    auto *dialog = new SmartStudentPickerDialog(students, std::move(chosen), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->show();
    return dialog;
}

// Removes the prefix wherever it first stands, not just at the start. The prefix is five
// characters with its blank, so "الصف الأول" is found at 0 and becomes "الأول"; a grade without it
// comes back unchanged.
QString SmartStudentPickerDialog::gradeLabel(const QString &grade)
{
    static const QString prefix = QStringLiteral("الصف ");
    QString label = grade;
    const qsizetype at = label.indexOf(prefix);
    if (at >= 0)
        label.remove(at, prefix.size());
    return label;
}

// Also creates the widgets that rebuildGradeChips and render fill later: the chip row, the count
// and the button of the chosen grade.
QWidget *SmartStudentPickerDialog::buildHeader()
{
    const AppStrings strings = AppStrings::of();
    const qreal ratio = devicePixelRatioF();
    auto *header = new QWidget;
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(iconLabel(AppIcon::person, 26, ToneColors::of(Tone::blue).strong, ratio));
    auto *title = new QLabel(strings.pick(u"اختر الطالب", u"Choose a student"));
    title->setObjectName(QStringLiteral("pickerTitle"));
    StyleRole::set(title, StyleRole::dialogTitle);
    titleRow->addWidget(title, 1);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("pickerClose"));
    close->setIcon(AppIcons::icon(AppIcon::close, ToneColors::of(Tone::grey).strong));
    close->setAutoRaise(true);
    close->setToolTip(strings.pick(u"إغلاق", u"Close"));
    close->setAccessibleName(close->toolTip());
    // Closing this way leaves m_chosen uncalled, because choose alone calls it.
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    titleRow->addWidget(close);
    column->addLayout(titleRow);

    _searchController = new QLineEdit;
    _searchController->setObjectName(QStringLiteral("pickerSearch"));
    _searchController->setPlaceholderText(
        strings.pick(u"ابحث بالاسم أو رقم الهاتف...", u"Search by name or phone..."));
    // The placeholder goes once something is typed; a screen reader keeps the name.
    _searchController->setAccessibleName(_searchController->placeholderText());
    // Each change of the text goes to the cubit as typed; the list follows when the cubit
    // announces its new state.
    connect(_searchController, &QLineEdit::textChanged, &m_picker, &StudentPickerCubit::search);
    auto *clear = new QToolButton;
    clear->setObjectName(QStringLiteral("pickerSearchClear"));
    clear->setIcon(AppIcons::icon(AppIcon::close, ToneColors::of(Tone::grey).strong));
    clear->setAutoRaise(true);
    clear->setToolTip(strings.pick(u"مسح", u"Clear"));
    clear->setAccessibleName(clear->toolTip());
    clear->hide();
    // Emptying the field emits textChanged, so the search is reset and this button hidden by the
    // same connections that serve typing.
    connect(clear, &QToolButton::clicked, _searchController, &QLineEdit::clear);
    connect(_searchController, &QLineEdit::textChanged, clear,
        [clear](const QString &text) { clear->setVisible(!text.isEmpty()); });
    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(6);
    searchRow->addWidget(iconLabel(AppIcon::search, 20, ToneColors::of(Tone::grey).strong, ratio));
    searchRow->addWidget(_searchController, 1);
    searchRow->addWidget(clear);
    column->addLayout(searchRow);

    auto *chipsArea = new QScrollArea;
    chipsArea->setObjectName(QStringLiteral("gradeChips"));
    chipsArea->setFrameShape(QFrame::NoFrame);
    chipsArea->setWidgetResizable(true);
    chipsArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The fixed height itself comes from rebuildGradeChips, once there is a chip to measure.
    chipsArea->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The chips and the list stand on the dialog's own colour.
    chipsArea->setStyleSheet(QStringLiteral(
        "#gradeChips, #gradeChips > QWidget, #gradeChipsContent { background: transparent; }"));
    m_chipsArea = chipsArea;
    m_chips = new QWidget;
    m_chips->setObjectName(QStringLiteral("gradeChipsContent"));
    auto *chipsRow = new QHBoxLayout(m_chips);
    chipsRow->setContentsMargins(0, 0, 0, 0);
    chipsRow->setSpacing(8);
    chipsArea->setWidget(m_chips);
    column->addWidget(chipsArea);

    auto *countRow = new QHBoxLayout;
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("pickerCount"));
    StyleRole::set(m_count, StyleRole::mutedText);
    countRow->addWidget(m_count);
    m_countGrade = new QPushButton;
    m_countGrade->setObjectName(QStringLiteral("pickerCountGrade"));
    m_countGrade->setCursor(Qt::PointingHandCursor);
    StyleRole::set(m_countGrade, StyleRole::chip);
    // Drops the grade and leaves the search text alone. render shows this button just while a
    // grade is chosen.
    connect(m_countGrade, &QPushButton::clicked, this, [this] { m_picker.chooseGrade(std::nullopt); });
    countRow->addWidget(m_countGrade);
    countRow->addStretch(1);
    column->addLayout(countRow);

    auto *divider = new QFrame;
    StyleRole::set(divider, StyleRole::divider);
    column->addWidget(divider);
    // m_drawnStudents is still empty, so this makes the "All" chip alone and gives the chip area
    // its height before the load.
    rebuildGradeChips();
    return header;
}

// Builds the four pages once; render fills in their texts and switches between them. The stack has
// no parent until the constructor adds it to the column.
QWidget *SmartStudentPickerDialog::buildBody()
{
    const AppStrings strings = AppStrings::of();
    const qreal ratio = devicePixelRatioF();
    m_body = new QStackedWidget;
    m_body->setObjectName(QStringLiteral("pickerBody"));

    auto *loading = new QWidget;
    auto *loadingColumn = new QVBoxLayout(loading);
    auto *spinner = new CircularSpinner;
    spinner->setObjectName(QStringLiteral("pickerLoading"));
    loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);
    m_body->insertWidget(loadingPage, loading);

    auto *error = new QWidget;
    auto *errorColumn = new QVBoxLayout(error);
    errorColumn->addStretch(1);
    errorColumn->addWidget(iconLabel(AppIcon::error, 48, ToneColors::of(Tone::red).strong, ratio));
    m_errorText = new QLabel;
    m_errorText->setObjectName(QStringLiteral("pickerError"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    errorColumn->addWidget(m_errorText);
    auto *retry = new AppButton(strings.pick(u"إعادة المحاولة", u"Retry"), AppButtonType::primary);
    retry->setObjectName(QStringLiteral("pickerRetry"));
    retry->setIcon(AppIcons::icon(AppIcon::refresh, Qt::white));
    // Runs the same load as the constructor; the page changes through the states the cubit emits,
    // not from here.
    connect(retry, &AppButton::clicked, this, [this] { Async::start(m_picker.load()); });
    errorColumn->addWidget(retry, 0, Qt::AlignCenter);
    errorColumn->addStretch(1);
    m_body->insertWidget(errorPage, error);

    auto *empty = new QWidget;
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(iconLabel(AppIcon::search, 48, ToneColors::of(Tone::grey).strong, ratio));
    m_emptyText = new QLabel;
    m_emptyText->setObjectName(QStringLiteral("pickerEmpty"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    StyleRole::set(m_emptyText, StyleRole::emptyMessage);
    emptyColumn->addWidget(m_emptyText);
    emptyColumn->addStretch(1);
    m_body->insertWidget(emptyPage, empty);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("pickerList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The selectors go by object name and direct child, so the transparent background reaches the
    // scroll area, its viewport and the content but is not inherited as a bare rule by the tiles.
    scroll->setStyleSheet(QStringLiteral(
        "#pickerList, #pickerList > QWidget, #pickerListContent { background: transparent; }"));
    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("pickerListContent"));
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(2);
    // The stretch has to stay the last item: it pushes the tiles to the top, and rebuildTiles
    // inserts in front of it.
    m_listLayout->addStretch(1);
    scroll->setWidget(m_list);
    m_body->insertWidget(listPage, scroll);
    return m_body;
}

// A dialog can get several show events, for instance when it is hidden and shown again. The flag
// limits the focus change to the first, so the focus is not taken from where the user left it.
void SmartStudentPickerDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_focusedOnce)
        return;
    m_focusedOnce = true;
    // After the first frame, as the field cannot take the focus before the window is shown.
    QTimer::singleShot(0, this, [this] { _searchController->setFocus(Qt::OtherFocusReason); });
}

// While loading or after an error the old tiles stay as they are. m_listBuilt makes the first
// loaded list count even when it is empty and so equal to the initial m_drawnStudents.
void SmartStudentPickerDialog::onStateChanged()
{
    const StudentPickerState &state = m_picker.state();
    // Tiles and chips are built once per loaded list; the search and the grade only show or hide them.
    if (!state.isLoading && !state.error && (!m_listBuilt || state.students != m_drawnStudents)) {
        m_listBuilt = true;
        // Stored before the two rebuilds, which read m_drawnStudents and not the state.
        m_drawnStudents = state.students;
        rebuildGradeChips();
        rebuildTiles();
    }
    // Has to follow the rebuilds, as new chips are not yet checked and new tiles not yet filtered.
    render();
}

// Puts "All" first, then the grades in the order of `_grades`, leaving out those without a
// student. Three students in two grades give three chips in all. A stage that `_grades` does not
// list gets no chip.
void SmartStudentPickerDialog::rebuildGradeChips()
{
    QLayout *row = m_chips->layout();
    LayoutClearing::clearLater(row);
    QPushButton *all
        = ChoiceChip::make(QStringLiteral("gradeChipAll"), AppStrings::of().pick(u"الكل", u"All"));
    connect(all, &QPushButton::clicked, this, [this] { m_picker.chooseGrade(std::nullopt); });
    row->addWidget(all);
    QSet<QString> stages;
    for (const Student &student : std::as_const(m_drawnStudents))
        stages.insert(student.stage);
    for (const QString &grade : _grades) {
        if (!stages.contains(grade))
            continue;
        QPushButton *button = ChoiceChip::make(QStringLiteral("gradeChip"), gradeLabel(grade));
        // Holds the full grade, not the shortened label, since render compares it with the state.
        // The "All" chip has no such property, and that is how render tells it apart.
        button->setProperty("grade", grade);
        // A click on the chosen grade takes the choice back. The grade is captured by value, so
        // the handler does not depend on the loop's reference.
        connect(button, &QPushButton::clicked, this, [this, grade] {
            m_picker.chooseGrade(m_picker.state().grade == grade ? std::nullopt : std::optional(grade));
        });
        row->addWidget(button);
    }
    // QLayout has no addStretch; the cast relies on buildHeader having given m_chips a
    // QHBoxLayout.
    static_cast<QHBoxLayout *>(row)->addStretch(1);
    // One row of chips, with room for the scroll bar when they do not fit.
    m_chipsArea->setFixedHeight(all->sizeHint().height() + 14);
}

// Deletes the old tiles at once, which also takes them out of the layout, so this must not run
// from inside a tile's own signal.
void SmartStudentPickerDialog::rebuildTiles()
{
    qDeleteAll(m_tiles);
    m_tiles.clear();
    for (const Student &student : std::as_const(m_drawnStudents)) {
        auto *tile = new StudentListTile(student, m_list);
        connect(tile, &StudentListTile::clicked, this, [this, tile] { choose(tile->student()); });
        // The last item is the stretch, so count() - 1 is the place just before it: the first tile
        // goes in at 0, the second at 1, which keeps the loaded order.
        m_listLayout->insertWidget(m_listLayout->count() - 1, tile);
        m_tiles.append(tile);
    }
}

// Brings the existing widgets in line with the state and creates none. The chips and the count are
// set before the early returns, so they are current on whichever page shows.
void SmartStudentPickerDialog::render()
{
    const StudentPickerState &state = m_picker.state();
    for (QPushButton *button : m_chips->findChildren<QPushButton *>()) {
        const QVariant grade = button->property("grade");
        // An unset grade equals no string, so without a chosen grade the grade chips are unchecked
        // and "All" is checked.
        button->setChecked(grade.isValid() ? state.grade == grade.toString() : !state.grade);
        StyleRole::setState(button, "selected", button->isChecked());
    }
    m_count->setText(QString::number(state.shown.size()) + AppStrings::of().pick(u" طالب", u" students"));
    m_countGrade->setVisible(state.grade.has_value());
    if (state.grade)
        m_countGrade->setText(gradeLabel(*state.grade) + QStringLiteral("  ✕"));

    // Tested before the error, so a load under way shows the spinner even if the state still
    // carries an error.
    if (state.isLoading) {
        m_body->setCurrentIndex(loadingPage);
        return;
    }
    if (state.error) {
        m_errorText->setText(AppStrings::of().pick(u"حدث خطأ: ", u"An error occurred: ") + *state.error);
        m_body->setCurrentIndex(errorPage);
        return;
    }
    if (state.shown.isEmpty()) {
        // The choice looks at the search text alone: a grade that leaves nobody, with no text
        // typed, gives "No students".
        m_emptyText->setText(state.search.isEmpty()
                ? AppStrings::of().pick(u"لا يوجد طلاب", u"No students")
                : AppStrings::of().pick(u"لا توجد نتائج للبحث", u"No search results"));
        m_body->setCurrentIndex(emptyPage);
        return;
    }
    // The tiles stay; the filter shows the ones it kept, in the loaded order.
    QSet<QString> shown;
    // A set of ids makes the test for each tile one lookup. With tiles 1, 2, 3 and students 1 and
    // 3 kept, tile 2 is hidden and the others keep their places.
    for (const Student &student : std::as_const(state.shown))
        shown.insert(student.id);
    for (StudentListTile *tile : std::as_const(m_tiles)) {
        const bool visible = shown.contains(tile->student().id);
        // A hidden tile keeps its old marking; that does not show, because it passes through here
        // again before it reappears.
        if (visible)
            tile->setHighlightText(state.search);
        tile->setVisible(visible);
    }
    m_body->setCurrentIndex(listPage);
}

// The callback is copied before the dialog closes, so the call does not read a member of a closing
// dialog, and it runs after accept so that it can open something else. `student` refers into the
// clicked tile, which has to live until the callback returns. An empty callback is allowed.
void SmartStudentPickerDialog::choose(const Student &student)
{
    Chosen chosen = m_chosen;
    accept();
    if (chosen)
        chosen(student);
}
