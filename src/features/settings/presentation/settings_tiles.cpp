/*
 * Builds the labels and rows that settings sections are put together from. The switch and dropdown
 * builders make their control, wire it to the caller's callback and pass it to tile(), which sets
 * it after the icon and the texts. What they return has no parent yet, so the caller must place it
 * in a layout or give it one.
 */
#include "features/settings/presentation/settings_tiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr QRgb tileIconColor = 0xFF3B82F6;

// The row both tiles share, with `control` at its end.
QWidget *tile(const QString &title, const QString &subtitle, AppIcon icon, bool dark, QWidget *control)
{
    auto *row = new QFrame;
    row->setObjectName(QStringLiteral("settingsTile"));
    row->setStyleSheet(QStringLiteral("#settingsTile { background: %1; border-radius: 12px; }")
                           .arg(QColor(dark ? 0xFF374151 : 0xFFF1F5F9).name()));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(14);
    auto *iconLabel = new QLabel;
    iconLabel->setPixmap(AppIcons::pixmap(icon, 22, QColor(tileIconColor), row->devicePixelRatioF()));
    layout->addWidget(iconLabel);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(SettingsTiles::label(title, 14, 500));
    // An empty label would still take a line's height and push the title off the middle.
    if (!subtitle.isEmpty())
        texts->addWidget(SettingsTiles::label(subtitle, 12, 400, QColor(0xFF94A3B8)));
    layout->addLayout(texts, 1);
    // From here the row owns the control, and deleting the row deletes both.
    layout->addWidget(control);
    return row;
}

} // namespace

namespace SettingsTiles {

QLabel *label(const QString &text, int pixelSize, int weight, const QColor &color)
{
    auto *shown = new QLabel(text);
    QFont font = shown->font();
    font.setPixelSize(pixelSize);
    // Weights are on Qt 6's scale of 1 to 1000, where 400 is normal and 700 bold.
    font.setWeight(QFont::Weight(weight));
    shown->setFont(font);
    shown->setWordWrap(true);
    if (color.isValid())
        shown->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    return shown;
}

QLabel *sectionTitle(const QString &text)
{
    QLabel *title = label(text, 20, 700);
    title->setObjectName(QStringLiteral("sectionTitle"));
    return title;
}

QWidget *_buildSwitchTile(const QString &title, const QString &subtitle, AppIcon icon, bool value, bool dark,
    const QString &name, std::function<void(bool)> onChange)
{
    auto *toggle = new QCheckBox;
    toggle->setObjectName(name);
    toggle->setAccessibleName(title);
    // Set before the connection, because toggled also fires for changes made from code and would
    // report the starting value as a new choice.
    toggle->setChecked(value);
    QObject::connect(
        toggle, &QCheckBox::toggled, toggle, [onChange = std::move(onChange)](bool on) { onChange(on); });
    return tile(title, subtitle, icon, dark, toggle);
}

QWidget *_buildDropdownTile(const QString &title, const QString &subtitle, AppIcon icon,
    const QString &current, const QList<QPair<QString, QString>> &choices, bool dark, const QString &name,
    std::function<void(QString)> onChange)
{
    auto *combo = new QComboBox;
    combo->setObjectName(name);
    combo->setAccessibleName(title);
    for (const auto &[value, text] : choices)
        combo->addItem(text, value);
    // findData gives -1 for a value that is not among the choices, which leaves the box without a
    // selection.
    combo->setCurrentIndex(combo->findData(current));
    // activated fires only when the user picks an entry, even the current one again, so onChange
    // may get an unchanged value.
    QObject::connect(combo, &QComboBox::activated, combo, [combo, onChange = std::move(onChange)](int index) {
        const QString value = combo->itemData(index).toString();
        // A choice with an empty value can be listed and picked, but is not reported.
        if (!value.isEmpty())
            onChange(value);
    });
    return tile(title, subtitle, icon, dark, combo);
}

} // namespace SettingsTiles
