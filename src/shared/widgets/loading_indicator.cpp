/*
 * Puts a blue spinner in the only cell of a grid without margins; the centre alignment keeps it
 * from being stretched to the cell.
 */
#include "shared/widgets/loading_indicator.h"

#include <QGridLayout>

#include "shared/widgets/circular_spinner.h"

LoadingIndicator::LoadingIndicator(QWidget *parent)
    : QWidget(parent)
    , m_spinner(new CircularSpinner(this))
{
    m_spinner->setObjectName(QStringLiteral("loadingSpinner"));
    m_spinner->setColor(QColor(0x3B82F6));
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_spinner, 0, 0, Qt::AlignCenter);
}
