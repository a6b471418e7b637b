/*
 * Builds a modal dialog that names the old and the new billing type, lists what the change touches
 * and asks for a yes or no. It changes no setting itself: the two buttons end in accept() or
 * reject(), and the caller acts on the result. The whole content is put together once in the
 * constructor, with tintedBox() for the two coloured notices and _buildWarningItem() for the rows
 * between them.
 */
#include "features/settings/presentation/billing_warning_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "features/settings/presentation/settings_tiles.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_fit.h"

namespace {

const QColor red(0xFFEF4444);
const QColor orange(0xFFF97316);

// The name serves three ends: it is the frame's object name, the selector in its style sheet and,
// with "Text" added, the name of the label, as in "billingWarningChangeText". It must therefore be
// a valid style sheet identifier. The box has no parent until a layout takes it.
QFrame *tintedBox(const QColor &color, AppIcon icon, const QString &text, const QString &name)
{
    auto *box = new QFrame;
    box->setObjectName(name);
    QColor tint = color;
    tint.setAlphaF(0.12);
    // The selector keeps the tint to the frame, so the labels inside do not paint it a second
    // time. HexArgb is needed because the plain colour name drops the alpha and would give a solid
    // box.
    box->setStyleSheet(
        QStringLiteral("#%1 { background: %2; border-radius: 10px; }").arg(name, tint.name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    auto *shownIcon = new QLabel;
    shownIcon->setPixmap(AppIcons::pixmap(icon, 18, color));
    // Top alignment keeps the icon beside the first line if the text takes several.
    row->addWidget(shownIcon, 0, Qt::AlignTop);
    QLabel *line = SettingsTiles::label(text, 13, 600, color);
    line->setObjectName(name + QStringLiteral("Text"));
    row->addWidget(line, 1);
    return box;
}

} // namespace

BillingWarningDialog::BillingWarningDialog(BillingType from, BillingType to, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("billingWarningDialog"));
    setWindowTitle(QStringLiteral("⚠️ تحذير هام جداً!"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);

    auto *title = new QHBoxLayout;
    auto *warning = new QLabel;
    warning->setPixmap(AppIcons::pixmap(AppIcon::warning, 24, red));
    title->addWidget(warning);
    title->addWidget(SettingsTiles::label(QStringLiteral("⚠️ تحذير هام جداً!"), 18, 700), 1);
    // The title's labels have no parent until this call; adding the row to the dialog's layout
    // makes the dialog their owner. The row of buttons below works the same way.
    layout->addLayout(title);

    // Both names go into one arg() call, which fills the places in a single pass, so a percent
    // sign in the first name could not be taken for a place.
    const QString change
        = QStringLiteral("تغيير من \"%1\" إلى \"%2\"")
              .arg(BillingConfig::billingTypeArabic(from), BillingConfig::billingTypeArabic(to));
    layout->addWidget(tintedBox(red, AppIcon::refresh, change, QStringLiteral("billingWarningChange")));
    layout->addWidget(SettingsTiles::label(QStringLiteral("هذا التغيير سيؤثر على:"), 14, 600));
    // A man and a cap or a school read as one person only when a zero-width joiner binds them;
    // without it the emoji font draws the two pictures side by side.
    const QList<QPair<QString, QString>> items {
        { QStringLiteral("👨\u200D🎓"), QStringLiteral("جميع الطلاب المسجلين حالياً") },
        { QStringLiteral("💰"), QStringLiteral("طريقة حساب المدفوعات") },
        { QStringLiteral("👨\u200D🏫"), QStringLiteral("حسابات رواتب المعلمين") },
        { QStringLiteral("📊"), QStringLiteral("كل التقارير المالية") },
        { QStringLiteral("📋"), QStringLiteral("سجلات الحضور والغياب") },
    };
    for (const auto &[emoji, text] : items)
        layout->addWidget(_buildWarningItem(emoji, text));
    layout->addWidget(tintedBox(orange, AppIcon::info,
        QStringLiteral("سيتم إعادة تعيين حالة الدفع لجميع الطلاب"), QStringLiteral("billingWarningNotice")));
    QLabel *question = SettingsTiles::label(QStringLiteral("هل أنت متأكد من هذا التغيير؟"), 14, 700);
    question->setAlignment(Qt::AlignCenter);
    layout->addWidget(question);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new AppButton(QStringLiteral("إلغاء"), AppButtonType::text, AppButtonSize::medium);
    cancel->setObjectName(QStringLiteral("billingWarningCancel"));
    // Escape and closing the window also end in reject(), so leaving the dialog in these ways
    // counts as a no.
    connect(cancel, &AppButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    auto *confirm
        = new AppButton(QStringLiteral("نعم، غيّر النظام"), AppButtonType::danger, AppButtonSize::medium);
    confirm->setObjectName(QStringLiteral("billingWarningConfirm"));
    confirm->setIcon(AppIcons::icon(AppIcon::check, Qt::white));
    connect(confirm, &AppButton::clicked, this, &QDialog::accept);
    actions->addWidget(confirm);
    layout->addLayout(actions);
    DialogFit::resizeWithin(this, QSize(460, 600));
}

// The emoji has a label of its own, so it can be larger than the text, and the text's stretch of 1
// gives it the rest of the width. The rows' emoji labels share one object name, so a search by
// that name finds several.
QWidget *BillingWarningDialog::_buildWarningItem(const QString &emoji, const QString &text)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(10);
    QLabel *picture = SettingsTiles::label(emoji, 16);
    picture->setObjectName(QStringLiteral("billingWarningEmoji"));
    layout->addWidget(picture);
    layout->addWidget(SettingsTiles::label(text, 13), 1);
    return row;
}
