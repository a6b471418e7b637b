/*
 * Lays out a short report on a finished batch of slots: a title row, a success line when something
 * was added, a heading, and then one label per warning. Everything is built once in the
 * constructor from its two arguments, and the single button just accepts the dialog.
 */
#include "features/groups/presentation/slot_warnings_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"

SlotWarningsDialog::SlotWarningsDialog(int added, const QStringList &warnings, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("slotWarningsDialog"));
    setWindowTitle(QStringLiteral("تنبيه بخصوص بعض المواعيد"));
    // Most labels and rows below are created without a parent; adding them to this column hands
    // them to the dialog, which deletes them with itself.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(8);
    auto *head = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setPixmap(
        AppIcons::pixmap(AppIcon::error, 24, ToneColors::of(Tone::orange).strong, devicePixelRatioF()));
    head->addWidget(icon);
    auto *title = new QLabel(QStringLiteral("تنبيه بخصوص بعض المواعيد"));
    title->setObjectName(QStringLiteral("slotWarningsTitle"));
    StyleRole::set(title, StyleRole::dialogTitle);
    head->addWidget(title, 1);
    column->addLayout(head);
    // The count line appears only for a positive number: with 3 it reports three added slots, with
    // 0 the heading follows the title directly.
    if (added > 0) {
        auto *done = new QLabel(
            QStringLiteral("✅ تم إضافة ") + QString::number(added) + QStringLiteral(" مواعيد بنجاح."));
        done->setObjectName(QStringLiteral("slotWarningsAdded"));
        column->addWidget(done);
    }
    auto *heading = new QLabel(
        QStringLiteral("⚠️ الملاحظات التالية ظهرت أثناء الإضافة:"));
    // QLabel::font() gives read-only access, so a copy is made bold and set back.
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    column->addWidget(heading);
    // The list is not checked for being empty: without warnings the heading would stand alone, so
    // deciding whether to open the dialog is up to the caller.
    for (const QString &warning : warnings) {
        auto *line = new QLabel(QStringLiteral("• ") + warning);
        line->setObjectName(QStringLiteral("slotWarningLine"));
        // Wrapping lets a long warning grow downwards instead of widening the dialog.
        line->setWordWrap(true);
        StyleRole::set(line, StyleRole::errorText);
        column->addWidget(line);
    }
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *ok = new QPushButton(QStringLiteral("حسناً"));
    ok->setObjectName(QStringLiteral("slotWarningsOk"));
    StyleRole::set(ok, StyleRole::textButton);
    actions->addWidget(ok);
    column->addLayout(actions);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
