/*
 * Lays out a failure page: a centred card with the title, the error, an optional stack trace and
 * the buttons, and below it a notice shown after copying. The constructor builds and connects
 * everything once. The close and retry buttons look up their stored action at the moment of the
 * click, so the setters work at any time after construction. The clipboard text comes from the
 * stored strings, not from the boxes. The error's box reports its wrapped height as its size hint,
 * and the layout follows that hint.
 */
#include "core/widgets/global_error_screen.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QtMath>

#include "core/theme/style_sheet_parts.h"
#include "platform/clock.h"

namespace {

// The error's box is as tall as its wrapped lines, up to a ceiling past which it scrolls: a fixed
// height either scrolled a few lines or left most of the box empty.
class FittedTextBox : public QPlainTextEdit
{
public:
    explicit FittedTextBox(const QString &text)
        : QPlainTextEdit(text)
    {
        // The size hint is computed from the laid-out text, so the parent layout has to be told to
        // ask for it again whenever the document's size changes.
        connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { updateGeometry(); });
    }

    QSize sizeHint() const override
    {
        // Measured as the box itself decides whether to scroll: block by block, with the
        // document's margin above and below and a pixel to spare.
        const QAbstractTextDocumentLayout *layout = document()->documentLayout();
        int lines = 0;
        // The blocks are added up because the layout of a QPlainTextEdit gives its document height
        // in lines, not in pixels.
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
            lines += int(layout->blockBoundingRect(block).height());
        const qreal margin = document()->documentMargin();
        const QMargins frame = contentsMargins(); // the frame's width included
        // Three lines of 17 pixels with a margin of 4 and a frame of 1 on each side give 51 + 8 +
        // 1 + 2 = 62.
        const int height = lines + qCeil(2 * margin) + 1 + frame.top() + frame.bottom();
        return { QPlainTextEdit::sizeHint().width(), height };
    }

    // A minimum height of 0 keeps the base class's own minimum from holding a one-line box taller
    // than its text.
    QSize minimumSizeHint() const override { return { QPlainTextEdit::minimumSizeHint().width(), 0 }; }

protected:
    // A new width wraps the text anew; the layout learns of it only when asked again.
    void resizeEvent(QResizeEvent *event) override
    {
        QPlainTextEdit::resizeEvent(event);
        // Only the width alters the wrapping. A change of height may itself come from the hint,
        // and answering it would ask for another layout pass to no purpose.
        if (event->size().width() != event->oldSize().width())
            updateGeometry();
    }
};

QPlainTextEdit *monospaceBox(const QString &objectName, const QString &text, bool fitted = false)
{
    // The box is made without a parent; it gets one when the caller's layout is installed on a
    // widget.
    QPlainTextEdit *box = fitted ? new FittedTextBox(text) : new QPlainTextEdit(text);
    box->setObjectName(objectName);
    box->setReadOnly(true);
    // Error and stack texts read from left to right even when the application is laid out from
    // right to left.
    box->setLayoutDirection(Qt::LeftToRight);
    box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return box;
}

} // namespace

