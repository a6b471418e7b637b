/*
 * Lays out the warning and records which button was pressed; the reset or the sync itself is left
 * to the caller. Two of the answers, reset and sync first, both accept the dialog, so an accepted
 * result alone does not mean a reset: the caller has to read choice(). Cancel and closing the
 * window reject it and leave the choice at its initial value, cancel.
 */
#include "features/settings/presentation/app_reset_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/theme/style_role.h"
#include "features/settings/presentation/settings_tiles.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_fit.h"

namespace {

const QColor red(0xFFEF4444);

} // namespace

AppResetDialog::AppResetDialog(const QString &unsyncedWarning, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("appResetDialog"));
    setWindowTitle(QStringLiteral("⚠️ تحذير: إعادة ضبط التطبيق"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);

    QLabel *title = SettingsTiles::label(
        QStringLiteral("⚠️ تحذير: إعادة ضبط التطبيق"), 18, 700);
    title->setObjectName(QStringLiteral("appResetTitle"));
    layout->addWidget(title);
    QLabel *text = SettingsTiles::label(question(), 14);
    text->setObjectName(QStringLiteral("appResetQuestion"));
    layout->addWidget(text);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    // An empty warning means nothing would be lost, so neither the text nor the sync button is
    // made. The warning joins the layout before the row of actions does, which puts it between the
    // question and the buttons.
    if (!unsyncedWarning.isEmpty()) {
        QLabel *warning = SettingsTiles::label(unsyncedWarning, 13, 600);
        warning->setObjectName(QStringLiteral("appResetUnsyncedWarning"));
        StyleRole::set(warning, StyleRole::cautionText);
        layout->addWidget(warning);
        auto *syncFirst
            = new AppButton(QStringLiteral("مزامنة أولاً"), AppButtonType::outlined, AppButtonSize::medium);
        syncFirst->setObjectName(QStringLiteral("appResetSyncFirst"));
        connect(syncFirst, &AppButton::clicked, this, [this] { choose(AppResetChoice::syncFirst); });
        actions->addWidget(syncFirst);
    }
    auto *cancel = new AppButton(QStringLiteral("إلغاء"), AppButtonType::text, AppButtonSize::medium);
    cancel->setObjectName(QStringLiteral("appResetCancel"));
    // Goes straight to reject without touching m_choice, which is still cancel at this point.
    connect(cancel, &AppButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    auto *confirm
        = new AppButton(QStringLiteral("نعم، امسح كل شيء"), AppButtonType::danger, AppButtonSize::medium);
    confirm->setObjectName(QStringLiteral("appResetConfirm"));
    connect(confirm, &AppButton::clicked, this, [this] { choose(AppResetChoice::reset); });
    actions->addWidget(confirm);
    layout->addLayout(actions);
    // Comes last because the height hint depends on whether the warning was added.
    DialogFit::resizeWithin(this, QSize(480, sizeHint().height()));
}

// Joins the lines with line feeds; the two empty strings become blank lines that set the numbered
// list apart. It is static, so the text can be had without a dialog.
QString AppResetDialog::question()
{
    return QStringList {
        QStringLiteral("هل أنت متأكد أنك تريد مسح كافة البيانات المخزنة محلياً؟"),
        QString(),
        QStringLiteral("سيؤدي هذا إلى:"),
        QStringLiteral("1. تسجيل الخروج من حسابك."),
        QStringLiteral("2. مسح إعدادات التطبيق (السمة، اللغة، إلخ)."),
        QStringLiteral("3. مسح البيانات المؤقتة (Cache)."),
        QString(),
        QStringLiteral("لن يتم حذف بياناتك المحفوظة على السحابة (Supabase)."),
    }
        .join(QLatin1Char('\n'));
}

// The choice is stored before accept, because accept emits its signals at once and a handler may
// already ask for choice().
void AppResetDialog::choose(AppResetChoice choice)
{
    m_choice = choice;
    accept();
}
