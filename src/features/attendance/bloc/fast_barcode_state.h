#pragma once

#include <QDateTime>
#include <QString>

#include <variant>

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

using FastBarcodeEvent = std::variant<ScanBarcode>;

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

// One of the four states. Deliberately without equality: every scan's outcome reaches the screen,
// also when it repeats the one before.
class FastBarcodeState final
{
public:
    using Value = std::variant<FastBarcodeInitial, FastBarcodeProcessing, FastBarcodeResult, FastBarcodeError>;

    FastBarcodeState(Value value = FastBarcodeInitial{}) : m_value(std::move(value)) {}

    const Value &value() const { return m_value; }
    template<typename T>
    const T *as() const
    {
        return std::get_if<T>(&m_value);
    }

private:
    Value m_value;
};
