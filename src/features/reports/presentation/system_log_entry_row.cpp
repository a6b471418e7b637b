/*
 * Draws one log entry as a header that a click or a key press opens into a block of details. The
 * constructor builds the header; setExpanded builds the details when they are first asked for and
 * afterwards just shows or hides them. Colours come from applyTheme, which runs at construction,
 * after the details are built and on a theme change, and finds the detail labels by object name.
 * Two local widgets keep long text inside the row: one cuts the message, the other scrolls wide
 * blocks sideways.
 */
#include "features/reports/presentation/system_log_entry_row.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>

#include "core/fonts/app_fonts.h"
#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "features/reports/bloc/system_log_age.h"
#include "features/reports/bloc/value_text.h"
#include "shared/widgets/key_activation.h"

namespace {

constexpr int badgeSize = 36;
constexpr int messageLines = 2;

// A message cut after its second line, with "…".
class TwoLineLabel final : public QLabel
{
public:
    explicit TwoLineLabel(QString text)
        : m_fullText(std::move(text))
    {
        setWordWrap(true);
        setText(m_fullText);
        // A screen reader reads the whole message, also while it shows cut.
        setAccessibleName(m_fullText);
    }

    // With no minimum width the row can become narrower than the longest word of the message;
    // QLabel's own hint would hold the page at that word's width.
    QSize minimumSizeHint() const override { return { 0, QLabel::minimumSizeHint().height() }; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // The limit is two lines plus 2 pixels: with a line spacing of 16 a long message gets at
        // most 34, while a message of one line keeps its own smaller height.
        return qMin(QLabel::heightForWidth(width), fontMetrics().lineSpacing() * messageLines + 2);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        // The cut starts from the full text at each new width, so a widened row gets back the
        // words that a narrower one dropped.
        setText(cut(width()));
    }

private:
    // Lays the full text out at the given width to find where its lines begin, keeps what stands
    // before the second line and shortens the rest to one line. If the lines start at 0, 40 and
    // 78, the first 40 characters stay and all from 40 on is elided to the width.
    QString cut(int width) const
    {
        QTextLayout layout(m_fullText, font());
        layout.beginLayout();
        int lines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width has to be set before the next createLine, since the next line begins where
            // this one ends.
            line.setLineWidth(width);
            ++lines;
        }
        layout.endLayout();
        if (lines <= messageLines)
            return m_fullText;
        const int lastStart = layout.lineAt(messageLines - 1).textStart();
        return m_fullText.left(lastStart)
            + fontMetrics().elidedText(m_fullText.mid(lastStart), Qt::ElideRight, width);
    }

    // The whole message. The label's own text may already be cut, so measuring and cutting must
    // not start from that.
    QString m_fullText;
};

// A block of data or stack lines, shown whole: its lines keep their length (a stack line has few
// blanks to wrap at) and the block scrolls sideways where it is wider than the row, instead of
// widening the page past the window. It reads left to right in either language, as code does, so
// that each line's start ("#0 …") is what shows first.
class SidewaysBlock final : public QScrollArea
{
public:
    explicit SidewaysBlock(QLabel *text)
    {
        // The label must come with its name and font already set: the name is extended here
        // ("logEntryData" gives "logEntryDataScroll") and fitHeight measures the text at the end.
        setObjectName(text->objectName() + QStringLiteral("Scroll"));
        setLayoutDirection(Qt::LeftToRight);
        setFrameShape(QFrame::NoFrame);
        // Stretches the label to the viewport when its lines are shorter, so its background fills
        // the width of the row.
        setWidgetResizable(true);
        // The height is fitted to the text, so there is nothing to scroll vertically.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        viewport()->setAutoFillBackground(false);
        setWidget(text);
        fitHeight();
    }

    // A width of zero keeps a long line from pushing the row wider; the height is the one
    // fitHeight fixed.
    QSize minimumSizeHint() const override { return { 0, height() }; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QScrollArea::resizeEvent(event);
        fitHeight();
    }

private:
    // The text's own height, and the scroll bar's below it only when the lines are wider.
    void fitHeight()
    {
        // A text 900 pixels wide in a row of 600 adds the scroll bar's height, in a row of 1000 it
        // does not. Only widths are compared, so the resize that the new height causes gives the
        // same answer and the sizing settles.
        const bool wider = widget()->sizeHint().width() > width();
        setFixedHeight(
            widget()->sizeHint().height() + (wider ? horizontalScrollBar()->sizeHint().height() : 0));
    }
};

