/*
 * Lays out a sentence and its link side by side; makeLink() supplies the button here and for links
 * used alone.
 */
#include "features/auth/presentation/widgets/link_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"

LinkRow::LinkRow(const QString &text, const QString &linkText, const QString &linkName, QWidget *parent)
    : QWidget(parent)
    , m_text(new QLabel(text))
    , m_link(makeLink(linkText, linkName))
{
    setObjectName(linkName + QStringLiteral("Row"));
    m_text->setFont(AppTypography::bodyMediumStyle().font());
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // No spacing is needed: the link's own 6 px side padding makes the gap.
    row->setSpacing(0);
    // This stretch and the one at the end share the spare width equally, which centres the pair.
    row->addStretch();
    row->addWidget(m_text);
    row->addWidget(m_link);
    row->addStretch();
}

void LinkRow::setTexts(const QString &text, const QString &linkText)
{
    m_text->setText(text);
    m_link->setText(linkText);
}

// Uses no state of the row, so the constructor can call it while the members are still being set
// up. The button has no parent until it is added to a layout or given one.
QPushButton *LinkRow::makeLink(const QString &text, const QString &objectName)
{
    auto *link = new QPushButton(text);
    link->setObjectName(objectName);
    link->setCursor(Qt::PointingHandCursor);
    StyleRole::set(link, StyleRole::textButton);
    // Tighter than a text button: it sits inside a line of text.
    link->setStyleSheet(
        QStringLiteral("QPushButton { padding: 4px 6px; min-height: 0px; font-weight: 600; }"));
    link->setFont(AppTypography::bodyMediumStyle().withWeight(600).font());
    return link;
}
