/*
 * Paints the gradient square and lets QLabel draw the initials over it. setName() stores only the
 * shortened text, so the full name cannot be read back from the label.
 */
#include "features/students/presentation/widgets/initials_square.h"

#include <QLinearGradient>
#include <QPainter>

#include "core/theme/app_typography.h"
#include "features/students/presentation/widgets/roster_style.h"

InitialsSquare::InitialsSquare(QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("initialsSquare"));
    setFixedSize(side, side);
    setAlignment(Qt::AlignCenter);
    setFont(AppTypography::bodyLargeStyle().withWeight(700).font());
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    setPalette(palette);
}

QString InitialsSquare::initialsOf(const QString &name)
{
    if (name.size() <= 2)
        return name;
    qsizetype end = 0;
    // Counts characters but advances in code units: for a letter, a surrogate pair and a letter
    // (size 4), end goes 0, 1, 3, and the pair is not cut in half.
    for (int characters = 0; characters < 2 && end < name.size(); ++characters)
        end += name.at(end).isHighSurrogate() && end + 1 < name.size() ? 2 : 1;
    return name.left(end);
}

void InitialsSquare::setName(const QString &name)
{
    setText(initialsOf(name));
}

void InitialsSquare::paintEvent(QPaintEvent *event)
{
    {
        // The inner block ends this painter before QLabel::paintEvent() paints on the same widget,
        // as two active painters are not allowed.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, RosterStyle::blue);
        gradient.setColorAt(1, RosterStyle::blue.darker(135));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
    QLabel::paintEvent(event);
}
