// The open library's per-asset state: the assets whose files are missing and one provider per
// asset id. Library data, a child of the LibraryScope: a switch builds a new one.
#pragma once

#include "core/assets/missing_assets.h"
#include "core/providers/provider.h"
#include "engine_types_assets.h"

#include <QObject>
#include <QSet>
#include <memory>
#include <optional>

class AppScope;

class AssetsScope : public QObject {
    Q_OBJECT

public:
    // The open library's assets.
    static AssetsScope &of(const AppScope &scope);
    explicit AssetsScope(QObject *library);
    ~AssetsScope() override;

    MissingAssets *missingAssetsProvider() const { return m_missingAssets; }
    ProviderFamily<QString, AsyncProvider<std::optional<Asset>>> &assetByIdProvider() const { return *m_assetById; }


private:
    MissingAssets *m_missingAssets = nullptr;
    std::unique_ptr<ProviderFamily<QString, AsyncProvider<std::optional<Asset>>>> m_assetById;
};
