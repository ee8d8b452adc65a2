/*
 * Turns each export step into one engine call and decodes the JSON text that comes back into an
 * ExportSnapshot. prepare decodes a plan and the other four calls a job, so the snapshot's isJob
 * tells which kind of answer it holds. An exception from the awaited call or from the decoder
 * leaves through the returned task and reaches whoever awaits it.
 */
#include "export_repository.h"

#include "api/assets/export_conversion.h"

namespace ExportConversion {

ExportRepository &EngineExportRepository::shared()
{
    // Built on the first call and kept until the program ends; callers borrow the reference and
    // must not delete it.
    static EngineExportRepository repository;
    return repository;
}

QCoro::Task<ExportSnapshot> EngineExportRepository::prepare(QStringList assetIds, QString destination, ExportRecipe recipe)
{
    auto preparing = api::prepareExportConversion(QString::fromUtf8(prepareRequestJson(assetIds, destination, recipe)));
    const QString reply = co_await preparing;
    co_return planFromJson(reply.toUtf8());
}

QCoro::Task<ExportSnapshot> EngineExportRepository::start(QString planId, bool allowExcluded)
{
    auto starting = api::startExportConversion({.allowExcluded = allowExcluded, .planId = planId});
    const QString reply = co_await starting;
    co_return jobFromJson(reply.toUtf8());
}

QCoro::Task<ExportSnapshot> EngineExportRepository::read(QString jobId)
{
    auto reading = api::readExportConversion(jobId);
    const QString reply = co_await reading;
    co_return jobFromJson(reply.toUtf8());
}

QCoro::Task<ExportSnapshot> EngineExportRepository::cancel(QString jobId)
{
    auto cancelling = api::cancelExportConversion(jobId);
    const QString reply = co_await cancelling;
    co_return jobFromJson(reply.toUtf8());
}

QCoro::Task<ExportSnapshot> EngineExportRepository::retrySave(QString jobId, QString assetId, bool duplicate)
{
    auto retrying = api::retryExportConversionSave({.allowDuplicate = duplicate, .assetId = assetId, .jobId = jobId});
    const QString reply = co_await retrying;
    co_return jobFromJson(reply.toUtf8());
}

} // namespace ExportConversion
