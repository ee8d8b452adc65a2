/*
 * Keeps the state of a manifest review, from the chosen file to the import request it ends in.
 * load() either fills the counts, the mode and the folder tree from one manifest or empties them
 * and keeps a problem text, so the view doesn't mix two files. The setters and the tree's checks
 * narrow the choice, and start() turns it into m_request, pointing at the chosen file or at a
 * filtered copy. Once start() has returned true, the caller reads request() and takes the
 * temporary folder, which has to outlive the engine's reading of the copy.
 */
#include "qimport_dialog.h"

#include "core/utils/app_exception.h"
#include "import_log.h"
#include "localization/app_localizations.h"
#include "localization/localization.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPointer>

QimportDialogOptions QimportDialogOptions::forReview(QimportReview review, const AppLocalizations &texts)
{
    QimportDialogOptions options;
    options.manifestPath = review.plan.manifestPath;
    options.title = texts.qimportEagleTitle();
    options.stepLabel = texts.qimportEagleStep();
    options.description = texts.qimportEagleDescription();
    options.sourceLabel = texts.qimportEagleSource();
    options.sourcePath = review.plan.sourcePath;
    options.destinationLibraryPath = review.plan.destinationLibraryPath();
    options.startLabel = review.createNewLibrary ? texts.qimportEagleCreateStart() : texts.qimportStart();
    options.allowEditSetup = true;
    options.dismissible = false;
    options.beforeImport = std::move(review.beforeImport);
    return options;
}

QimportDialogModel::QimportDialogModel(Dependencies dependencies, QimportDialogOptions options, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_options(std::move(options)), m_tree(new QimportFolderTreeModel(this))
{
    m_notifier.prime(*this);
}

QimportDialogModel::~QimportDialogModel() = default;

const AppLocalizations &QimportDialogModel::texts() const
{
    return m_deps.texts ? m_deps.texts() : Localization::textsFor(nullptr);
}

QString QimportDialogModel::title() const { return m_options.title.value_or(texts().qimportDialogTitle()); }
QString QimportDialogModel::description() const { return m_options.description.value_or(texts().qimportDialogDescription()); }
QString QimportDialogModel::startLabel() const { return m_options.startLabel.value_or(texts().qimportStart()); }
QString QimportDialogModel::shownPath() const { return m_options.sourcePath.value_or(m_filePath.value_or(QString())); }

bool QimportDialogModel::canStart() const
{
    // With all four kinds switched off there is nothing to import, so the start is disabled even
    // for a usable manifest.
    return m_loaded && !m_isImporting && (m_includeFolders || m_includeTags || m_includeAssets || m_includeSmartFolders);
}

void QimportDialogModel::setImportMode(const QString &mode)
{
    // Anything but the two known modes is ignored, and setting the current mode again publishes
    // nothing.
    if (m_isImporting || (mode != QLatin1String("managed") && mode != QLatin1String("referenced")) || mode == m_importMode)
        return;
    m_importMode = mode;
    m_notifier.publish(*this);
}

void QimportDialogModel::setFlag(bool &flag, bool on)
{
    if (flag == on)
        return;
    flag = on;
    m_notifier.publish(*this);
}

void QimportDialogModel::load(const QString &path)
{
    QimportImport::Loaded loaded = QimportImport::loadManifest(path);
    m_filePath = path;
    // m_filePath stays set on failure, so the view can show the path beside the reason while
    // countsKnown() and canStart() are false.
    if (loaded.problem != QimportImport::Problem::none) {
        // Told, never imported as if it were empty.
        qCWarning(lcImport).noquote() << "Failed to parse .qimport for counts:" << loaded.failure;
        m_problem = QimportImport::problemText(loaded, texts());
        m_loaded.reset();
        m_importMode = QStringLiteral("referenced");
        m_tree->setManifest(QimportManifest::object());
    } else {
        m_problem.clear();
        m_importMode = loaded.importMode;
        m_tree->setManifest(*loaded.manifest);
        // Moved last, because the mode and the manifest above are still read from `loaded`.
        m_loaded = std::move(loaded);
    }
    m_notifier.publish(*this);
}

void QimportDialogModel::pickFile()
{
    if (m_isImporting || !m_deps.chooseFile)
        return;
    // The pointer is a parameter, not a capture: parameters are kept in the coroutine's frame,
    // while captures would die with the temporary lambda at the first suspension.
    [](QPointer<QimportDialogModel> self) -> QCoro::Task<void> {
        auto choosing = self->m_deps.chooseFile();
        const std::optional<QString> path = co_await choosing;
        // The model may be destroyed while the file dialog is open, hence the check of `self`. A
        // cancelled choice leaves the current file as it was.
        if (self && path && !path->isEmpty())
            self->load(*path);
    }(this);
}

void QimportDialogModel::clearFile()
{
    if (m_isImporting)
        return;
    // Only the file's own state goes; the import mode and the include switches keep their values.
    m_filePath.reset();
    m_loaded.reset();
    m_problem.clear();
    m_tree->setManifest(QimportManifest::object());
    m_notifier.publish(*this);
}

bool QimportDialogModel::start()
{
    if (!canStart() || !m_filePath)
        return false;
    m_isImporting = true;
    m_notifier.publish(*this);
    QString path = *m_filePath;
    try {
        // With 10 folders in the manifest and 8 selected, 8 < 10 asks for a filtered copy. With
        // folders switched off the selection doesn't matter, since importFolders in the request is
        // false.
        const bool partial = m_includeFolders && m_tree->selectedIds().size() < m_loaded->folderCount;
        if (!m_includeSmartFolders || partial) {
            // Filtering works on a copy, so m_loaded stays whole and another start after a failure
            // begins from the full manifest.
            QimportManifest copy = *m_loaded->manifest;
            // The request below has no switch for smart folders; emptying their list in the copy
            // is how they are left out.
            if (!m_includeSmartFolders)
                copy["smart_folders"] = QimportManifest::array();
            if (partial)
                copy = filterQimportManifestToSelection(copy, m_tree->selectedIds());
            // A private folder of its own: no other account can read the library's paths or
            // put another file in its place before the engine reads it.
            const QString root = m_deps.temporaryRoot.isEmpty() ? QDir::tempPath() : m_deps.temporaryRoot;
            auto folder = std::make_unique<QTemporaryDir>(root + QStringLiteral("/quonta-import-XXXXXX"));
            if (!folder->isValid())
                throw AppException(folder->errorString());
            QFile::setPermissions(folder->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            path = folder->filePath(QStringLiteral("filtered_import_%1.qimport").arg(QDateTime::currentMSecsSinceEpoch()));
            QFile file(path);
            const std::string text = copy.dump();
            if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(text.data(), qint64(text.size())) != qint64(text.size()))
                throw AppException(file.errorString());
            file.close();
            // Handed over only once the file is written: if anything above throws, the local
            // pointer removes the folder and its contents.
            m_temporary = std::move(folder);
        }
    } catch (const std::exception &e) {
        // Unlocks the dialog again so the user can change the choice or retry. After a success the
        // flag stays set, which keeps canStart() false and blocks a second start.
        m_isImporting = false;
        m_notifier.publish(*this);
        if (m_deps.toast)
            m_deps.toast(fillMessage(texts().qimportAnalysisFailed(), {{QStringLiteral("error"), errorText(e)}}));
        return false;
    }
    m_request.args = {.importAssets = m_includeAssets, .importFolders = m_includeFolders, .importMode = m_importMode,
                      .importTags = m_includeTags, .path = path};
    m_request.beforeImport = m_options.beforeImport;
    return true;
}
