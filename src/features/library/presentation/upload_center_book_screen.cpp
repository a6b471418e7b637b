/*
 * Builds a page with two faces in one stacked widget, an input form and a busy view, and lets the
 * provider's changed signal pick which one shows. The submit button runs validate(), and only with
 * both required fields filled and a file chosen does it start the free coroutine upload(), which
 * awaits the provider and then reports the outcome. The chosen path lives in m_file, written by
 * chooseFile() and drawn by showFile(). Guarded pointers cover the two waits, for the dialog and
 * for the upload, because the screen may be gone when either ends.
 */
#include "features/library/presentation/upload_center_book_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMargins>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/routing/app_router.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"
#include "features/library/bloc/center_library_provider.h"
#include "platform/async.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/loading_indicator.h"
#include "shared/widgets/page_top_bar.h"
#include "shared/widgets/pdf_file_dialog.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/vertical_scroll_area.h"

namespace {

// The text is put into each error label once, when addField() makes it; validate() afterwards only
// shows or hides the label.
const QString requiredMessage = QStringLiteral("مطلوب");

// A labelled line field with its message line under it (hidden until a check fails).
QLineEdit *addField(QVBoxLayout *column, const QString &name, const QString &label, QLabel **error)
{
    auto *caption = new QLabel(label);
    StyleRole::set(caption, StyleRole::fieldLabel);
    column->addWidget(caption);
    auto *field = new QLineEdit;
    field->setObjectName(name);
    field->setAccessibleName(label);
    caption->setBuddy(field);
    field->setMinimumHeight(40);
    column->addWidget(field);
    // The year passes nullptr: it is optional and validate() does not look at it, so it gets no
    // message line.
    if (error) {
        *error = new QLabel(requiredMessage);
        (*error)->setObjectName(name + QStringLiteral("Error"));
        StyleRole::set(*error, StyleRole::errorText);
        (*error)->hide();
        column->addWidget(*error);
    }
    column->addSpacing(8);
    return field;
}

// The file's name: what follows the last separator, a Windows one included.
QString fileNameOf(const QString &path)
{
    // lastIndexOf gives -1 when a separator is absent, so the larger index wins: for
    // "C:\docs\a.pdf" that is max(-1, 7) = 7, and mid(8) gives "a.pdf". With no separator at all
    // the cut is -1 and mid(0) returns the whole text.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

// Tells an optional value left out from one given: "  " becomes nullopt, " 2026 " becomes "2026".
std::optional<QString> blankAsNone(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

// The texts are taken by value because the coroutine outlives the call in submit(), whose
// temporaries would be gone after the first suspension.
QCoro::Task<> upload(QPointer<UploadCenterBookScreen> screen, CenterLibraryProvider *provider, QString title,
    QString subject, std::optional<QString> year, QString file)
{
    // The raw provider pointer cannot tell that its object was destroyed during the wait; this
    // guard can.
    const QPointer<CenterLibraryProvider> alive(provider);
    auto running = provider->uploadBook(title, subject, year, file);
    const bool uploaded = co_await std::move(running);
    // Both are checked before either is touched: the snack bars need the screen, and the failure
    // text is read from the provider.
    if (!screen || !alive)
        co_return;
    // A failure stays on this page, so what was typed and chosen can be sent again.
    if (!uploaded) {
        SnackBar::show(screen, provider->uploadStatus(), SnackBarKind::failure);
        co_return;
    }
    SnackBar::show(screen, CenterLibraryProvider::uploadedStatus, SnackBarKind::success, 4000);
    // Without a router around the screen the success message still shows and the page simply
    // stays.
    if (AppRouter *router = AppRouter::of(screen))
        router->pop();
}

} // namespace

UploadCenterBookScreen::UploadCenterBookScreen(CenterLibraryProvider &provider, QWidget *parent)
    : QWidget(parent)
    , m_provider(provider)
    , m_states(new QStackedWidget)
{
    setObjectName(QStringLiteral("uploadCenterBookScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QHBoxLayout *actions = nullptr;
    column->addWidget(
        PageTopBar::make(this, QStringLiteral("رفع مذكرة جديدة"), QStringLiteral("uploadBook"), &actions));
    m_form = makeForm();
    m_busy = makeBusyView();
    m_states->addWidget(m_form);
    m_states->addWidget(m_busy);
    column->addWidget(m_states, 1);
    // Connected only after both pages exist, since follow() uses m_status, m_busy and m_form. The
    // direct call below sets the first page, as no signal need come on opening; if the provider is
    // already uploading, the busy view shows at once.
    connect(&m_provider, &CenterLibraryProvider::changed, this, &UploadCenterBookScreen::follow);
    follow();
}

// Creates the fields, the file box and the submit button, stores them in members for the other
// methods, and returns the scroll area around them. That scroll area, not the inner content,
// becomes m_form and is what follow() switches to.
QWidget *UploadCenterBookScreen::makeForm()
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("uploadForm"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    const ToneColors blue = ToneColors::of(Tone::blue);
    auto *info
        = new QLabel(QStringLiteral("المذكرة المرفوعة ستكون متاحة حصرياً لطلابك فقط عبر الذكاء الاصطناعي"));
    info->setObjectName(QStringLiteral("uploadInfoBox"));
    info->setWordWrap(true);
    info->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 8px; "
                       "padding: 12px; }")
            .arg(blue.deep.name(), blue.tint.name(), blue.border.name()));
    column->addWidget(info);
    column->addSpacing(12);

    m_title = addField(column, QStringLiteral("bookTitleField"),
        QStringLiteral("العنوان (مثال: مذكرة الكيمياء العضوية)"), &m_titleError);
    m_subject = addField(
        column, QStringLiteral("bookSubjectField"), QStringLiteral("المادة (مثال: كيمياء)"), &m_subjectError);
    m_year = addField(
        column, QStringLiteral("bookYearField"), QStringLiteral("السنة الدراسية (اختياري)"), nullptr);

    // The whole box is one button with an icon label and a text label laid out inside it, so a
    // click on it opens the file dialog.
    m_fileBox = new QPushButton;
    m_fileBox->setObjectName(QStringLiteral("pdfFileBox"));
    m_fileBox->setFixedHeight(140);
    m_fileBox->setCursor(Qt::PointingHandCursor);
    auto *boxColumn = new QVBoxLayout(m_fileBox);
    boxColumn->addStretch(1);
    m_fileIcon = new QLabel;
    m_fileIcon->setAlignment(Qt::AlignCenter);
    boxColumn->addWidget(m_fileIcon);
    m_fileText = new QLabel;
    m_fileText->setObjectName(QStringLiteral("pdfFileText"));
    m_fileText->setAlignment(Qt::AlignCenter);
    m_fileText->setWordWrap(true);
    boxColumn->addWidget(m_fileText);
    boxColumn->addStretch(1);
    column->addWidget(m_fileBox);
    column->addSpacing(16);
    // showFile() writes to the box, the icon and the text, so it may run only once all three are
    // made. Here it draws the state with no file.
    showFile();

    m_submit = new AppButton(
        QStringLiteral("رفع ومعالجة بالذكاء الاصطناعي"), AppButtonType::primary, AppButtonSize::large);
    m_submit->setObjectName(QStringLiteral("uploadSubmitButton"));
    m_submit->setIcon(AppIcons::icon(AppIcon::arrowUp, Qt::white));
    m_submit->setFullWidth(true);
    column->addWidget(m_submit);

    connect(m_fileBox, &QPushButton::clicked, this, &UploadCenterBookScreen::chooseFile);
    connect(m_submit, &AppButton::clicked, this, &UploadCenterBookScreen::submit);

    QScrollArea *scroll = VerticalScrollArea::make(QStringLiteral("uploadFormScroll"));
    VerticalScrollArea::setTopContent(scroll, content, QMargins(20, 20, 20, 20));
    return scroll;
}

// Has no control of its own to cancel or go back; m_status, created here, is filled by follow()
// with the provider's current status.
QWidget *UploadCenterBookScreen::makeBusyView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("uploadBusyView"));
    auto *column = new QVBoxLayout(view);
    column->addStretch(1);
    auto *spinner = new LoadingIndicator;
    spinner->setFixedHeight(64);
    column->addWidget(spinner);
    auto *warning = new QLabel(QStringLiteral("لا تغلق هذه الشاشة..."));
    warning->setObjectName(QStringLiteral("uploadDoNotClose"));
    warning->setAlignment(Qt::AlignCenter);
    warning->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    column->addWidget(warning);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("uploadStatusText"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    StyleRole::set(m_status, StyleRole::mutedText);
    column->addWidget(m_status);
    column->addStretch(1);
    return view;
}

// Runs on each change of the provider. Switching pages only hides the form, so its fields and
// m_file keep their values through an upload.
void UploadCenterBookScreen::follow()
{
    m_status->setText(m_provider.uploadStatus());
    m_states->setCurrentWidget(m_provider.isUploading() ? m_busy : m_form);
}

void UploadCenterBookScreen::chooseFile()
{
    // The callback may come after the screen is gone, hence the guarded pointer. An answer without
    // a path leaves an earlier choice as it was.
    PdfFileDialog::choose(this, [screen = QPointer(this)](std::optional<QString> path) {
        if (!screen || !path)
            return;
        screen->m_file = *path;
        screen->showFile();
    });
}

// Redraws the file box wholly from m_file, so it must be called after each change of that member.
void UploadCenterBookScreen::showFile()
{
    const bool chosen = m_file.has_value();
    const ToneColors green = ToneColors::of(Tone::green);
    const QColor neutral = ToneColors::of(Tone::grey).strong;
    // The pixmap is made for the screen's device pixel ratio, which keeps the icon sharp on scaled
    // displays.
    m_fileIcon->setPixmap(AppIcons::pixmap(chosen ? AppIcon::checkCircle : AppIcon::arrowUp, 40,
        chosen ? green.strong : neutral, devicePixelRatioF()));
    m_fileText->setText(chosen ? fileNameOf(*m_file) : QStringLiteral("اضغط لاختيار ملف PDF"));
    // Its face is labels: a reader announces what they say.
    m_fileBox->setAccessibleName(m_fileText->text());
    m_fileText->setStyleSheet(
        chosen ? QStringLiteral("color: %1; font-weight: bold;").arg(green.strong.name()) : QString());
    // The selector names the box by the object name given in makeForm(); renaming one without the
    // other loses the border. A chosen file gives "2px solid" in green, none gives "1px dashed" in
    // grey.
    m_fileBox->setStyleSheet(
        QStringLiteral("QPushButton#pdfFileBox { border: %1px %2 %3; border-radius: 12px; "
                       "background: transparent; }")
            .arg(chosen ? 2 : 1)
            .arg(chosen ? QStringLiteral("solid") : QStringLiteral("dashed"))
            .arg((chosen ? green.strong : ToneColors::of(Tone::grey).border).name()));
}

bool UploadCenterBookScreen::validate()
{
    // A field of blanks holds no title.
    const bool hasTitle = !m_title->text().trimmed().isEmpty();
    const bool hasSubject = !m_subject->text().trimmed().isEmpty();
    // Both labels are updated on each check, so a message from an earlier attempt disappears once
    // its field is filled.
    m_titleError->setVisible(!hasTitle);
    m_subjectError->setVisible(!hasSubject);
    return hasTitle && hasSubject;
}

void UploadCenterBookScreen::submit()
{
    // Called before the file is looked at, so that the field messages appear even when the file is
    // missing too.
    const bool fieldsValid = validate();
    if (!fieldsValid || !m_file) {
        SnackBar::show(
            this, QStringLiteral("يرجى ملء الحقول المطلوبة واختيار ملف PDF"), SnackBarKind::failure);
        return;
    }
    // m_file is dereferenced only here, past the check above. The title and subject go out
    // trimmed, the same form validate() judged them in.
    Async::start(upload(QPointer(this), &m_provider, m_title->text().trimmed(), m_subject->text().trimmed(),
        blankAsNone(m_year->text()), *m_file));
}
