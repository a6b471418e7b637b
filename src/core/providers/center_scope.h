#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

#include "core/error/message_exception.h"

// A call that needs the current centre found none. Each operation names its own text: what() is
// that text exactly, or, for the operations whose failures read as messages ("Exception: " and the
// message, like every MessageException), that form.
class NoCenterException final : public MessageException
{
public:
    enum class Form {
        Plain,
        Message,
    };

    explicit NoCenterException(const QString &text, Form form = Form::Plain);
};

// The one rule for which centre the data layers read and write: the centre chosen on this machine
// ("selected_center_id"), else the signed-in user's metadata "center_id", else its
// "default_center_id". A value that is empty or not text counts as absent. Remote sources scope
// their queries by it, local rows carry it and per-centre cache keys end with it.
// CenterProvider, the screens' view of the centre, starts from the same saved id.
class CenterScope final
{
public:
    CenterScope() = delete;

    // None when nothing names a centre; never throws.
    static std::optional<QString> currentCenterId();
    // The current centre; none throws NoCenterException with the operation's own text.
    static QString require(const QString &missing = QStringLiteral("Center ID not found"),
        NoCenterException::Form form = NoCenterException::Form::Plain);
    // The current centre, or the empty text where rows and cache keys are written without one.
    static QString currentOrEmpty();
    // The centre chosen on this machine alone, or none.
    static std::optional<QString> savedCenterId();
    // The centre the user's metadata names: "center_id", else "default_center_id".
    static std::optional<QString> metadataCenterId(const QJsonObject &userMetadata);
};
