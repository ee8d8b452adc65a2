/*
 * Builds the asset state of one library and finds it again through the AppScope's current library.
 */
#include "core/assets/assets_scope.h"

#include "api/assets/read.h"
#include "core/library/library_scope.h"
#include "core/providers/app_scope.h"
#include "core/providers/scope_part.h"

AssetsScope &AssetsScope::of(const AppScope &scope)
{
    // Resolved through the current library at each call, so look it up again after a switch
    // instead of keeping the reference.
    return scopePart(scope.library()->domains().assets);
}

AssetsScope::AssetsScope(QObject *library) : QObject(library)
{
    setObjectName(QStringLiteral("assets"));
    m_missingAssets = new MissingAssets(this);
    m_assetById = std::make_unique<ProviderFamily<QString, AsyncProvider<std::optional<Asset>>>>(
        QStringLiteral("assetByIdProvider"),
        [](const QString &id) {
            // The id is captured by value because the provider's read can run after the factory's
            // reference argument is gone.
            return new AsyncProvider<std::optional<Asset>>(QStringLiteral("assetByIdProvider(%1)").arg(id),
                                                           [id]() { return api::getAssetById(id); });
        },
        FamilyLifetime::Kept, this);
}

AssetsScope::~AssetsScope() = default;
