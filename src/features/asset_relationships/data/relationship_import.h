// Files from disk that become new assets and are linked at once: each is uploaded to the engine's
// loopback API, then imported from there as a managed asset; the answer is the new asset's id,
// or that of the asset already holding the same content. Bound to one library: a switch fails
// the import with "Relationship library binding expired".
#pragma once

#include "core/services/library_bound_loopback.h"
#include "core/utils/app_exception.h"

#include <QCoroTask>
#include <QString>
#include <chrono>

struct RelationshipImportFile {
    QString path;
    QString name;
};

// What the engine answered to an upload or an import it refused.
class RelationshipRequestException : public AppException {
public:
    using AppException::AppException;
};

// The text a refused request shows: "HTTP <status>" for an empty reply, a JSON object's
// "message", else the reply itself, trimmed.
QString relationshipRequestErrorMessage(const QByteArray &reply, int status);

class AssetRelationshipRepository {
public:
    virtual ~AssetRelationshipRepository() = default;
    virtual QCoro::Task<QString> importFileAsLinkedAsset(RelationshipImportFile file) = 0;
};

class HttpAssetRelationshipRepository : public AssetRelationshipRepository {
public:
    using Engine = LibraryBoundLoopback::Engine;
    // How long either request may go without progress (no byte sent or received) before it fails.
    static constexpr std::chrono::milliseconds kSilence{30000};

    HttpAssetRelationshipRepository(QString baseUrl, QString libraryId, Engine engine = {});
    ~HttpAssetRelationshipRepository() override;

    QCoro::Task<QString> importFileAsLinkedAsset(RelationshipImportFile file) override;

private:
    struct Uploaded {
        QString tempPath;
        QString filename;
    };
    QCoro::Task<Uploaded> upload(QString path, QString name);
    QCoro::Task<QString> importUploaded(QString filename, QString tempPath);
    LibraryBoundLoopback m_binding;
};