// The name matters beyond this function: SidewaysBlock derives its own from it and applyTheme
// looks the label up by it. The label has no parent yet; the scroll area it is put into takes it
// over.
QLabel *monospaced(const QString &name, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    // Selectable by mouse and by keyboard: Ctrl+A then Ctrl+C copies the block whole.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont font(AppFonts::robotoMono);
    font.setPixelSize(12);
    label->setFont(font);
    return label;
}

} // namespace

// The badge and the message read m_entry, not the parameter, which has been moved from by then.
// This relies on m_entry being declared before them in the class.
SystemLogEntryRow::SystemLogEntryRow(LogEntry entry, QWidget *parent)
    : QFrame(parent)
    , m_entry(std::move(entry))
    , m_header(new QWidget)
    , m_badge(new QLabel(logTypeEmoji(m_entry.type)))
    , m_message(new TwoLineLabel(m_entry.message))
{
    setObjectName(QStringLiteral("systemLogEntry"));
    setCursor(Qt::PointingHandCursor);
    m_badge->setObjectName(QStringLiteral("logEntryBadge"));
    m_badge->setFixedSize(badgeSize, badgeSize);
    m_badge->setAlignment(Qt::AlignCenter);
    m_message->setObjectName(QStringLiteral("logEntryMessage"));
    // The age is worked out once, when the row is built, and does not move on with the clock.
    m_meta = new QLabel(SystemLogAge::shortText(m_entry.timestamp.dateTime) + QStringLiteral(" • ")
        + logLevelName(m_entry.level).toUpper());
    m_meta->setObjectName(QStringLiteral("logEntryMeta"));
    StyleRole::set(m_meta, StyleRole::mutedText);
    m_meta->setStyleSheet(QStringLiteral("font-size: 11px;"));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_message);
    texts->addWidget(m_meta);
    auto *headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(12, 8, 12, 8);
    headerRow->setSpacing(12);
    headerRow->addWidget(m_badge, 0, Qt::AlignVCenter);
    headerRow->addLayout(texts, 1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The header is the first item of this column; buildDetails later adds the details below it.
    column->addWidget(m_header);
    // Tab reaches the entry and Return or Space opens or closes its details, as a click does.
    KeyActivation::install(this, m_entry.message, [this] { setExpanded(!isExpanded()); });

    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &SystemLogEntryRow::applyTheme);
    applyTheme();
    alignToStart();
}

bool SystemLogEntryRow::event(QEvent *event)
{
    // The alignment set by alignToStart is absolute, so Qt does not mirror it and it has to be set
    // again when the direction changes.
    if (event->type() == QEvent::LayoutDirectionChange)
        alignToStart();
    return QFrame::event(event);
}

void SystemLogEntryRow::alignToStart()
{
    // AlignAbsolute stops Qt from mirroring the side chosen here. On a right-to-left page an
    // English message therefore stands at the right edge.
    const Qt::Alignment start
        = Qt::AlignAbsolute | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    m_message->setAlignment(start | Qt::AlignVCenter);
    m_meta->setAlignment(start | Qt::AlignVCenter);
}

Tone SystemLogEntryRow::levelTone(LogLevel level)
{
    switch (level) {
    case LogLevel::debug:
        return Tone::grey;
    case LogLevel::info:
        return Tone::blue;
    case LogLevel::warning:
        return Tone::orange;
    case LogLevel::error:
        return Tone::red;
    case LogLevel::critical:
        return Tone::purple;
    }
    // Reached only by a value outside the cases above. As there is no default case, a compiler can
    // warn when a new level is not handled.
    return Tone::grey;
}

bool SystemLogEntryRow::isExpanded() const
{
    // False until the details exist. isVisible also depends on the parents, so an opened row
    // inside a hidden window answers false.
    return m_details && m_details->isVisible();
}