GlobalErrorScreen::GlobalErrorScreen(
    QString error, std::optional<QString> stackTrace, bool isStartupError, QWidget *parent)
    : QWidget(parent)
    , m_error(std::move(error))
    , m_stackTrace(std::move(stackTrace))
    , m_closeAction([] { QCoreApplication::quit(); })
{
    setObjectName(QStringLiteral("globalErrorScreen"));
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    // Without this attribute, a QWidget subclass does not paint the background that its style
    // sheet gives it.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString::fromUtf8(StyleSheetParts::errorScreen()));

    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("errorCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setMaximumWidth(600);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 8);
    shadow->setColor(QColor(0, 0, 0, 120));
    card->setGraphicsEffect(shadow);

    auto *icon = new QLabel;
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(72, 72));

    m_title = new QLabel(isStartupError ? QStringLiteral("حدث خطأ غير متوقع أثناء تشغيل النظام")
                                        : QStringLiteral("حدث خطأ غير متوقع في واجهة المستخدم"));
    m_title->setObjectName(QStringLiteral("errorTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setLayoutDirection(Qt::RightToLeft);
    m_title->setWordWrap(true);

    auto *errorText = monospaceBox(QStringLiteral("errorText"), m_error, true);
    // With the Fixed policy below, the box takes exactly its hinted height up to this ceiling: a
    // hint of 62 gives 62, a hint of 400 gives 260 and a scroll bar.
    errorText->setMaximumHeight(260);
    errorText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Long paths or symbol names without a space break anywhere; with the horizontal bar switched
    // off below, their ends could not be reached otherwise.
    errorText->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    errorText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *copyButton
        = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("نسخ الخطأ"));
    copyButton->setObjectName(QStringLiteral("copyErrorButton"));
    auto *closeButton
        = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("إغلاق التطبيق"));
    closeButton->setObjectName(QStringLiteral("closeAppButton"));
    m_retryButton
        = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("إعادة المحاولة"));
    m_retryButton->setObjectName(QStringLiteral("retryButton"));
    // Stays hidden until setRetryAction supplies something to run.
    m_retryButton->hide();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_retryButton);
    buttons->addWidget(copyButton);
    buttons->addWidget(closeButton);
    buttons->addStretch();

    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(16);
    column->addWidget(icon);
    column->addWidget(m_title);
    column->addWidget(errorText);
    // Without a trace the box is left out altogether. With one it has a fixed height and scrolls,
    // so a long trace cannot push the buttons off the page.
    if (m_stackTrace) {
        auto *stack = monospaceBox(QStringLiteral("stackTrace"), *m_stackTrace);
        stack->setFixedHeight(150);
        column->addWidget(stack);
    }
    column->addLayout(buttons);

    m_snackBar = new QLabel(QStringLiteral("تم نسخ تفاصيل الخطأ"));
    m_snackBar->setObjectName(QStringLiteral("copiedSnackBar"));
    m_snackBar->setLayoutDirection(Qt::RightToLeft);
    m_snackBar->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Hidden explicitly, so that showing the page does not bring the notice up with it.
    m_snackBar->hide();
    m_snackBarTimer = new ClockTimer(this);
    connect(m_snackBarTimer, &ClockTimer::timeout, m_snackBar, &QWidget::hide);

    auto *centred = new QHBoxLayout;
    centred->addStretch();
    // The card alone has a stretch factor, so it takes the width first, up to its maximum of 600;
    // the two spacers then share the rest equally and keep it centred.
    centred->addWidget(card, 1);
    centred->addStretch();
    auto *page = new QVBoxLayout(this);
    page->addStretch();
    page->addLayout(centred);
    page->addStretch();
    page->addWidget(m_snackBar);

    connect(copyButton, &QPushButton::clicked, this, &GlobalErrorScreen::onCopyClicked);
    connect(closeButton, &QPushButton::clicked, this, [this] { m_closeAction(); });
    connect(m_retryButton, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a click without an action does nothing.
        if (m_retryAction)
            m_retryAction();
    });
}

GlobalErrorScreen::~GlobalErrorScreen() = default;

void GlobalErrorScreen::setCloseAction(std::function<void()> action)
{
    // `action` must be callable, because the close button runs it without a test.
    m_closeAction = std::move(action);
}

void GlobalErrorScreen::setTitle(const QString &title)
{
    m_title->setText(title);
}

void GlobalErrorScreen::setRetryAction(std::function<void()> action)
{
    m_retryAction = std::move(action);
    // An empty action hides the button again, so passing one withdraws the offer to retry.
    m_retryButton->setVisible(bool(m_retryAction));
}

QString GlobalErrorScreen::clipboardText() const
{
    // The second line is written even without a trace: an error "X" gives "Error: X" and then
    // "Stack: null".
    return QStringLiteral("Error: ") + m_error + QStringLiteral("\nStack: ")
        + m_stackTrace.value_or(QStringLiteral("null"));
}

void GlobalErrorScreen::onCopyClicked()
{
    QGuiApplication::clipboard()->setText(clipboardText());
    // The notice goes away through the timer's timeout, which the constructor connects to its
    // hide().
    m_snackBar->show();
    m_snackBarTimer->start(snackBarMs, false);
}
