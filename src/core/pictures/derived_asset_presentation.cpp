/*
 * Resolves a derived asset to its backing, source and selection, and finds the cached image of a
 * region. The loader asks the engine step by step, each read depending on the one before. The path
 * lookup works on files alone and gives a path only if image and sidecar both fit the backing.
 */
#include "core/pictures/derived_asset_presentation.h"

#include "api/assets/read.h"
#include "api/semantic_media/derived_backings.h"
#include "api/semantic_media/selections.h"

#include <QFile>
#include <QFileInfo>

QCoro::Task<std::optional<DerivedAssetPresentation>> loadDerivedAssetPresentation(QString assetId)
{
    const std::optional<DerivedAssetBacking> stored = co_await api::getDerivedAssetBacking(assetId);
    // An id that is not derived ends here, before anything is reconciled.
    if (!stored)
        co_return std::nullopt;
    DerivedAssetPresentation presentation;
    presentation.backing = co_await api::reconcileDerivedAssetBacking(assetId);
    // Uses the reconciled backing, not the stored one, since its availability decides whether the
    // source is read at all.
    if (presentation.backing.availability != DerivedAssetAvailabilityState::sourceMissing)
        presentation.sourceAsset = co_await api::getAssetById(presentation.backing.sourceAssetId);
    if (const auto *spatial = presentation.backing.selection.as<DerivedSelectionReference_Spatial>()) {
        presentation.kind = DerivedAssetPresentation::Kind::spatial;
        presentation.spatialSelection = co_await api::getSpatialSelection(spatial->selectionId);
    } else if (const auto *temporal = presentation.backing.selection.as<DerivedSelectionReference_Temporal>()) {
        presentation.kind = DerivedAssetPresentation::Kind::temporal;
        presentation.temporalSelection = co_await api::getTemporalSelection(temporal->selectionId);
    }
    co_return presentation;
}

std::optional<QString> regionRepresentationPath(const std::optional<QString> &libraryPath,
                                                const DerivedAssetBacking &backing)
{
    if (!libraryPath || backing.availability != DerivedAssetAvailabilityState::available)
        return std::nullopt;
    const QString folder = *libraryPath + QStringLiteral("/cache/regions/");
    QString signatureName = backing.signature;
    // Only the file name is altered: id b1 with signature v1:ab gives b1_v1_ab.png. The sidecar is
    // compared with the unaltered signature, and its name carries the id alone, so one signature
    // per backing counts as current.
    signatureName.replace(QLatin1Char(':'), QLatin1Char('_'));
    const QString image = folder + backing.id + QLatin1Char('_') + signatureName + QStringLiteral(".png");
    const QString sidecar = folder + backing.id + QStringLiteral(".signature");
    if (!QFileInfo(image).isFile())
        return std::nullopt;
    QFile file(sidecar);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The whole sidecar, byte for byte: a trailing line break means another rendering.
    if (file.readAll() != backing.signature.toUtf8())
        return std::nullopt;
    return image;
}
