#pragma once

#include <QColor>
#include <QFrame>

class QLabel;

// One figure of a report's summary: a small rounded box tinted with its colour (blue #3B82F6 when
// none is given) showing the value in bold in that colour, then its label in small grey text.
class InfoChip final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InfoChip)
public:
    static inline const QColor defaultColor { 0x3B, 0x82, 0xF6 };

    InfoChip(const QString &label, const QString &value, bool isDark, const QColor &color = defaultColor,
        QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    QString value() const;
    QString label() const;

private:
    QColor m_color;
    QLabel *m_value;
    QLabel *m_label;
};
