#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The one rule for which centre the data layers read and write: the centre chosen on this machine
// ("selected_center_id"), else the signed-in user's metadata "center_id", else its
// "default_center_id". A value that is empty or not text counts as absent. Remote sources scope
// their queries by it, local rows carry it and per-centre cache keys end with it.
// (CenterProvider::centerId() stays the centre the screens show.)
class CenterScope final
{
public:
    CenterScope() = delete;

    // None when nothing names a centre; never throws.
    static std::optional<QString> currentCenterId();
    // The centre the user's metadata names: "center_id", else "default_center_id".
    static std::optional<QString> metadataCenterId(const QJsonObject &userMetadata);
};
