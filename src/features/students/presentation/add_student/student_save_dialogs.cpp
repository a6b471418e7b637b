/*
 * Builds and shows the two dialogs that follow saving a student: a report of which subjects were
 * placed into groups, and a screen with the student's invitation codes or a QR code. Both are
 * coroutines that assemble a dialog as a child of the given parent, then hand it to a shared
 * helper that opens it and suspends until it has ended. The confirm button accepts the dialog,
 * which raises `finished`; destruction along with the parent counts as an end too, so the caller
 * resumes in either case. Neither coroutine reports how the dialog ended.
 */
#include "features/students/presentation/add_student/student_save_dialogs.h"

#include <QClipboard>
#include <QCoroSignal>
#include <QDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/qr_view.h"
#include "shared/widgets/snack_bar.h"

namespace {

constexpr int qrSize = 180;

// A dialog that only its own button closes.
class StickyDialog final : public QDialog
{
public:
    explicit StickyDialog(QWidget *parent)
        : QDialog(parent)
    {
    }

protected:
    // QDialog answers Escape with reject(), which would close the dialog before its content was
    // acknowledged. Accepting the event also keeps it from travelling on to the parent. Other keys
    // keep their usual QDialog handling.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape) {
            event->accept();
            return;
        }
        QDialog::keyPressEvent(event);
    }
};

// Says once that a dialog is over: it finished, or it went without finishing (with the page under
// it). A wait on `finished` alone would never end in the second case.
class DialogEnd final : public QObject
{
    Q_OBJECT

public:
    // Both signals lead to the same slot. Listening to `destroyed` covers a parent that is deleted
    // while the dialog is still open, when `finished` may not be raised.
    explicit DialogEnd(QDialog *dialog)
    {
        connect(dialog, &QDialog::finished, this, &DialogEnd::end);
        connect(dialog, &QObject::destroyed, this, &DialogEnd::end);
    }

signals:
    void ended();

private:
    void end()
    {
        // exchange() returns the old flag and sets it in one step: the first call reads false and
        // emits, later ones read true and stay silent. That matters when `finished` is followed by
        // `destroyed`.
        if (!std::exchange(m_hasEnded, true))
            emit ended();
    }

    bool m_hasEnded = false;
};

// Opens the dialog and suspends until it ends, then disposes of it if it still exists. The
// argument must be a live dialog that has not been opened yet.
QCoro::Task<> showAndWait(QDialog *created)
{
    // The dialog may be deleted during the wait. QPointer turns null when that happens, where the
    // raw pointer would dangle.
    QPointer<QDialog> dialog = created;
    // Connected before open() so that no end can be missed. It lives in the coroutine frame, so it
    // outlasts the suspension.
    DialogEnd end(created);
    dialog->setWindowModality(Qt::WindowModal);
    // open() returns at once, unlike exec(), which would run a nested event loop here.
    dialog->open();
    // The end reaches this coroutine through the event loop, never inside the dialog's destructor.
    co_await qCoro(&end, &DialogEnd::ended);
    // Finishing only hides the dialog, which would otherwise stay allocated as a child until its
    // parent went. If the parent already took it down, the pointer is null and there is nothing to
    // delete.
    if (dialog)
        dialog->deleteLater();
}

// The label has no parent yet; the layout it is added to gives it one.
QLabel *tintedLabel(const QString &text, const QColor &color, bool bold)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color:%1;").arg(color.name()));
    return label;
}

