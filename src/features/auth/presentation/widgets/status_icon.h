#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// The icon of a centre status screen: 64 units in a round halo of the status colour at 10 %
// strength. A pulsing screen scales both by setScale.
class StatusIcon final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusIcon)
public:
    StatusIcon(const QString &authIconName, const QColor &color, QWidget *parent = nullptr);

    QString iconName() const { return m_iconName; }
    QColor color() const { return m_color; }
    qreal scale() const { return m_scale; }
    void setScale(qreal scale);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_iconName;
    QColor m_color;
    qreal m_scale = 1.0;
    int m_iconSize;
};
