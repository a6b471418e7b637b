/*
 * Builds a dialog with up to two blocks of text, one for an entry's old data and one for its new
 * data, stacked in a scrolling column under a title. Everything is laid out once in the
 * constructor, where a helper adds a coloured heading and selectable text for each block the entry
 * has. The entry is not kept, so it need not outlive the construction.
 */
#include "features/reports/presentation/audit_log_details_dialog.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"
#include "features/reports/bloc/value_text.h"
#include "shared/widgets/dialog_fit.h"
#include "shared/widgets/vertical_scroll_area.h"

namespace {

void addPart(
    QVBoxLayout *column, const QString &name, const QString &heading, Tone tone, const QVariant &data)
{
    auto *title = new QLabel(heading);
    title->setObjectName(name + QStringLiteral("Heading"));
    title->setStyleSheet(
        QStringLiteral("font-weight: bold; color: %1;").arg(ToneColors::of(tone).strong.name()));
    auto *text = new QLabel(ValueText::of(data));
    text->setObjectName(name + QStringLiteral("Text"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Field names and values read left to right, like the data they are.
    text->setLayoutDirection(Qt::LeftToRight);
    // AlignAbsolute keeps left meaning the physical left; a plain AlignLeft is mirrored under a
    // right-to-left direction.
    text->setAlignment(Qt::AlignAbsolute | Qt::AlignLeft);
    column->addWidget(title);
    column->addWidget(text);
}

} // namespace

AuditLogDetailsDialog::AuditLogDetailsDialog(const AuditLogEntry &entry, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("auditLogDetailsDialog"));
    setWindowTitle(QStringLiteral("تفاصيل التغيير"));

    // Read back from the window, so the window title has to be set first.
    auto *title = new QLabel(windowTitle());
    title->setObjectName(QStringLiteral("auditLogDetailsTitle"));
    StyleRole::set(title, StyleRole::dialogTitle);

    auto *content = new QWidget;
    auto *parts = new QVBoxLayout(content);
    parts->setContentsMargins(0, 0, 0, 0);
    parts->setSpacing(8);
    if (entry.oldData)
        addPart(parts, QStringLiteral("auditLogBefore"), QStringLiteral("قبل التعديل:"), Tone::red,
            *entry.oldData);
    if (entry.newData)
        addPart(parts, QStringLiteral("auditLogAfter"), QStringLiteral("بعد التعديل:"), Tone::green,
            *entry.newData);
    // Takes the spare height, so short parts stay together at the top.
    parts->addStretch(1);
    QScrollArea *scroll = VerticalScrollArea::make(QStringLiteral("auditLogDetailsParts"));
    scroll->setWidget(content);
    // The parts stand on the dialog's own ground.
    scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget(), which switches autoFillBackground on for the widget it is given.
    content->setAutoFillBackground(false);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);
    column->addWidget(title);
    column->addWidget(scroll, 1);
    DialogFit::resizeWithin(this, QSize(520, 420));
}