// Builds one framed code with its copy button. `objectName` is also the prefix for the children,
// so "studentCodeBox" yields "studentCodeBoxCode" and "studentCodeBoxCopy". The name goes into a
// style sheet selector as well, so it must be a plain identifier.
QWidget *codeBox(QDialog *dialog, const QString &objectName, const QString &code, Tone tone, AppIcon icon,
    const QString &title)
{
    const ToneColors colors = ToneColors::of(tone);
    auto *box = new QFrame;
    box->setObjectName(objectName);
    // The #name selector limits the background and border to the frame itself. Unscoped rules
    // would be inherited by the labels and button inside it.
    box->setStyleSheet(QStringLiteral("#%1 { background:%2; border:1px solid %3; border-radius:12px; }")
                           .arg(objectName, colors.tint.name(), colors.border.name()));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(14, 10, 14, 12);
    auto *titleRow = new QHBoxLayout;
    auto *iconLabel = new QLabel;
    iconLabel->setPixmap(AppIcons::pixmap(icon, 20, colors.deep, dialog->devicePixelRatioF()));
    titleRow->addWidget(iconLabel);
    titleRow->addWidget(tintedLabel(title, colors.deep, true), 1);
    column->addLayout(titleRow);
    auto *codeRow = new QHBoxLayout;
    auto *codeText = new QLabel(code);
    codeText->setObjectName(objectName + QStringLiteral("Code"));
    codeText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setBold(true);
    mono.setPointSizeF(mono.pointSizeF() * 1.3);
    mono.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    codeText->setFont(mono);
    codeText->setStyleSheet(QStringLiteral("color:%1;").arg(colors.deep.name()));
    auto *copy = new QToolButton;
    copy->setObjectName(objectName + QStringLiteral("Copy"));
    copy->setToolTip(QStringLiteral("نسخ الكود"));
    copy->setText(QStringLiteral("⧉"));
    // A sign alone: what its tooltip says is what a screen reader says of it.
    copy->setAccessibleName(copy->toolTip());
    copy->setAutoRaise(true);
    // `code` is captured by value because the reference parameter is gone by the time of a click.
    // With the dialog as context, the connection ends when the dialog does.
    QObject::connect(copy, &QToolButton::clicked, dialog, [dialog, code, tone] {
        QGuiApplication::clipboard()->setText(code);
        SnackBar::show(dialog, QStringLiteral("تم نسخ الكود: ") + code,
            tone == Tone::orange ? SnackBarKind::warning : SnackBarKind::info, 2000);
    });
    codeRow->addWidget(codeText, 1);
    codeRow->addWidget(copy);
    column->addLayout(codeRow);
    return box;
}

} // namespace

namespace StudentSaveDialogs {

// Translates the one reason it knows, by exact, case-sensitive comparison. Any other text, an
// empty one included, comes back unchanged and is shown as it is.
QString failureReason(const QString &reason)
{
    if (reason == QStringLiteral("No suitable group found (Conflict or Full)"))
        return QStringLiteral("لا توجد مجموعة مناسبة (تعارض أو اكتمال)");
    return reason;
}

// `rows` is taken by value, so the report holds its own list whatever the caller does with theirs.
// With no rows, just the title, the intro and the button appear.
QCoro::Task<> placementReport(QWidget *parent, PlacementReport rows)
{
    auto *dialog = new StickyDialog(parent);
    dialog->setObjectName(QStringLiteral("placementReportDialog"));
    dialog->setWindowTitle(QStringLiteral("تقرير التوزيع الذكي"));
    dialog->setMinimumWidth(460);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);
    auto *title = new QLabel(QStringLiteral("تقرير التوزيع الذكي"));
    StyleRole::set(title, StyleRole::dialogTitle);
    column->addWidget(title);
    auto *intro = new QLabel(QStringLiteral("بناءً على خوارزمية \"الموفر الذكي\"، تم توزيع الطالب كالتالي:"));
    intro->setWordWrap(true);
    column->addWidget(intro);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const PlacementEntry &row = rows[i];
        const bool assigned = row.assigned;
        const ToneColors colors = ToneColors::of(assigned ? Tone::green : Tone::red);
        auto *entry = new QFrame;
        // The index keeps the names unique, so each style rule below matches its own row. The name
        // must be set first, since the style sheet reads it back through objectName().
        entry->setObjectName(QStringLiteral("placementRow%1").arg(i));
        entry->setStyleSheet(QStringLiteral("#%1 { background:%2; border-radius:10px; }")
                                 .arg(entry->objectName(), colors.tint.name()));
        auto *line = new QHBoxLayout(entry);
        line->setContentsMargins(12, 8, 12, 8);
        auto *icon = new QLabel;
        icon->setPixmap(AppIcons::pixmap(
            assigned ? AppIcon::check : AppIcon::error, 20, colors.deep, dialog->devicePixelRatioF()));
        line->addWidget(icon);
        auto *texts = new QVBoxLayout;
        const QString &course = row.courseName;
        texts->addWidget(
            tintedLabel(course.isEmpty() ? QStringLiteral("مادة غير معروفة") : course, colors.deep, true));
        // The flag decides which field is read: the group name for a placed subject, the reason
        // for a failed one.
        const QString detail = assigned ? QStringLiteral("تم التسكين في: ") + row.groupName
                                        : QStringLiteral("فشل التسكين: ") + failureReason(row.reason);
        QLabel *detailLabel = tintedLabel(detail, colors.deep, false);
        detailLabel->setObjectName(QStringLiteral("placementDetail%1").arg(i));
        texts->addWidget(detailLabel);
        line->addLayout(texts, 1);
        column->addWidget(entry);
    }
    auto *next = new AppButton(QStringLiteral("متابعة"), AppButtonType::primary);
    next->setObjectName(QStringLiteral("placementContinue"));
    // accept() raises `finished`, which is what ends the wait at the bottom of this function.
    QObject::connect(next, &AppButton::clicked, dialog, &QDialog::accept);
    column->addWidget(next, 0, Qt::AlignTrailing);
    co_await showAndWait(dialog);
}

