/*
 * Holds the small building blocks the desk's sections share, so that icons, pills and cards look
 * alike wherever they are made. Each function makes its result from its arguments alone and keeps
 * nothing between calls.
 */
#include "features/payments/presentation/quick_collection/quick_desk_style.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "core/theme/style_role.h"

namespace QuickDeskStyle {

QLabel *iconLabel(AppIcon icon, const QColor &color, int size, const QWidget *context)
{
    auto *label = new QLabel;
    // The pixmap is drawn at the context widget's pixel ratio, so the icon stays sharp on a scaled
    // screen.
    label->setPixmap(AppIcons::pixmap(icon, size, color, context->devicePixelRatioF()));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QString pillStyle(const ToneColors &tone)
{
    return QStringLiteral(
        "background: %1; color: %2; border: 1px solid %3; border-radius: 10px; padding: 4px 10px; "
        "font-weight: bold;")
        .arg(tone.tint.name(), tone.deep.name(), tone.border.name());
}

QVBoxLayout *section(QWidget *&card, const QString &name, const QString &heading)
{
    // The frame has no parent yet: the caller owns it through `card` until a layout takes it.
    auto *frame = new QFrame;
    frame->setObjectName(name);
    StyleRole::set(frame, StyleRole::card);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(12);
    if (!heading.isEmpty()) {
        auto *title = new QLabel(heading);
        title->setWordWrap(true);
        title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
        column->addWidget(title);
    }
    card = frame;
    return column;
}

} // namespace QuickDeskStyle
