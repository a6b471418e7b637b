/*
 * Shows one audit entry as a clickable row: an emoji, a rich-text sentence, the entry's age and a
 * painted arrow. The constructor builds the children and has applyTheme() write the sentence,
 * which must happen before the text for key activation is taken from it. A left click and a key
 * activation both end in the same signal, carrying the stored entry. The sentence has its colours
 * in its markup, so a theme change writes it anew, while the age is worked out once.
 */
#include "features/reports/presentation/audit_log_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "core/theme/tone_colors.h"
#include "core/utils/form_utils.h"
#include "features/reports/bloc/audit_log_text.h"
#include "shared/widgets/key_activation.h"

namespace {

// The small arrow at the end of the row, drawn pointing onwards in the reading direction.
class OnwardArrow final : public QWidget
{
public:
    static constexpr int side = 16;

    OnwardArrow() { setFixedSize(side, side); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Mirrors the drawing: scaling by -1 alone would put it at x from -16 to 0, outside the
        // widget, so the origin moves to 16 first and x lands at 16 - x.
        if (isRightToLeft()) {
            painter.translate(side, 0);
            painter.scale(-1, 1);
        }
        AppIcons::paint(painter, AppIcon::chevronForward, QRectF(0, 0, side, side),
            ThemeManager::instance().theme().components.muted);
    }
};

} // namespace

AuditLogRow::AuditLogRow(AuditLogEntry entry, QWidget *parent)
    : QFrame(parent)
    , m_entry(std::move(entry))
    , m_sentence(new QLabel)
    , m_arrow(new OnwardArrow)
{
    setObjectName(QStringLiteral("auditLogRow"));
    setCursor(Qt::PointingHandCursor);

    auto *emoji = new QLabel(AuditLogText::actionEmoji(m_entry.actionType));
    emoji->setObjectName(QStringLiteral("auditLogEmoji"));
    emoji->setStyleSheet(QStringLiteral("font-size: 20px;"));
    m_sentence->setObjectName(QStringLiteral("auditLogSentence"));
    m_sentence->setTextFormat(Qt::RichText);
    m_sentence->setWordWrap(true);
    // A click anywhere on the row opens the details, the sentence included.
    m_sentence->setTextInteractionFlags(Qt::NoTextInteraction);
    // Lets the mouse events reach the row beneath, where mouseReleaseEvent() handles them.
    m_sentence->setAttribute(Qt::WA_TransparentForMouseEvents);
    // An unreadable time shows no age rather than a wrong one.
    auto *age = new QLabel(m_entry.createdAt ? FormUtils::timeAgo(*m_entry.createdAt) : QString());
    age->setObjectName(QStringLiteral("auditLogAge"));
    StyleRole::set(age, StyleRole::mutedText);
    age->setStyleSheet(QStringLiteral("font-size: 12px;"));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_sentence);
    texts->addWidget(age);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(14);
    row->addWidget(emoji);
    row->addLayout(texts, 1);
    row->addWidget(m_arrow);

    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &AuditLogRow::applyTheme);
    applyTheme();
    // Tab reaches the row and Return or Space opens the details, as a click does; a reader says the
    // sentence shown.
    KeyActivation::install(this, QTextDocumentFragment::fromHtml(m_sentence->text()).toPlainText(),
        [this] { emit clicked(m_entry); });
}

void AuditLogRow::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // The widget that took the press also gets the release when the pointer has left it, so the
    // position is checked: dragging off the row cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked(m_entry);
}

void AuditLogRow::applyTheme()
{
    const QColor text = ThemeManager::instance().theme().components.text;
    const QColor action
        = ToneColors::of(AuditLogText::isDeletion(m_entry.actionType) ? Tone::red : Tone::blue).strong;
    // Escaping keeps a `<` or `&` in a name from being read as markup. Both values go in through
    // one arg() call, which replaces in a single pass, so a name holding "%1" stays as it is.
    const auto bold = [](const QString &part, const QColor &colour) {
        return QStringLiteral("<b style=\"color:%1\">%2</b>").arg(colour.name(), part.toHtmlEscaped());
    };
    m_sentence->setText(QStringLiteral("<span style=\"color:%1\">").arg(text.name())
        + bold(AuditLogText::actorName(m_entry), text) + QStringLiteral(" قام بـ ")
        + bold(AuditLogText::actionWord(m_entry.actionType), action) + QStringLiteral(" في ")
        + bold(AuditLogText::tableLabel(m_entry.tableName), text) + QStringLiteral("</span>"));
    // The arrow looks its colour up while painting, so a repaint is enough.
    m_arrow->update();
}
