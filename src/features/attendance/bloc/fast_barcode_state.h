#pragma once

#include <QDateTime>
#include <QString>

#include <variant>

#include "shared/models/group_models.h"
#include "shared/models/models.h"

// Events and states of the barcode check-in desk.

struct ScanBarcode
{
    // As the reader typed it, untrimmed.
    QString barcode;
    // The group chosen on the screen; none or empty for a desk without a group.
    std::optional<QString> groupId;
    // The attendance date chosen on the screen.
    QDateTime date;

    bool operator==(const ScanBarcode &) const = default;
};

// Reads the groups the desk offers; sent once when the desk opens.
struct LoadDeskGroups
{
};

using FastBarcodeEvent = std::variant<ScanBarcode, LoadDeskGroups>;

// The groups the desk offers: loading until the first read ends. A failed read leaves none, and the
// desk stays usable: every code then asks for a group.
struct DeskGroups
{
    bool loading = true;
    QList<Group> list;
};

// Ready; the state at creation.
struct FastBarcodeInitial
{
};

// A code is being handled.
struct FastBarcodeProcessing
{
    QString barcode;
};

// The student was checked in.
struct FastBarcodeResult
{
    Student student;
    bool isPaid = false;
    QString message;
    QDateTime scannedAt;
};

// The code was not checked in, or a step failed.
struct FastBarcodeError
{
    QString message;
    QDateTime time;
};

// The last scan's outcome (one of four) and the desk's groups. Deliberately without equality: every
// scan's outcome reaches the screen, also when it repeats the one before; outcomeNumber() tells a
// new outcome from a change of the groups.
class FastBarcodeState final
{
public:
    using Value
        = std::variant<FastBarcodeInitial, FastBarcodeProcessing, FastBarcodeResult, FastBarcodeError>;

    FastBarcodeState(Value value = FastBarcodeInitial {})
        : m_value(std::move(value))
    {
    }

    const Value &value() const { return m_value; }
    template<typename T> const T *as() const { return std::get_if<T>(&m_value); }
    const DeskGroups &groups() const { return m_groups; }
    // How many outcomes were emitted before and with this state.
    quint64 outcomeNumber() const { return m_outcomeNumber; }

    // This state with the next outcome; the groups stay.
    FastBarcodeState withOutcome(Value value) const
    {
        FastBarcodeState next = *this;
        next.m_value = std::move(value);
        ++next.m_outcomeNumber;
        return next;
    }
    // This state with other groups; the outcome stays.
    FastBarcodeState withGroups(DeskGroups groups) const
    {
        FastBarcodeState next = *this;
        next.m_groups = std::move(groups);
        return next;
    }

private:
    Value m_value;
    DeskGroups m_groups;
    quint64 m_outcomeNumber = 0;
};
