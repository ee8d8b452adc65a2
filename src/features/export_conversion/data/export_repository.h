// The engine's side of an export to disk: each call answers a plan or a job, read strictly.
// Failures (the engine's error, or a reply that does not decode) are thrown with their text.
#pragma once

#include "logic/export_rules.h"

#include <QCoroTask>

namespace ExportConversion {

class ExportRepository {
public:
    virtual ~ExportRepository() = default;
    virtual QCoro::Task<ExportSnapshot> prepare(QStringList assetIds, QString destination, ExportRecipe recipe) = 0;
    virtual QCoro::Task<ExportSnapshot> start(QString planId, bool allowExcluded) = 0;
    virtual QCoro::Task<ExportSnapshot> read(QString jobId) = 0;
    virtual QCoro::Task<ExportSnapshot> cancel(QString jobId) = 0;
    virtual QCoro::Task<ExportSnapshot> retrySave(QString jobId, QString assetId, bool duplicate) = 0;
};

// Stateless; one instance serves every export.
class EngineExportRepository final : public ExportRepository {
public:
    static ExportRepository &shared();
    QCoro::Task<ExportSnapshot> prepare(QStringList assetIds, QString destination, ExportRecipe recipe) override;
    QCoro::Task<ExportSnapshot> start(QString planId, bool allowExcluded) override;
    QCoro::Task<ExportSnapshot> read(QString jobId) override;
    QCoro::Task<ExportSnapshot> cancel(QString jobId) override;
    QCoro::Task<ExportSnapshot> retrySave(QString jobId, QString assetId, bool duplicate) override;
};

} // namespace ExportConversion