// Two choices are made independently: `savedOffline` picks the title and adds the pending note,
// while the presence of the codes picks between code boxes and a QR code.
QCoro::Task<> invitationCodes(QWidget *parent, Student student, std::optional<QString> parentCode,
    std::optional<QString> studentCode, bool savedOffline)
{
    const AppStrings strings = AppStrings::of();
    // Kept here and queued, the student is not on the backend yet: the title says where it is.
    const QString titleText = savedOffline
        ? strings.pick(u"تم حفظ الطالب على هذا الجهاز", u"The student was saved on this machine")
        : QStringLiteral("تم تسجيل الطالب بنجاح!");
    auto *dialog = new StickyDialog(parent);
    dialog->setObjectName(QStringLiteral("invitationCodeDialog"));
    dialog->setWindowTitle(titleText);
    dialog->setMinimumWidth(420);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);
    const ToneColors green = ToneColors::of(Tone::green);
    auto *check = new QLabel;
    check->setPixmap(AppIcons::pixmap(AppIcon::check, 48, green.strong, dialog->devicePixelRatioF()));
    column->addWidget(check, 0, Qt::AlignHCenter);
    auto *title = new QLabel(titleText);
    title->setObjectName(QStringLiteral("invitationTitle"));
    StyleRole::set(title, StyleRole::dialogTitle);
    column->addWidget(title, 0, Qt::AlignHCenter);
    auto *name = new QLabel(student.name);
    name->setObjectName(QStringLiteral("invitationStudentName"));
    column->addWidget(name, 0, Qt::AlignHCenter);
    if (savedOffline) {
        auto *pending = new QLabel(
            strings.pick(u"لم يصل الخادمَ بعد: يُرفع تلقائياً عند عودة الاتصال، وتصدر أكواده بعد ذلك.",
                u"Not on the server yet: it is sent on its own once the connection is back, and its codes "
                u"follow."));
        pending->setObjectName(QStringLiteral("invitationSavedOffline"));
        pending->setWordWrap(true);
        pending->setAlignment(Qt::AlignCenter);
        column->addWidget(pending);
    }

    // Both codes are needed for the boxes. With a student code but no parent code, for example,
    // the QR branch runs and neither code is shown. An optional holding an empty string still
    // counts as present.
    if (!studentCode || !parentCode) {
        auto *box = new QFrame;
        box->setObjectName(QStringLiteral("invitationQrBox"));
        auto *qrColumn = new QVBoxLayout(box);
        qrColumn->addWidget(new QLabel(QStringLiteral("📱 كود الدعوة لتطبيق الطالب")), 0, Qt::AlignHCenter);
        // The QR code carries the student's id, not either of the optional codes.
        auto *qr = new QrView(student.id, qrSize);
        qr->setObjectName(QStringLiteral("invitationQr"));
        qrColumn->addWidget(qr, 0, Qt::AlignHCenter);
        column->addWidget(box);
    } else {
        // Both optionals are known to hold a value in this branch, so they can be dereferenced.
        // The tones also set the copy message: blue gives an info snack bar, orange a warning one.
        column->addWidget(codeBox(dialog, QStringLiteral("studentCodeBox"), *studentCode, Tone::blue,
            AppIcon::person, QStringLiteral("📱 كود الطالب (للدخول)")));
        column->addWidget(codeBox(dialog, QStringLiteral("parentCodeBox"), *parentCode, Tone::orange,
            AppIcon::groups, QStringLiteral("👨👩👧 كود ولي الأمر (للدعوة)")));
    }
    auto *note = new QLabel(QStringLiteral("يرجى مشاركة هذه الأكواد مع الطالب وولي الأمر"));
    note->setWordWrap(true);
    StyleRole::set(note, StyleRole::mutedText);
    column->addWidget(note);
    auto *done = new AppButton(QStringLiteral("تم - الذهاب لقائمة الطلاب"), AppButtonType::primary);
    done->setObjectName(QStringLiteral("invitationDone"));
    QObject::connect(done, &AppButton::clicked, dialog, &QDialog::accept);
    column->addWidget(done);
    co_await showAndWait(dialog);
}

} // namespace StudentSaveDialogs

#include "student_save_dialogs.moc"
