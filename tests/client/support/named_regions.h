// A region saved on a picture of the real engine as a person's own drawing: a spatial selection
// in the picture's normalised coordinates and its region asset named `title`, or a second
// region asset on the selection `sharing` names. What the tests and the benchmarks that need
// saved regions share.
#pragma once

#include "bridge/wait_for.h"
#include "features/semantic_media/data/semantic_media_repository.h"

#include <QUuid>

#include <optional>

namespace quonta_test {

// The region asset's id.
inline QString saveNamedRegion(const QString &pictureId, const SpatialSelectionGeometry &shape, const QString &title,
                               std::optional<QString> sharing = std::nullopt)
{
    NewSpatialSelection request;
    request.assetId = pictureId;
    request.coordinateSpace = SpatialCoordinateSpace::normalizedSource;
    request.geometry = shape;
    request.authority = SemanticAuthority::manual;
    request.provenance.origin = SemanticProvenanceOrigin::user;
    return quonta::waitFor(SemanticMediaRepository().createNamedRegion(
        {.clientKey = QUuid::createUuid().toString(QUuid::WithoutBraces), .existingSelectionId = sharing, .selection = request, .title = title}));
}

} // namespace quonta_test
