#pragma once

#include <QAbstractButton>
#include <QColor>

// One of a roster row's actions: a 32 by 32 square tinted with the action's colour holding its
// icon in that colour, with a tooltip naming it.
class RowActionButton final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RowActionButton)
public:
    static constexpr int side = 32;

    RowActionButton(
        const QString &objectName, const QString &iconName, const QColor &color, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    QSize sizeHint() const override { return { side, side }; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_iconName;
    QColor m_color;
    bool m_hovered = false;
};
