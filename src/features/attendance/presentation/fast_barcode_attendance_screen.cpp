/*
 * Turns the codes typed by a barcode reader into attendance events and draws what comes back.
 * Enter in the hidden input leads to _onBarcodeSubmitted(), which sends the code, the chosen group
 * and the date to the bloc as one ScanBarcode. The bloc answers through stateChanged; onState()
 * then decides whether the state holds an outcome not yet drawn, adds a result to the recent list
 * and redraws. The render methods rebuild their part from the bloc's state and the members alone,
 * so a theme change can call them too. The groups are requested once, at the end of the
 * constructor.
 */
#include "features/attendance/presentation/fast_barcode_attendance_screen.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "core/theme/tone_colors.h"
#include "features/attendance/bloc/fast_barcode_bloc.h"
#include "platform/clock.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/layout_clearing.h"
#include "shared/widgets/loading_indicator.h"
#include "shared/widgets/snack_bar.h"

namespace {

// Asks AppStrings anew on each call, so a text made by a render method is in the language current
// when it is drawn.
QString pick(QStringView arabic, QStringView english)
{
    return AppStrings::of().pick(arabic, english);
}

// The new label has no parent yet, so the pixel ratio is taken from the screen widget that will
// hold it; the pixmap is then drawn at that density rather than scaled.
QLabel *iconLabel(AppIcon icon, int size, const QColor &color, const QWidget *screen)
{
    auto *label = new QLabel;
    label->setPixmap(AppIcons::pixmap(icon, size, color, screen->devicePixelRatioF()));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The sheet is tied to one object name because a Qt style sheet without a selector also applies to
// the child widgets, and each label in the card would get the border as well. The name passed must
// therefore be the object name of the widget that receives the sheet.
QString toneSheet(const QString &name, const ToneColors &tone)
{
    return QStringLiteral("#%1 { background: %2; border: 2px solid %3; border-radius: 16px; }")
        .arg(name, tone.tint.name(), tone.strong.name());
}

} // namespace

// The members are created in the initialiser list, most of them without a parent; they gain one
// when their layout is installed on a widget. The date starts as the local moment of opening, time
// of day included, whereas a date chosen in pickDate() starts at midnight.
FastBarcodeAttendanceScreen::FastBarcodeAttendanceScreen(AttendanceRepository &attendance,
    GroupsRepository &groups, PaymentRepository &payments, StudentsRepository &students, QWidget *parent)
    : QWidget(parent)
    , m_bloc(new FastBarcodeBloc(attendance, groups, payments, students, this))
    , m_input(new QLineEdit(this))
    , m_refocus(new ClockTimer(this))
    , m_groupSlot(new QStackedLayout)
    , m_groupCombo(new QComboBox)
    , m_dateField(new QPushButton)
    , m_outcome(new QVBoxLayout)
    , m_recentRows(new QVBoxLayout)
    , m_attendanceDate(Clock::instance().now().toLocalTime())
{
    setObjectName(QStringLiteral("fastBarcodeScreen"));

    auto *title = new QLabel(pick(u"التحضير السريع بالباركوود", u"Fast barcode check-in"));
    title->setObjectName(QStringLiteral("fastBarcodeTitle"));
    title->setAlignment(Qt::AlignCenter);
    StyleRole::set(title, StyleRole::topBarTitle);
    auto *bar = new QFrame;
    StyleRole::set(bar, StyleRole::topBar);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 12, 12, 12);
    barRow->addWidget(title, 1);

    // Group selector and date side by side.
    auto *groupLabel = new QLabel(pick(u"المجموعة / الحصة المفعلة", u"Active group / session"));
    StyleRole::set(groupLabel, StyleRole::fieldLabel);
    m_groupCombo->setObjectName(QStringLiteral("groupSelector"));
    m_groupCombo->setMinimumHeight(40);
    // The first widget added to a stacked layout is the current one, so the indicator shows until
    // showGroupSelector() switches to the combo box.
    m_groupSlot->addWidget(new LoadingIndicator);
    m_groupSlot->addWidget(m_groupCombo);
    auto *groupColumn = new QVBoxLayout;
    groupColumn->addWidget(groupLabel);
    groupColumn->addLayout(m_groupSlot);

    auto *dateLabel = new QLabel(pick(u"تاريخ الحضور", u"Attendance date"));
    StyleRole::set(dateLabel, StyleRole::fieldLabel);
    m_dateField->setObjectName(QStringLiteral("dateField"));
    m_dateField->setMinimumHeight(40);
    m_dateField->setIcon(AppIcons::icon(AppIcon::calendar, ToneColors::of(Tone::grey).strong));
    StyleRole::set(m_dateField, StyleRole::outlinedButton);
    auto *dateColumn = new QVBoxLayout;
    dateColumn->addWidget(dateLabel);
    dateColumn->addWidget(m_dateField);

