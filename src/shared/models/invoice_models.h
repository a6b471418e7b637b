#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One line of a student's monthly invoice: a subject the student is enrolled in.
struct InvoiceItem
{
    // None when the backend sent no name.
    std::optional<QString> courseName;
    QString groupName;
    // None when the backend sent no number.
    std::optional<double> amount;
    // Below 1 when the student joined after the month began; none when not sent.
    std::optional<double> prorationFactor;

    bool operator==(const InvoiceItem &) const = default;
};

// One payment booked on an invoice.
struct InvoicePayment
{
    QString id;
    // "cash" when the backend named none.
    QString method = QStringLiteral("cash");
    double amount = 0;
    // None when absent or unreadable.
    std::optional<QDateTime> paidAt;

    bool operator==(const InvoicePayment &) const = default;
};

// A student's invoice of one month as the backend keeps it. Missing figures are 0, missing texts
// empty.
struct StudentInvoice
{
    // The id every change of the invoice is made with; empty when the backend sent none.
    QString invoiceId;
    // Some answers carry the id only here.
    QString id;
    // "pending" when the backend named none.
    QString status = QStringLiteral("pending");
    double totalAmount = 0;
    double paidAmount = 0;
    double remaining = 0;
    double discountAmount = 0;
    QString notes;
    QList<InvoiceItem> items;
    QList<InvoicePayment> payments;

    // The invoice id, else the other id; empty for an answer that names no invoice.
    QString anyId() const { return invoiceId.isEmpty() ? id : invoiceId; }
    // The first line of `subject`.
    std::optional<InvoiceItem> itemOf(const QString &subject) const
    {
        for (const InvoiceItem &item : items) {
            if (item.courseName == subject)
                return item;
        }
        return std::nullopt;
    }

    bool operator==(const StudentInvoice &) const = default;
};

// What a student owes over all months.
struct StudentBalance
{
    double totalDue = 0;
    double totalPaid = 0;
    // Above 0 when the student owes money.
    double balance = 0;
    // Whether the backend gave these figures. Offline, without a centre or after a failed read they
    // are zeros that say nothing about what the student owes.
    bool known = false;

    bool operator==(const StudentBalance &) const = default;
};

// Another accepted student of the centre with the same phone.
struct Sibling
{
    QString id;
    QString name;

    bool operator==(const Sibling &) const = default;
};

// A student's siblings at the centre. The list and the name are filled only when the search ran to
// its end.
struct SiblingInfo
{
    bool hasSiblings = false;
    int siblingCount = 0;
    QList<Sibling> siblings;
    QString studentName;

    bool operator==(const SiblingInfo &) const = default;
};
