/*
 * Lays out a slot's details as a coloured head, three tiles and a footer with two buttons, all
 * built once in the constructor. The dialog changes no data itself: the footer buttons accept it
 * and then emit a request, while the close button rejects it and emits neither request. The
 * subject's colour ties the head to the tile icons.
 */
#include "features/schedule/presentation/session_details_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/constants/educational_consts.h"
#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"
#include "core/theme/tone_colors.h"
#include "shared/widgets/app_button.h"

// `session` is read only while the dialog is built. The button handlers capture just `this`, so
// they do not depend on the session still existing when they run.
SessionDetailsDialog::SessionDetailsDialog(const ScheduleSession &session, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("sessionDetailsDialog"));
    const AppStrings strings = AppStrings::of();
    const QColor colour = SubjectColors::getColor(session.subjectId);
    // The day's numeric value is the index into the list of names, so the two orders must agree. A
    // day without an entry gives an empty text rather than an error.
    const QString day = strings.daysList().value(int(session.dayOfWeek));
    setWindowTitle(session.subjectName);
    setFixedWidth(400);

    auto *column = new QVBoxLayout(this);
    // The side margins are zero so that the head's colour reaches the dialog's edges; the tiles
    // and the footer bring their own margins of 20.
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(12);

    auto *head = new QWidget;
    head->setObjectName(QStringLiteral("sessionDetailsHead"));
    head->setAttribute(Qt::WA_StyledBackground);
    head->setStyleSheet(QStringLiteral("#sessionDetailsHead { background: %1; }").arg(colour.name()));
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(20, 16, 12, 16);
    auto *book = new QLabel;
    book->setPixmap(AppIcons::pixmap(AppIcon::book, 28, Qt::white, devicePixelRatioF()));
    headRow->addWidget(book, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    auto *subject = new QLabel(session.subjectName);
    subject->setObjectName(QStringLiteral("sessionDetailsSubject"));
    // The width is fixed at 400, so a long name wraps here instead of being cut as on the card.
    subject->setWordWrap(true);
    subject->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 18px;"));
    // The times appear as the session holds them, without the SlotTimes formatting the card uses.
    auto *when = new QLabel(
        day + QStringLiteral(" | ") + session.startTime + QStringLiteral(" - ") + session.endTime);
    when->setObjectName(QStringLiteral("sessionDetailsWhen"));
    when->setStyleSheet(QStringLiteral(
        "color: white; background: rgba(255,255,255,0.2); border-radius: 8px; padding: 2px 8px;"));
    titles->addWidget(subject);
    // The alignment keeps the badge as wide as its text; without it the background would stretch
    // across the head.
    titles->addWidget(when, 0, Qt::AlignLeading);
    headRow->addLayout(titles, 1);
    auto *close = new QPushButton;
    close->setObjectName(QStringLiteral("sessionDetailsClose"));
    // The button shows only an icon, so this name is what a screen reader has to announce.
    close->setAccessibleName(strings.pick(u"إغلاق", u"Close"));
    close->setIcon(AppIcons::icon(AppIcon::close, Qt::white));
    close->setFlat(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    headRow->addWidget(close, 0, Qt::AlignTop);
    column->addWidget(head);

    auto *tiles = new QVBoxLayout;
    tiles->setContentsMargins(20, 0, 20, 0);
    tiles->setSpacing(10);
    tiles->addWidget(tile(
        strings.teacher(), session.teacherName.value_or(QString()), QStringLiteral("teacherTile"), colour));
    tiles->addWidget(tile(strings.room(), session.roomName, QStringLiteral("roomTile"), colour));
    // The repeat text is made from the day's name alone; no field of the session decides it.
    tiles->addWidget(tile(QStringLiteral("التكرار"), QStringLiteral("أسبوعياً - كل ") + day,
        QStringLiteral("repeatTile"), colour));
    column->addLayout(tiles);

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(20, 8, 20, 0);
    auto *remove = new AppButton(strings.delete_(), AppButtonType::danger, AppButtonSize::medium);
    remove->setObjectName(QStringLiteral("deleteSessionButton"));
    remove->setIcon(AppIcons::icon(AppIcon::remove, Qt::white));
    // accept() comes first, so slots connected directly to accepted() or finished() run before
    // those of deleteRequested().
    connect(remove, &AppButton::clicked, this, [this] {
        accept();
        emit deleteRequested();
    });
    // One button serves both directions, chosen from the status at the time of building. Its
    // object name changes too, so a lookup has to use the name that fits the status.
    const bool cancelled = session.status == SessionStatus::cancelled;
    auto *change = new AppButton(cancelled ? strings.restoreSession() : strings.cancelSession(),
        cancelled ? AppButtonType::success : AppButtonType::outlined, AppButtonSize::medium);
    change->setObjectName(
        cancelled ? QStringLiteral("restoreSessionButton") : QStringLiteral("cancelSessionButton"));
    change->setIcon(AppIcons::icon(cancelled ? AppIcon::refresh : AppIcon::close,
        cancelled ? QColor(Qt::white) : ToneColors::of(Tone::orange).strong));
    // The same signal is sent for cancel and restore and carries no direction, so the receiver
    // must derive it from the slot's status.
    connect(change, &AppButton::clicked, this, [this] {
        accept();
        emit statusChangeRequested();
    });
    footer->addWidget(remove, 1);
    footer->addWidget(change, 1);
    column->addLayout(footer);
}

// `name` does two jobs: it is the object name and it also selects the icon. A name other than
// teacherTile or roomTile gets the calendar, as repeatTile does. The box is returned without a
// parent, and the layout it is added to places it in the dialog.
QWidget *SessionDetailsDialog::tile(
    const QString &caption, const QString &value, const QString &name, const QColor &colour)
{
    auto *box = new QWidget;
    box->setObjectName(name);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *icon = new QLabel;
    icon->setFixedSize(36, 36);
    icon->setAlignment(Qt::AlignCenter);
    // The tint is a copy, so the icon itself is still drawn in the full colour. Alpha 40 of 255 is
    // about 16 percent.
    QColor tint = colour;
    tint.setAlpha(40);
    // HexArgb keeps the alpha, which the default name() drops: #336699 becomes #28336699 here.
    icon->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 8px;").arg(tint.name(QColor::HexArgb)));
    icon->setPixmap(AppIcons::pixmap(name == QLatin1String("teacherTile") ? AppIcon::person
            : name == QLatin1String("roomTile")                           ? AppIcon::school
                                                                          : AppIcon::calendar,
        20, colour, devicePixelRatioF()));
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *captionLabel = new QLabel(caption);
    captionLabel->setObjectName(QStringLiteral("tileCaption"));
    captionLabel->setStyleSheet(
        QStringLiteral("font-size: 11px; color: %1;").arg(ToneColors::of(Tone::grey).strong.name()));
    auto *valueLabel = new QLabel(value);
    valueLabel->setObjectName(QStringLiteral("tileValue"));
    valueLabel->setWordWrap(true);
    valueLabel->setStyleSheet(QStringLiteral("font-weight: bold;"));
    texts->addWidget(captionLabel);
    texts->addWidget(valueLabel);
    row->addLayout(texts, 1);
    return box;
}
