/*
 * Shows one of three pages in a single area: a spinner, an empty message or a scroll area of
 * cards. The constructor builds the pages once and hands them to a stacked layout; the show
 * methods then prepare their page first and raise it last, so the old content is not seen on it.
 * The spinner and the message are reused, while a fresh column is built for each set of cards.
 */
#include "shared/widgets/results_stack.h"

#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "shared/widgets/loading_indicator.h"

ResultsStack::ResultsStack(const QString &name, QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedLayout(this))
    , m_spinner(new LoadingIndicator)
    , m_empty(new QWidget)
    , m_emptyIcon(new QLabel)
    , m_emptyText(new QLabel)
    , m_scroll(new QScrollArea)
{
    m_spinner->setObjectName(name + QStringLiteral("Spinner"));
    m_empty->setObjectName(name + QStringLiteral("Empty"));
    m_scroll->setObjectName(name + QStringLiteral("Scroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);

    m_emptyIcon->setObjectName(QStringLiteral("searchOffIcon"));
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    m_emptyText->setObjectName(QStringLiteral("noResultsText"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    StyleRole::set(m_emptyText, StyleRole::mutedText);
    auto *column = new QVBoxLayout(m_empty);
    column->addStretch();
    column->addWidget(m_emptyIcon);
    column->addSpacing(16);
    column->addWidget(m_emptyText);
    column->addStretch();

    // The first page added to a stacked layout becomes its current one, so the spinner is up until
    // a show method is called.
    m_stack->addWidget(m_spinner);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_scroll);
}

void ResultsStack::showLoading()
{
    m_stack->setCurrentWidget(m_spinner);
}

void ResultsStack::showNoResults(const QString &text)
{
    // Colour and pixel ratio are read at each call, so a changed theme or screen is picked up the
    // next time.
    const QColor grey = ThemeManager::instance().theme().roles.emptyIcon;
    m_emptyIcon->setPixmap(AppIcons::pixmap(AppIcon::searchOff, 64, grey, devicePixelRatioF()));
    m_emptyText->setText(text);
    m_stack->setCurrentWidget(m_empty);
}

void ResultsStack::showCards(const QList<QWidget *> &cards)
{
    auto *page = new QWidget;
    page->setObjectName(objectName() + QStringLiteral("Page"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    for (QWidget *card : cards)
        column->addWidget(card);
    // Takes the height left over, so a few cards stay together at the top; an empty list gives a
    // blank page.
    column->addStretch(1);
    // setWidget deletes the cards it replaces.
    m_scroll->setWidget(page);
    m_stack->setCurrentWidget(m_scroll);
}
