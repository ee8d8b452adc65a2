// Opening a conversion export and keeping it once its dialog closed: the window's
// `ExportActivity` holds each started export until it needs no attention, its finish is told in
// an 8-second toast that opens the exported folder, and the window's import strip shows it.
#pragma once

#include "application/export_activity.h"
#include "widgets/export_service.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>

class AppScope;
class ImportStripSource;
struct Asset;

namespace ExportConversion {

// The window's exports, made on first use; a library switch drops them all.
ExportActivity &activityOf(AppScope &scope);
// Puts the window's exports into its import strip's export row.
void installExportActivity(AppScope &scope);

// The strip's export row over the window's activity.
ImportStripSource *makeExportStripSource(ExportActivity *activity, QObject *parent);

// What the export service needs of a view: its window, and the view's texts while it lives.
ExportService::Context viewContext(QObject *view, AppScope *scope, DialogHost *dialogs, QuontaSnackBar *toasts);

// The ids made distinct (first occurrence kept, in order), the assets kept by id among them.
QStringList distinctIds(const QStringList &ids);

} // namespace ExportConversion

namespace ExportService {

// The options dialog over `assetIds` (the assets the caller already has spare their reads);
// completes when the dialog closes, the export running on in the window's activity.
QCoro::Task<void> exportToDisk(Context context, QStringList assetIds, QList<Asset> assets);

} // namespace ExportService
