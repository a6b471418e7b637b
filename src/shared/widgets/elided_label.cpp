#include "shared/widgets/elided_label.h"

#include <QEvent>

#include <algorithm>

ElidedLabel::ElidedLabel(const QString &objectName, QWidget *parent)
    : QLabel(parent)
{
    setObjectName(objectName);
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    alignToStart();
}

void ElidedLabel::alignToStart()
{
    // A name in the other script still starts where the column starts.
    setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter | (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft));
}

void ElidedLabel::setFullText(const QString &text)
{
    if (text == m_fullText && !this->text().isEmpty())
        return;
    m_fullText = text;
    // A screen reader reads the whole text, also while the label shows it cut.
    setAccessibleName(text);
    elide();
    updateGeometry();
}

QSize ElidedLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return { fontMetrics().horizontalAdvance(m_fullText) + margins.left() + margins.right(),
        QLabel::sizeHint().height() };
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    return { fontMetrics().horizontalAdvance(QStringLiteral("…")) + margins.left() + margins.right(),
        QLabel::minimumSizeHint().height() };
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        elide();
    else if (event->type() == QEvent::LayoutDirectionChange)
        alignToStart();
}

void ElidedLabel::elide()
{
    // A text that fits as sizeHint() measures it shows whole. elidedText alone may cut a joined
    // script a pixel early, and its result with the "…" can come out wider than the room asked
    // for (its first letter cut off): ask for less until what is drawn fits.
    const QFontMetrics metrics = fontMetrics();
    const int room = contentsRect().width();
    QString shown = m_fullText;
    for (int asked = room; metrics.horizontalAdvance(shown) > room; asked -= 2) {
        shown = metrics.elidedText(m_fullText, Qt::ElideRight, std::max(asked, 0));
        if (asked <= 0)
            break;
    }
    setText(shown);
    setToolTip(shown == m_fullText ? QString() : m_fullText);
}