void SystemLogEntryRow::setExpanded(bool expanded)
{
    // Closing a row that was never opened builds nothing, and a later opening reuses the details
    // already there.
    if (expanded && !m_details)
        buildDetails();
    if (m_details)
        m_details->setVisible(expanded);
}

void SystemLogEntryRow::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // Only the header toggles, so a click among the opened details, for instance to select text,
    // leaves them open. Both the position and the header's geometry are in the row's coordinates.
    if (event->button() == Qt::LeftButton && m_header->geometry().contains(event->position().toPoint()))
        setExpanded(!isExpanded());
}

// Must run only once per row, which setExpanded ensures by testing m_details. The data block is
// added in any case, the source line and the stack trace only when the entry has them.
void SystemLogEntryRow::buildDetails()
{
    m_details = new QWidget;
    m_details->setObjectName(QStringLiteral("logEntryDetails"));
    auto *column = new QVBoxLayout(m_details);
    column->setContentsMargins(16, 0, 16, 12);
    column->setSpacing(8);
    QLabel *data = monospaced(
        QStringLiteral("logEntryData"), QStringLiteral("DATA:\n") + ValueText::of(QVariant(m_entry.data)));
    column->addWidget(new SidewaysBlock(data));
    if (m_entry.errorSource) {
        auto *source = new QLabel(QStringLiteral("Source: ") + errorSourceName(*m_entry.errorSource));
        source->setObjectName(QStringLiteral("logEntrySource"));
        source->setStyleSheet(QStringLiteral("font-size: 11px;"));
        auto *sourceRow = new QHBoxLayout;
        sourceRow->setSpacing(6);
        auto *icon = new QLabel;
        icon->setPixmap(
            AppIcons::pixmap(AppIcon::info, 14, ToneColors::of(Tone::grey).strong, devicePixelRatioF()));
        sourceRow->addWidget(icon);
        sourceRow->addWidget(source);
        sourceRow->addStretch(1);
        column->addLayout(sourceRow);
    }
    if (m_entry.stackTrace) {
        QLabel *trace = monospaced(
            QStringLiteral("logEntryStackTrace"), QStringLiteral("Stack Trace:\n") + *m_entry.stackTrace);
        column->addWidget(new SidewaysBlock(trace));
    }
    layout()->addWidget(m_details);
    // The earlier run of applyTheme stopped before the detail labels because they did not exist,
    // so they get their colours here.
    applyTheme();
}

void SystemLogEntryRow::applyTheme()
{
    const ToneColors level = ToneColors::of(levelTone(m_entry.level));
    const AppTheme &theme = ThemeManager::instance().theme();
    // A radius of half the badge's size, 36 / 2 = 18, makes the square label a circle.
    m_badge->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: %2px; font-size: 16px; }")
                               .arg(level.tint.name())
                               .arg(badgeSize / 2));
    // Only an error reads in red; a critical entry keeps the normal text colour.
    const QColor messageColour
        = m_entry.level == LogLevel::error ? ToneColors::of(Tone::red).strong : theme.components.text;
    m_message->setStyleSheet(
        QStringLiteral("QLabel { font-weight: bold; color: %1; }").arg(messageColour.name()));
    if (!m_details)
        return;
    // QColor::name() gives "#rrggbb" without transparency, so the translucent white of the dark
    // theme is written out as rgba text.
    const QString dataGround = theme.isDark() ? QStringLiteral("rgba(255, 255, 255, 0.05)")
                                              : ToneColors::of(Tone::grey).tint.name();
    if (auto *data = m_details->findChild<QLabel *>(QStringLiteral("logEntryData")))
        data->setStyleSheet(
            QStringLiteral("QLabel { background: %1; border-radius: 6px; padding: 8px; }").arg(dataGround));
    // Null for an entry without a stack trace.
    if (auto *trace = m_details->findChild<QLabel *>(QStringLiteral("logEntryStackTrace")))
        trace->setStyleSheet(
            QStringLiteral("QLabel { color: %1; background: %2; border-radius: 6px; padding: 8px; }")
                .arg(ToneColors::of(Tone::red).strong.name(), ToneColors::of(Tone::red).tint.name()));
}
