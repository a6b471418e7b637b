/*
 * Draws one attendance record as a card and reports the user's wish to change or delete it; it
 * alters nothing itself. The constructor lays out the card from its own copy of the record, and
 * the menu button leads to showMenu, whose entries either send deleteRequested or open the dialog
 * that sends statusChosen. The card does not update in place: a changed record needs a new row.
 */
#include "features/attendance/presentation/attendance_record_row.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/theme/contrast.h"
#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"
#include "features/attendance/presentation/attendance_status_look.h"
#include "shared/widgets/elided_label.h"

namespace {

constexpr AttendanceStatus allStatuses[] = { AttendanceStatus::present, AttendanceStatus::absent,
    AttendanceStatus::late, AttendanceStatus::excused };

// The table is indexed by the status's number, so its names must stand in the enum's order; the
// result becomes part of object names.
QString nameOf(AttendanceStatus status)
{
    return QString::fromLatin1(EnumNames<AttendanceStatus>::names[int(status)]);
}

} // namespace

AttendanceRecordRow::AttendanceRecordRow(const AttendanceRecord &record, QWidget *parent)
    : QFrame(parent)
    , m_record(record)
{
    setObjectName(QStringLiteral("attendanceRow_") + record.id);
    StyleRole::set(this, StyleRole::card);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 10, 10);
    row->setSpacing(12);

    const ToneColors blue = ToneColors::of(Tone::blue);
    auto *avatar
        = new QLabel(record.studentName.isEmpty() ? QStringLiteral("?") : record.studentName.left(1));
    avatar->setObjectName(QStringLiteral("recordAvatar"));
    avatar->setFixedSize(40, 40);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 20px; font-weight: bold;")
                              .arg(blue.tint.name(), blue.deep.name()));
    row->addWidget(avatar);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new ElidedLabel(QStringLiteral("recordName"));
    name->setFullText(record.studentName);
    name->setStyleSheet(QStringLiteral("font-weight: bold;"));
    texts->addWidget(name);
    // Without a check-in time the line is left out and the name stands alone. The moment is shown
    // in this machine's time zone: 14:05 UTC reads 17:05 at UTC+3.
    if (record.checkInTime) {
        auto *time = new QWidget;
        auto *timeRow = new QHBoxLayout(time);
        timeRow->setContentsMargins(0, 0, 0, 0);
        timeRow->setSpacing(4);
        const QColor grey = ToneColors::of(Tone::grey).strong;
        auto *clock = new QLabel;
        clock->setPixmap(AppIcons::pixmap(AppIcon::clock, 14, grey, devicePixelRatioF()));
        timeRow->addWidget(clock);
        auto *text = new QLabel(record.checkInTime->toLocalTime().toString(QStringLiteral("HH:mm")));
        text->setObjectName(QStringLiteral("recordTime"));
        StyleRole::set(text, StyleRole::mutedText);
        timeRow->addWidget(text);
        timeRow->addStretch(1);
        texts->addWidget(time);
    }
    row->addLayout(texts, 1);

    const AttendanceStatusLook look = AttendanceStatusLook::of(record.status);
    auto *pill = new QLabel(look.text);
    pill->setObjectName(QStringLiteral("recordStatus"));
    // The ground is the status colour at 15 % opacity. HexArgb is needed to carry that into the
    // style sheet, as a plain name() drops the alpha: #ff0000 becomes #26ff0000.
    QColor ground = look.color;
    ground.setAlphaF(0.15);
    // The palette is read once, here, so after a theme change it takes a new row to get a text
    // shade chosen for the new background.
    pill->setStyleSheet(
        QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 3px 10px;"
                       " font-weight: bold;")
            .arg(ground.name(QColor::HexArgb),
                Contrast::readableShade(look.color, palette().color(QPalette::Window)).name()));
    row->addWidget(pill, 0, Qt::AlignVCenter);

    auto *menu = new QToolButton;
    menu->setObjectName(QStringLiteral("recordMenuButton"));
    menu->setAutoRaise(true);
    menu->setText(QStringLiteral("⋮"));
    connect(menu, &QToolButton::clicked, this, [this, menu] { showMenu(menu); });
    row->addWidget(menu);
}

void AttendanceRecordRow::showMenu(QWidget *anchor)
{
    const AppStrings strings = AppStrings::of();
    // A menu is made for each click and deletes itself when it closes, so the row keeps no pointer
    // to it.
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("recordMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *edit = menu->addAction(
        AppIcons::icon(AppIcon::edit, ToneColors::of(Tone::grey).strong), strings.pick(u"تعديل", u"Edit"));
    edit->setObjectName(QStringLiteral("editRecordAction"));
    connect(edit, &QAction::triggered, this, &AttendanceRecordRow::_showEditDialog);
    QAction *remove = menu->addAction(
        AppIcons::icon(AppIcon::remove, ToneColors::of(Tone::red).strong), strings.pick(u"حذف", u"Delete"));
    remove->setObjectName(QStringLiteral("deleteRecordAction"));
    // The whole record is sent, not just its id, so that the receiver can name the student in its
    // question.
    connect(remove, &QAction::triggered, this, [this] { emit deleteRequested(m_record); });
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

void AttendanceRecordRow::_showEditDialog()
{
    const AppStrings strings = AppStrings::of();
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("editRecordDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(strings.pick(u"تعديل", u"Edit"));
    auto *column = new QVBoxLayout(dialog);
    auto *title = new QLabel(strings.pick(u"تعديل", u"Edit"));
    StyleRole::set(title, StyleRole::dialogTitle);
    column->addWidget(title);
    // The record's present status is offered like the others, and choosing it sends a change as
    // well.
    for (const AttendanceStatus status : allStatuses) {
        const AttendanceStatusLook look = AttendanceStatusLook::of(status);
        auto *line = new QPushButton(AppIcons::icon(look.icon, look.color), look.text);
        line->setObjectName(QStringLiteral("editStatus_") + nameOf(status));
        StyleRole::set(line, StyleRole::menuItem);
        const QString id = m_record.id;
        connect(line, &QPushButton::clicked, dialog, [this, dialog, id, status] {
            // Closing comes first: the answer to statusChosen may replace the rows, and deleting
            // this row takes its child dialog with it, so nothing after the emit may touch either.
            dialog->accept();
            emit statusChosen(id, status);
        });
        column->addWidget(line);
    }
    dialog->open();
}
