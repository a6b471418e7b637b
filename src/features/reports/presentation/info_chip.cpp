/*
 * Builds a small tinted frame from two labels and one style sheet, written once in the
 * constructor. A chip's colours therefore stay fixed for its life, and a change of theme calls for
 * a new chip. The getters read the texts back from the labels, which hold the only copy.
 */
#include "features/reports/presentation/info_chip.h"

#include <QHBoxLayout>
#include <QLabel>

InfoChip::InfoChip(
    const QString &label, const QString &value, bool isDark, const QColor &color, QWidget *parent)
    : QFrame(parent)
    , m_color(color)
    , m_value(new QLabel(value))
    , m_label(new QLabel(label))
{
    setObjectName(QStringLiteral("infoChip"));
    m_value->setObjectName(QStringLiteral("infoValue"));
    m_label->setObjectName(QStringLiteral("infoLabel"));
    const QColor grey = isDark ? QColor(0x9C, 0xA3, 0xAF) : QColor(0x64, 0x74, 0x8B);
    // The fill is the chip's own colour at alpha 26 of 255, about a tenth. The single-value calls
    // fill %1 to %3 in turn, which leaves %4 and %5 for the last call's two names.
    setStyleSheet(
        QStringLiteral("QFrame#infoChip { background: rgba(%1, %2, %3, 26); border-radius: 8px; }"
                       " QLabel#infoValue { color: %4; font-weight: bold; background: transparent; }"
                       " QLabel#infoLabel { color: %5; font-size: 12px; background: transparent; }")
            .arg(color.red())
            .arg(color.green())
            .arg(color.blue())
            .arg(color.name(), grey.name()));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(6);
    row->addWidget(m_value);
    row->addWidget(m_label);
}

QString InfoChip::value() const
{
    return m_value->text();
}

QString InfoChip::label() const
{
    return m_label->text();
}
