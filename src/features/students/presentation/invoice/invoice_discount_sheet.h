#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;

// What the discount sheet is opened with.
struct DiscountSheetSetup
{
    QString invoiceId;
    double invoiceTotal = 0;
    bool hasSiblings = false;
    int siblingCount = 0;
};

// The content of the discount sheet: the discount types as chips, the value and the reason. It
// only asks: a value it accepts goes out through `discountChosen`; a refused one keeps it open.
class InvoiceDiscountSheet final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InvoiceDiscountSheet)
public:
    explicit InvoiceDiscountSheet(DiscountSheetSetup setup, QWidget *parent = nullptr);

    const QString &selectedType() const { return m_type; }

signals:
    void discountChosen(
        const QString &type, const QString &invoiceId, const std::optional<QString> &reason, double value);

private:
    void choose(const QString &type);
    void showType();
    void onApplyClicked();

    DiscountSheetSetup m_setup;
    QString m_type = QStringLiteral("percentage");
    QWidget *m_valueBox;
    QLabel *m_valueLabel;
    QLabel *m_valueSuffix;
    QLineEdit *m_value;
    QLineEdit *m_reason;
};
