#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

#include "core/providers/billing_config.h"
#include "core/theme/app_icons.h"
#include "features/students/presentation/details/tinted_panel.h"
#include "shared/models/models.h"

class QLabel;

// The centre's billing system as a card: its name, what one payment covers and, for payment per
// session, the way to buy sessions.
class StudentBillingStatusCard final : public TintedPanel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StudentBillingStatusCard)
public:
    explicit StudentBillingStatusCard(const BillingConfig &config, QWidget *parent = nullptr);

    // Draws the card for another configuration (the centre's settings changed).
    void setConfig(const BillingConfig &config);

signals:
    void buySessionsRequested();

private:
    void clear();
};

// One line of particulars: icon, "label: " and the value; a tap action makes the whole row a
// button, and a copy mark shows that it copies.
class StudentInfoRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StudentInfoRow)
public:
    struct Content
    {
        QString objectName;
        AppIcon icon = AppIcon::info;
        QString label;
        QString value;
        bool leftToRight = false;
        std::function<void()> onTap {};
        bool showsCopyMark = false;
    };

    explicit StudentInfoRow(const Content &content, QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> m_onTap;
};

// One figure in a box tinted with its colour: the label at the start, the value at the end.
class StudentStatBox final : public TintedPanel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StudentStatBox)
public:
    StudentStatBox(const QString &objectName, const QString &label, const QString &value, const QColor &color,
        QWidget *parent = nullptr);
};

// The information tab: the billing card, the student's contact rows and the attendance rate.
class StudentInfoTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StudentInfoTab)
public:
    StudentInfoTab(const Student &student, double attendanceRate, const BillingConfig &billing,
        QWidget *parent = nullptr);

    StudentBillingStatusCard *billingCard() const { return m_billingCard; }

    // Green from 75, amber from 50, else red.
    static QColor rateColor(double rate);

signals:
    void buySessionsRequested();
    // The phone row was tapped: its text should go to the clipboard.
    void phoneCopyRequested(const QString &phone);

private:
    StudentBillingStatusCard *m_billingCard;
};
