#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include "core/providers/billing_config.h"
#include "core/theme/app_icons.h"
#include "shared/models/models.h"
#include "shared/models/pricing_models.h"

class QFrame;
class QGraphicsDropShadowEffect;
class QLabel;
class QMenu;
class QToolButton;
class QVariantAnimation;

// One subject of the subjects page: its colour band and book tile, a menu (prices, edit, delete),
// its name, a chip per course price and, at the bottom, its student count and either the number of
// its prices or its fee. The card rises a little with a shadow in its colour while the pointer is
// over it.
class SubjectCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SubjectCard)
public:
    static constexpr qreal liftUnits = 4;
    static constexpr int hoverMs = 200;

    SubjectCard(Subject subject, QList<CoursePrice> prices, BillingType billing, QWidget *parent = nullptr);

    const Subject &subject() const { return m_subject; }
    QColor color() const { return m_color; }
    bool isHovered() const { return m_hovered; }
    // How far the card has risen, 0 at rest up to liftUnits while hovered.
    qreal lift() const;
    QColor shadowColor() const;
    // The menu while it is open.
    QMenu *menu() const { return m_menu; }

    // A price's amount as the chip shows it under `billing`: a month's price with the month suffix,
    // or the price of a session.
    static QString amountText(const CoursePrice &price, BillingType billing);

signals:
    void pricesRequested(const QString &subjectName);
    void editRequested(const Subject &subject);
    void deleteRequested(const Subject &subject);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildPricesSection();
    QWidget *buildInfoBadge(const QString &name, AppIcon icon, const QString &text, const QColor &color);
    void openMenu();
    void setHovered(bool hovered);
    void applyLift(qreal progress);

    Subject m_subject;
    QList<CoursePrice> m_prices;
    BillingType m_billing;
    QColor m_color;
    bool m_hovered = false;
    qreal m_progress = 0;
    QFrame *m_body;
    QGraphicsDropShadowEffect *m_shadow;
    QVariantAnimation *m_hoverAnimation;
    QToolButton *m_menuButton;
    QMenu *m_menu = nullptr;
};