    auto *header = new QHBoxLayout;
    header->setSpacing(16);
    header->addLayout(groupColumn, 2);
    header->addLayout(dateColumn, 1);

    auto *outcomeHolder = new QWidget;
    outcomeHolder->setObjectName(QStringLiteral("outcomeArea"));
    outcomeHolder->setLayout(m_outcome);
    m_outcome->setContentsMargins(0, 0, 0, 0);

    auto *divider = new QFrame;
    StyleRole::set(divider, StyleRole::divider);
    divider->setFixedHeight(1);

    auto *recentHolder = new QWidget;
    auto *recentColumn = new QVBoxLayout(recentHolder);
    recentColumn->setContentsMargins(0, 0, 0, 0);
    recentColumn->addLayout(m_recentRows);
    recentColumn->addStretch();
    m_recentRows->setSpacing(6);
    auto *recentScroll = new QScrollArea;
    recentScroll->setObjectName(QStringLiteral("recentResults"));
    recentScroll->setWidgetResizable(true);
    recentScroll->setFrameShape(QFrame::NoFrame);
    recentScroll->setWidget(recentHolder);
    // The list keeps the focus away from the reader's input only for as long as a click lasts.
    recentScroll->setFocusPolicy(Qt::NoFocus);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(24, 16, 24, 16);
    body->setSpacing(16);
    body->addLayout(header);
    body->addWidget(outcomeHolder, 2);
    body->addWidget(divider);
    body->addWidget(recentScroll, 3);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addLayout(body, 1);

    // The reader's input: one line, invisible, behind everything else.
    m_input->setObjectName(QStringLiteral("barcodeInput"));
    // Unseen, it has the focus: a screen reader names it by what the page is for.
    m_input->setAccessibleName(pick(u"التحضير السريع بالباركوود", u"Fast barcode check-in"));
    // A hidden widget cannot hold the keyboard focus, so the input is made transparent and one
    // pixel in size instead of being hidden. Text, selection and background all need a clear
    // colour, or a dot could show in the corner. It is in no layout, which is why its geometry is
    // set by hand.
    m_input->setStyleSheet(QStringLiteral(
        "QLineEdit { background: transparent; border: none; color: transparent; selection-background-color: "
        "transparent; selection-color: transparent; }"));
    m_input->setGeometry(0, 0, 1, 1);
    m_input->lower();
    m_input->installEventFilter(this);
    // Focus given to the screen as a whole goes on to the input, so code outside need not know
    // about it.
    setFocusProxy(m_input);

    connect(m_input, &QLineEdit::returnPressed, this, [this] { _onBarcodeSubmitted(m_input->text()); });
    // By the time the delay ends the user may have moved to another page; a hidden screen must not
    // pull the focus away from the one in view.
    connect(m_refocus, &ClockTimer::timeout, this, [this] {
        if (isVisible())
            m_input->setFocus(Qt::OtherFocusReason);
    });
    // An index of -1, meaning no current item, has no data. The check then keeps the last id
    // instead of storing an empty one, which would count as a chosen group in
    // _onBarcodeSubmitted().
    connect(m_groupCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        const QVariant id = m_groupCombo->itemData(index);
        if (id.isValid())
            m_selectedGroupId = id.toString();
    });
    connect(m_dateField, &QPushButton::clicked, this, &FastBarcodeAttendanceScreen::pickDate);
    connect(m_bloc, &StateHolderBase::stateChanged, this, &FastBarcodeAttendanceScreen::onState);
    // Colours are written into style sheets and pixmaps when the widgets are made, so a new theme
    // shows only once these parts are built again.
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] {
        renderOutcome();
        renderRecent();
    });

    renderDate();
    renderOutcome();
    renderRecent();
    // Sent last, when the connection to onState() exists and the widgets it fills have been made.
    m_bloc->add(LoadDeskGroups {});
}

// The child objects are deleted only by the base class destructor, after this class's own members
// are gone. The timer is stopped and the bloc closed here, while those members still exist.
FastBarcodeAttendanceScreen::~FastBarcodeAttendanceScreen()
{
    m_refocus->stop();
    m_bloc->close();
}

bool FastBarcodeAttendanceScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Whatever took the focus, the input asks for it back a moment later.
    if (watched == m_input && event->type() == QEvent::FocusOut)
        m_refocus->start(refocusDelayMs, false);
    return QWidget::eventFilter(watched, event);
}

// The refocus timer does nothing while the screen is hidden, so each return to the page has to
// claim the focus here.
void FastBarcodeAttendanceScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_input->setFocus(Qt::OtherFocusReason);
}

void FastBarcodeAttendanceScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps the input beneath its siblings. Its size needs no update, since no layout manages it.
    m_input->lower();
}

// Runs once, when onState() first sees the loading ended. With groups G1 and G2 and nothing
// chosen, the id becomes G1 and findData() gives index 0. With an empty list the id stays unset
// and the index is -1, so a scan is answered with the request to choose a group.
void FastBarcodeAttendanceScreen::showGroupSelector()
{
    const QList<Group> &groups = m_bloc->state().groups().list;
    // The first group is chosen unless one was chosen before the list came.
    if (!m_selectedGroupId && !groups.isEmpty())
        m_selectedGroupId = groups.first().id;
    m_groupCombo->clear();
    for (const Group &group : groups)
        m_groupCombo->addItem(group.groupName, group.id);
    m_groupCombo->setCurrentIndex(m_selectedGroupId ? m_groupCombo->findData(*m_selectedGroupId) : -1);
    m_groupSlot->setCurrentWidget(m_groupCombo);
}

// Handles one line from the reader. Trimming serves only the test for a blank line; the bloc
// receives the text as typed. Without a group the scan is dropped with a message, not queued, so
// the card has to be read again.
void FastBarcodeAttendanceScreen::_onBarcodeSubmitted(const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    if (!m_selectedGroupId)
        SnackBar::show(
            this, pick(noGroupMessage, u"Please choose the group first"), SnackBarKind::failure, 4000);
    else
        m_bloc->add(ScanBarcode { text, m_selectedGroupId, m_attendanceDate });
    // Cleared after a refused scan as well as a sent one. Otherwise the reader would type on
    // behind the old code, and 1001 followed by 1002 would arrive as 10011002. The event was built
    // before this, so it is not affected.
    m_input->clear();
    m_input->setFocus(Qt::OtherFocusReason);
}

// Runs on every state change, whether it concerns the groups or a scan. The groups are put in the
// selector once; the outcome part goes on only when the outcome number differs from the one last
// drawn.
void FastBarcodeAttendanceScreen::onState()
{
    const FastBarcodeState &state = m_bloc->state();
    if (!m_groupsShown && !state.groups().loading) {
        m_groupsShown = true;
        showGroupSelector();
    }
    // Without this test, a change that leaves the outcome alone would add the same result to the
    // recent list again. Comparing numbers rather than contents lets two results that look alike
    // but carry different numbers both count.
    if (state.outcomeNumber() == m_shownOutcome)
        return;
    m_shownOutcome = state.outcomeNumber();
    if (const FastBarcodeResult *result = state.as<FastBarcodeResult>()) {
        m_recent.prepend(*result);
        // One result is added at a time, so removing one is enough: the 21st makes the list 21
        // long and the oldest goes. Errors and the processing state never enter the list.
        if (m_recent.size() > maxRecentResults)
            m_recent.removeLast();
        renderRecent();
    }
    renderOutcome();
}

void FastBarcodeAttendanceScreen::pickDate()
{
    // The answer comes through a callback, and the screen may have been destroyed by then; the
    // guarded pointer turns null in that case. An empty date leaves the current one in place.
    QPointer<FastBarcodeAttendanceScreen> self(this);
    DatePickerDialog::pick(this, m_attendanceDate.date(), QDate(2020, 1, 1), QDate(2030, 1, 1),
        [self](std::optional<QDate> date) {
            if (!self || !date)
                return;
            // Applies to scans sent from now on, since each ScanBarcode is given the date at the
            // moment of sending.
            self->m_attendanceDate = QDateTime(*date, QTime(0, 0));
            self->renderDate();
        });
}

void FastBarcodeAttendanceScreen::renderDate()
{
    m_dateField->setText(m_attendanceDate.date().toString(QStringLiteral("yyyy-MM-dd")));
}

