// The window's imports: the queue and the duplicate channel. They live as long as the window
// process (jobs outlive the views that started them); a library switch empties the queue and
// answers the questions still open with cancel.
#pragma once

#include "duplicate_resolver.h"
#include "import_queue.h"
#include "qimport_dialog.h"

#include <QObject>
#include <functional>

class AppScope;
class ImportStripSource;
class PackImportProgressNotifier;

class ImportScope : public QObject {
    Q_OBJECT
public:
    // The imports of `scope`, made on first use.
    static ImportScope &of(AppScope &scope);

    ImportQueueNotifier *importQueueProvider() const { return m_queue; }
    DuplicateResolverNotifier *duplicateResolverProvider() const { return m_duplicates; }
    PackImportProgressNotifier *packImportProgressProvider() const { return m_packProgress; }
    // A pack named from outside the window's views (the command line): imported by the
    // window's imports once they exist; nothing before.
    void setPackImporter(std::function<void(const QString &path)> importer) { m_packImporter = std::move(importer); }
    bool importPack(const QString &path) const
    {
        if (m_packImporter)
            m_packImporter(path);
        return bool(m_packImporter);
    }

    // The manifest review (the import menu's and the Tags page's rows, the review after
    // onboarding and after an app's conversion): shown by the window's imports once they
    // exist; before that nothing is shown and the answer is none.
    using ManifestReviewer = std::function<QCoro::Task<std::optional<QimportDialogResult>>(QimportDialogOptions)>;
    void setManifestReviewer(ManifestReviewer reviewer) { m_manifestReviewer = std::move(reviewer); }
    QCoro::Task<std::optional<QimportDialogResult>> reviewManifest(QimportDialogOptions options) const;

    // A long-running operation of another feature that the window's strip shows in its batch
    // thumbnails slot: made for each strip, owned by it.
    using StripSourceMaker = std::function<ImportStripSource *(QObject *strip)>;
    void setBatchThumbnailsSource(StripSourceMaker maker) { m_batchThumbnailsSource = std::move(maker); }
    const StripSourceMaker &batchThumbnailsSource() const { return m_batchThumbnailsSource; }
    // The conversion exports of the window, in the strip's export slot.
    void setExportSource(StripSourceMaker maker) { m_exportSource = std::move(maker); }
    const StripSourceMaker &exportSource() const { return m_exportSource; }

private:
    explicit ImportScope(AppScope &scope);

    StripSourceMaker m_batchThumbnailsSource;
    StripSourceMaker m_exportSource;

    DuplicateResolverNotifier *m_duplicates;
    PackImportProgressNotifier *m_packProgress;
    std::function<void(const QString &)> m_packImporter;
    ManifestReviewer m_manifestReviewer;
    ImportQueueNotifier *m_queue;
};
