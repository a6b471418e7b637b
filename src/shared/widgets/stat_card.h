#pragma once

#include <QColor>
#include <QIcon>
#include <QLinearGradient>
#include <QWidget>

#include <optional>

class QVariantAnimation;

// A card with one figure: an icon tile, an optional change badge, the value (already formatted by
// the caller), its caption and a second line. A gradient background turns every text white. The
// card grows slightly while the pointer is over it; it has no click action.
class StatCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatCard)
public:
    StatCard(const QString &title, const QString &value, const QString &subtitle, const QIcon &icon,
        const QColor &color, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setValue(const QString &value);
    void setSubtitle(const QString &subtitle);
    void setIcon(const QIcon &icon);
    void setColor(const QColor &color);
    // The change in percent; no value hides the badge.
    void setChange(std::optional<double> change);
    // Picks the badge's arrow and colour (up and green when true), whatever the change's sign.
    void setPositive(bool isPositive);
    // Stops are laid over the card from (0,0) to (1,1) of its own box.
    void setGradient(std::optional<QLinearGradient> gradient);

    QString title() const { return m_title; }
    QString value() const { return m_value; }
    QString subtitle() const { return m_subtitle; }
    bool hasBadge() const { return m_change.has_value(); }
    QString badgeText() const { return m_change ? changeText(*m_change) : QString(); }
    bool isPositive() const { return m_positive; }
    bool hasGradient() const { return m_gradient.has_value(); }
    // 1.0 at rest, up to 1.03 while hovered.
    qreal currentScale() const;

    // The badge text: the change's absolute value with one decimal and "%".
    static QString changeText(double change);
    static QColor badgeColor(bool isPositive);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void runGrowth(bool forward);
    void contentChanged();
    int contentHeight() const;

    QString m_title;
    QString m_value;
    QString m_subtitle;
    QIcon m_icon;
    QColor m_color;
    std::optional<double> m_change;
    bool m_positive = true;
    std::optional<QLinearGradient> m_gradient;
    QVariantAnimation *m_growth; // linear 0..1 over 200 ms; the scale eases it
};