// Draws the large area from the bloc's current state, one of three views: a loading indicator
// while processing, the invitation to scan when there is no outcome, or a coloured card for a
// result or an error.
void FastBarcodeAttendanceScreen::renderOutcome()
{
    LayoutClearing::clearNow(m_outcome);
    const FastBarcodeState &state = m_bloc->state();
    if (state.as<FastBarcodeProcessing>()) {
        m_outcome->addWidget(new LoadingIndicator, 1);
        return;
    }
    const FastBarcodeResult *result = state.as<FastBarcodeResult>();
    const FastBarcodeError *error = state.as<FastBarcodeError>();
    // Past this block exactly one of the two pointers is set, as the state has a single type. The
    // code below relies on it: wherever error is null, result may be dereferenced.
    if (!result && !error) {
        auto *ready = new QWidget;
        ready->setObjectName(QStringLiteral("readyView"));
        auto *column = new QVBoxLayout(ready);
        column->addStretch();
        column->addWidget(iconLabel(AppIcon::barcode, 96, ToneColors::of(Tone::grey).strong, this));
        auto *text = new QLabel(pick(u"جاهز للمسح... وجه قارئ الباركوود لكارت الطالب",
            u"Ready to scan... point the barcode reader at the student's card"));
        text->setObjectName(QStringLiteral("readyText"));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        StyleRole::set(text, StyleRole::mutedText);
        column->addWidget(text);
        column->addStretch();
        m_outcome->addWidget(ready, 1);
        return;
    }
    // An error gives red with a cross, a paid result green with a check mark, an unpaid one orange
    // with the info icon. The icon below is chosen by the same conditions; change both together.
    const ToneColors tone = ToneColors::of(error ? Tone::red : result->isPaid ? Tone::green : Tone::orange);
    auto *card = new QFrame;
    card->setObjectName(error ? QStringLiteral("errorCard") : QStringLiteral("resultCard"));
    // The object name must be set before this line, because it becomes the selector of the sheet.
    card->setStyleSheet(toneSheet(card->objectName(), tone));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 16, 24, 16);
    column->addStretch();
    const AppIcon icon = error ? AppIcon::close : result->isPaid ? AppIcon::check : AppIcon::info;
    column->addWidget(iconLabel(icon, 56, tone.strong, this));
    if (result) {
        auto *name = new QLabel(result->student.name);
        name->setObjectName(QStringLiteral("resultName"));
        name->setAlignment(Qt::AlignCenter);
        name->setWordWrap(true);
        name->setStyleSheet(
            QStringLiteral("font-size: 26px; font-weight: bold; color: %1;").arg(tone.deep.name()));
        column->addWidget(name);
    }
    auto *message = new QLabel(error ? error->message : result->message);
    message->setObjectName(QStringLiteral("outcomeMessage"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    message->setStyleSheet(QStringLiteral("font-size: 17px; color: %1;").arg(tone.strong.name()));
    column->addWidget(message);
    column->addStretch();
    m_outcome->addWidget(card, 1);
}

// Rebuilds the whole list from m_recent, which holds at most 20 entries. Since onState() puts new
// results in front, index 0 is the latest scan.
void FastBarcodeAttendanceScreen::renderRecent()
{
    LayoutClearing::clearNow(m_recentRows);
    if (m_recent.isEmpty()) {
        auto *empty = new QLabel(pick(u"لا توجد مسوحات سابقة اليوم", u"No scans yet today"));
        empty->setObjectName(QStringLiteral("noRecentResults"));
        empty->setAlignment(Qt::AlignCenter);
        StyleRole::set(empty, StyleRole::mutedText);
        m_recentRows->addWidget(empty);
        return;
    }
    for (qsizetype i = 0; i < m_recent.size(); ++i) {
        const FastBarcodeResult &result = m_recent.at(i);
        const ToneColors tone = ToneColors::of(result.isPaid ? Tone::green : Tone::orange);
        auto *row = new QFrame;
        row->setObjectName(QStringLiteral("recentRow"));
        // The newest row stands out in its own colour.
        row->setStyleSheet(i == 0
                ? QStringLiteral("#recentRow { background: %1; border-radius: 10px; }").arg(tone.tint.name())
                : QString());
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(12, 6, 12, 6);
        line->setSpacing(12);
        auto *avatar = iconLabel(AppIcon::person, 22, tone.onFilled, this);
        avatar->setFixedSize(40, 40);
        // Half of the 40 px side as radius makes the avatar round.
        avatar->setStyleSheet(QStringLiteral("background: %1; border-radius: 20px;").arg(tone.filled.name()));
        line->addWidget(avatar);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name = new QLabel(result.student.name);
        name->setObjectName(QStringLiteral("recentName"));
        name->setStyleSheet(QStringLiteral("font-weight: bold;"));
        auto *message = new QLabel(result.message);
        message->setObjectName(QStringLiteral("recentMessage"));
        message->setWordWrap(true);
        StyleRole::set(message, StyleRole::mutedText);
        texts->addWidget(name);
        texts->addWidget(message);
        line->addLayout(texts, 1);
        // Converted for display only: a scan stored as 14:05 UTC reads 17:05 at UTC+3.
        auto *time = new QLabel(result.scannedAt.toLocalTime().toString(QStringLiteral("HH:mm")));
        time->setObjectName(QStringLiteral("recentTime"));
        StyleRole::set(time, StyleRole::mutedText);
        line->addWidget(time);
        m_recentRows->addWidget(row);
    }
}
