/*
 * Holds what the relationship picker shows and carries out its saves and imports. The anchor, the
 * intent and the selected assets are the source; the workspace plan and the selection controller
 * are built from them, and both are rebuilt when the intent changes. Saving and importing are
 * coroutines that lock the picker with m_saving, check that the library is still the same, and
 * link through a session borrowed from the caller. finished() is emitted after success, while a
 * failure leaves the picker unlocked with an error text, ready for another try.
 */
#include "relationship_picker_state.h"

#include "api/assets/read.h"
#include "core/providers/app_scope.h"
#include "core/services/library_scoped_request.h"
#include "features/asset_picker/asset_picker_controller.h"
#include "localization/app_localizations.h"
#include "widgets/thumbnails/asset_thumbnail_sources.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QQmlEngine>

Q_LOGGING_CATEGORY(lcLinkPicker, "quonta.relationships.picker")

QString relationshipAssetName(const Asset &asset)
{
    // A title of blanks counts as none, and the file name stands in.
    const QString title = asset.title ? asset.title->trimmed() : QString();
    return title.isEmpty() ? asset.filename : title;
}

namespace {

// The three lists run in parallel: one index means the same asset in each.
RelationshipAssetGroup group(const AppLocalizations &texts, const QString &key, const QList<Asset> &assets, bool large = false)
{
    RelationshipAssetGroup g;
    g.emptyText = texts.linkWorkspaceLabel(QStringLiteral("choose"));
    g.large = large;
    for (const Asset &a : assets) {
        g.assetIds.append(a.id);
        const QString name = relationshipAssetName(a);
        g.names.append(name);
        // Empty when the name shown is already the file name, but still appended to keep the
        // indexes in step.
        g.fileNames.append(name == a.filename ? QString() : a.filename);
    }
    const QString title = texts.linkWorkspaceLabel(key);
    // The count appears from two assets on: three give the title followed by (3), one or none the
    // bare title.
    g.title = assets.size() < 2 ? title : title + QStringLiteral(" (") + QString::number(assets.size()) + QLatin1Char(')');
    return g;
}

} // namespace

RelationshipWorkspacePlan relationshipWorkspacePlan(const AppLocalizations &texts, const Asset &anchor, const RelationshipLinkIntent &intent,
                                                    const QList<Asset> &selected)
{
    using P = RelationshipRolePreset;
    RelationshipWorkspacePlan plan;
    plan.key = linkIntentKind(intent);
    const QList<Asset> anchorAlone{anchor};
    // A reversed intent swaps the ends. For version, the anchor is the base and the selection its
    // versions; reversed, the selected asset is the base and the anchor is the version.
    const QList<Asset> originals = intent.reverse() ? selected : anchorAlone;
    const QList<Asset> linked = intent.reverse() ? anchorAlone : selected;
    switch (intent.preset()) {
    case P::reference:
        plan.groups.append(group(texts, QStringLiteral("asset"), anchorAlone));
        // Left out while nothing is selected; the other presets keep both groups, the empty one
        // with its placeholder text.
        if (!selected.isEmpty())
            plan.groups.append(group(texts, QStringLiteral("references"), selected));
        break;
    case P::version:
        plan.groups = {group(texts, QStringLiteral("base"), originals, true), group(texts, QStringLiteral("versions"), linked, true)};
        plan.sideBySide = true;
        break;
    case P::input:
    case P::output: {
        // The source stands first in both cases, so the arrow runs from source to result: for an
        // input the linked asset is the source, for an output it is the result.
        const bool input = intent.preset() == P::input;
        plan.groups = {group(texts, QStringLiteral("source"), input ? linked : originals),
                       group(texts, QStringLiteral("result"), input ? originals : linked)};
        plan.arrowAfterFirst = true;
        break;
    }
    case P::region:
        plan.groups = {group(texts, QStringLiteral("originalImage"), originals), group(texts, QStringLiteral("crops"), linked)};
        plan.sideBySide = true;
        break;
    case P::clip:
        plan.groups = {group(texts, QStringLiteral("recording"), originals, true), group(texts, QStringLiteral("excerpts"), linked)};
        break;
    default: // the saved copies of a web page
        plan.groups = {group(texts, QStringLiteral("webpage"), originals), group(texts, QStringLiteral("savedCopies"), linked)};
        break;
    }
    // Plans with the key input or output leave `help` empty.
    if (plan.key != QLatin1String("input") && plan.key != QLatin1String("output"))
        plan.help = texts.linkWorkspaceHelp(plan.key);
    return plan;
}

// Assets passed in start the picker in review; with none it starts at selecting. m_reviewing is
// set from m_selected, not from the moved-from `others`, so m_selected has to be declared before
// it.
RelationshipPickerState::RelationshipPickerState(Dependencies dependencies, Asset anchor, RelationshipLinkIntent intent, QList<Asset> others,
                                                 QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_anchor(std::move(anchor)), m_intent(intent), m_selected(std::move(others)),
      m_reviewing(!m_selected.isEmpty())
{
    if (!m_deps.currentLibraryId)
        m_deps.currentLibraryId = engineCurrentLibraryId;
    rebuild();
    makeController();
    // Published last, when the plan and the controller both exist.
    m_notifier.publish(*this);
}

RelationshipPickerState::~RelationshipPickerState()
{
    // Deferred, because one of the controller's callbacks may still be running.
    if (m_controller)
        m_controller->deleteLater();
}

AppScope *RelationshipPickerState::scope() const
{
    return m_deps.scope;
}

const AppLocalizations &RelationshipPickerState::texts() const
{
    return m_deps.texts();
}

QString RelationshipPickerState::title() const
{
    return texts().linkFlowSection(kind());
}

QString RelationshipPickerState::prompt() const
{
    return texts().linkFlowPrompt(relationshipAssetName(m_anchor), linkIntentKey(m_intent));
}

QString RelationshipPickerState::confirmLabel() const
{
    if (m_intent.reverse())
        return texts().select(QStringLiteral("linkPickerReverseConfirmLabel"), kind());
    // The label loses its ellipsis here, since confirming saves at once and asks nothing further.
    return texts().linkFlowLabel(QStringLiteral("add_") + kind()).remove(QChar(0x2026));
}

bool RelationshipPickerState::canChangeIntent() const
{
    // Queued imports and links already made belong to the present intent, so while there are any
    // it cannot change.
    return !m_saving && m_pending.isEmpty() && m_deps.session && m_deps.session->created().isEmpty();
}

QString RelationshipPickerState::importLabel() const
{
    return texts().linkFlowLabel(QStringLiteral("import"));
}

QString RelationshipPickerState::changeSelectionLabel() const
{
    return texts().linkWorkspaceLabel(QStringLiteral("changeSelection"));
}

QString RelationshipPickerState::changeDirectionLabel() const
{
    return texts().select(QStringLiteral("linkPickerText"), QStringLiteral("changeDirection"));
}

QString RelationshipPickerState::closeTooltip() const
{
    return texts().select(QStringLiteral("linkPickerText"), QStringLiteral("close"));
}

QString RelationshipPickerState::usedToCreateLabel() const
{
    return texts().linkWorkspaceLabel(QStringLiteral("usedToCreate"));
}

QString RelationshipPickerState::formatLabel() const
{
    return texts().linkFlowLabel(QStringLiteral("format"));
}

QString RelationshipPickerState::selectedCountText() const
{
    return texts().select(QStringLiteral("linkPickerText"), QStringLiteral("selectedCount"),
                          {{QStringLiteral("count"), QString::number(m_selected.size())}});
}

QList<RelationshipRoleDefinition> RelationshipPickerState::formats() const
{
    // The archive presets are allowed for a url anchor only, so other anchors get an empty list.
    // formatLabels, formatIndex and chooseFormat share this list's order.
    QList<RelationshipRoleDefinition> out;
    for (const RelationshipRoleDefinition &d : RelationshipRoleCatalog::availableForAsset(m_anchor))
        if (isArchivePreset(d.preset))
            out.append(d);
    return out;
}

QStringList RelationshipPickerState::formatLabels() const
{
    QStringList labels;
    for (const RelationshipRoleDefinition &d : formats())
        labels.append(d.label(texts()));
    return labels;
}

int RelationshipPickerState::formatIndex() const
{
    const auto list = formats();
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].preset == m_intent.preset())
            return int(i);
    // The present intent is not an archive preset, or the anchor is not a web page.
    return -1;
}

void RelationshipPickerState::rebuild()
{
    m_plan = relationshipWorkspacePlan(texts(), m_anchor, m_intent, m_selected);
}

void RelationshipPickerState::makeController()
{
    if (m_controller)
        m_controller->deleteLater();
    // Deletion of a controller is deferred, so its callbacks can come after this state has gone;
    // they check this pointer first.
    QPointer<RelationshipPickerState> self(this);
    // Copies, so that a controller keeps judging by the intent it was built for; a new intent
    // therefore needs a new controller.
    const Asset anchor = m_anchor;
    const RelationshipLinkIntent intent = m_intent;
    AssetPickerController::Options options;
    options.title = prompt();
    options.excludedAssetIds = {m_anchor.id};
    options.multiSelect = true;
    options.initialSelectedAssets = m_selected;
    for (const Asset &a : std::as_const(m_selected))
        options.initialSelectedIds.append(a.id);
    options.assetFilter = [anchor, intent](const Asset &asset) -> std::optional<bool> { return intent.accepts(anchor, asset); };
    options.onConfirm = [self](const QList<Asset> &assets) {
        if (self)
            self->save(assets);
    };
    options.onSelectionChanged = [self](const QList<Asset> &assets) {
        if (!self)
            return;
        // Keeps the plan, the count and the next controller's starting selection in step with the
        // grid.
        self->m_selected = assets;
        self->rebuild();
        self->m_notifier.publish(*self);
    };
    options.confirmLabel = confirmLabel();
    options.emptyMessage = texts().linkFlowLabel(QStringLiteral("empty"));
    options.isBusy = m_saving;
    // A reversed link has one other end.
    if (m_intent.reverse())
        options.maxSelection = 1;
    options.searchAsYouType = true;
    m_controller = new AssetPickerController({.scope = m_deps.scope, .engine = {}}, std::move(options));
    // Keeps the QML engine from collecting an object that this state deletes itself.
    QQmlEngine::setObjectOwnership(m_controller, QQmlEngine::CppOwnership);
}

void RelationshipPickerState::changeIntent(const RelationshipLinkIntent &intent)
{
    if (!canChangeIntent())
        return;
    m_intent = intent;
    // The chosen assets were accepted under the old intent and may not fit the new one. Cleared
    // before the two rebuilding calls, which read it.
    m_selected.clear();
    m_reviewing = false;
    m_errorText.clear();
    rebuild();
    makeController();
    m_notifier.publish(*this);
}

void RelationshipPickerState::changeSelection()
{
    if (m_saving || !m_reviewing)
        return;
    m_reviewing = false;
    // The grid starts from the assets chosen so far.
    makeController();
    m_notifier.publish(*this);
}

void RelationshipPickerState::swapDirection()
{
    if (showSwap())
        changeIntent(RelationshipLinkIntent(m_intent.preset(), !m_intent.reverse()));
}

void RelationshipPickerState::chooseFormat(int index)
{
    const auto list = formats();
    // An index of -1 or past the end is ignored. So is the format in use, since changeIntent would
    // clear the selection for nothing.
    if (index >= 0 && index < list.size() && list[index].preset != m_intent.preset())
        changeIntent(RelationshipLinkIntent(list[index].preset, false));
}

void RelationshipPickerState::confirmReview()
{
    save(m_selected);
}

// Compares the current library with the one the picker was opened for. An id that cannot be read
// stays empty, and an empty id does not pass. A failed check also sets the error text and
// publishes it.
bool RelationshipPickerState::canSave()
{
    QString current;
    try {
        current = m_deps.currentLibraryId();
    } catch (const std::exception &e) {
        qCWarning(lcLinkPicker).noquote() << "[Relationships] The current library could not be read:" << ::errorText(e);
    }
    if (current == m_deps.libraryId && !current.isEmpty())
        return true;
    m_errorText = texts().linkFlowLabel(QStringLiteral("unavailable"));
    m_notifier.publish(*this);
    return false;
}

// The list is taken by value, since m_selected can change while the links are being made.
QCoro::Task<void> RelationshipPickerState::save(QList<Asset> assets)
{
    // canSave can change the error text, so a running save or an empty list returns before it is
    // asked.
    if (m_saving || assets.isEmpty() || !canSave() || !m_deps.session)
        co_return;
    // The whole list is checked before anything is written; one asset that does not fit stops the
    // save.
    for (const Asset &a : std::as_const(assets))
        if (!m_intent.accepts(m_anchor, a))
            co_return;
    // The picker can be closed and deleted during the wait, so members are used afterwards only if
    // this pointer is still set.
    QPointer<RelationshipPickerState> self(this);
    m_saving = true;
    m_errorText.clear();
    if (m_controller)
        m_controller->setBusy(true);
    m_notifier.publish(*this);
    QStringList ids;
    for (const Asset &a : std::as_const(assets))
        ids.append(a.id);
    // Reported before linking, so the assets get refreshed even if the picker goes away or only
    // part of the links is made.
    if (m_deps.onTargets)
        m_deps.onTargets(ids);
    const RelationshipRoleDefinition &definition = m_intent.definition();
    RelationshipLinkSession *session = m_deps.session;
    RelationshipLinkOutcome outcome;
    try {
        auto adding = session->add(m_anchor.id, ids, m_intent.reverse(), definition.role, definition.relationshipType);
        outcome = co_await adding;
    } catch (const std::exception &e) {
        // From here a thrown error takes the same path as one returned in the outcome.
        outcome.error = std::current_exception();
        outcome.errorText = ::errorText(e);
    }
    if (!self)
        co_return;
    if (!outcome.error) {
        // m_saving stays true, so nothing more can be saved before the picker closes.
        emit finished();
        co_return;
    }
    m_saving = false;
    if (m_controller)
        m_controller->setBusy(false);
    // The count covers the whole session, links from earlier tries included.
    m_errorText = texts().select(QStringLiteral("linkPickerText"), QStringLiteral("partialFailure"),
                                 {{QStringLiteral("count"), QString::number(session->created().size())},
                                  {QStringLiteral("error"), outcome.errorText}});
    m_notifier.publish(*this);
}

void RelationshipPickerState::showThumbnail(AssetThumbnailSources *sources, const QString &assetId) const
{
    if (!sources)
        return;
    for (const QList<Asset> *list : {&m_selected}) {
        for (const Asset &a : *list)
            if (a.id == assetId) {
                sources->setScope(m_deps.scope);
                sources->setAsset(a);
                return;
            }
    }
    // An id that is neither selected nor the anchor leaves `sources` as it was.
    if (m_anchor.id == assetId) {
        sources->setScope(m_deps.scope);
        sources->setAsset(m_anchor);
    }
}

// Imports files and links them one at a time, in a way that can be resumed. m_pending holds the
// files not yet done and m_imported the asset id for each path. With files a, b and c, if linking
// b fails, b and c stay queued; the next call starts at b, finds its id and links it without
// importing it again.
QCoro::Task<void> RelationshipPickerState::runImport()
{
    if (m_saving || !canSave() || !m_deps.session)
        co_return;
    QPointer<RelationshipPickerState> self(this);
    // Uses `this` directly, so after a wait it may be called only once `self` has been checked.
    const auto setSaving = [this](bool on) {
        m_saving = on;
        if (m_controller)
            m_controller->setBusy(on);
        m_notifier.publish(*this);
    };
    m_errorText.clear();
    setSaving(true);
    try {
        // Files left from an earlier try are taken up again without asking for new ones.
        if (m_pending.isEmpty()) {
            const RelationshipRolePreset preset = m_intent.preset();
            // Region and screenshot targets must be images. In a reversed link the file is the
            // original instead, so no limit is set here and accepts() decides later.
            const bool imagesOnly =
                !m_intent.reverse() && (preset == RelationshipRolePreset::region || preset == RelationshipRolePreset::screenshotArchive);
            QStringList paths;
            if (m_deps.pickFiles) {
                auto picking = m_deps.pickFiles(imagesOnly, !m_intent.reverse());
                paths = co_await picking;
            }
            if (!self)
                co_return;
            // A cancelled choice, or no chooser at all, ends without an error text.
            if (paths.isEmpty()) {
                setSaving(false);
                co_return;
            }
            // A reversed link has one other end.
            if (m_intent.reverse())
                paths = paths.mid(0, 1);
            for (const QString &path : std::as_const(paths))
                m_pending.append({path, QFileInfo(path).fileName()});
            m_notifier.publish(*this);
        }
        std::unique_ptr<AssetRelationshipRepository> importer =
            m_deps.importer ? m_deps.importer() : std::make_unique<HttpAssetRelationshipRepository>(m_deps.baseUrl, m_deps.libraryId);
        const RelationshipRoleDefinition &definition = m_intent.definition();
        while (!m_pending.isEmpty()) {
            // Asked again for each file, as the library can change during the waits; the remaining
            // files stay queued.
            if (!canSave()) {
                setSaving(false);
                co_return;
            }
            // A copy, so it does not depend on the queue during the waits.
            const RelationshipImportFile file = m_pending.first();
            QString assetId = m_imported.value(file.path);
            if (assetId.isEmpty()) {
                auto importing = importer->importFileAsLinkedAsset(file);
                assetId = co_await importing;
                if (!self)
                    co_return;
                m_imported.insert(file.path, assetId);
            }
            if (m_deps.onTargets)
                m_deps.onTargets({assetId});
            std::optional<Asset> asset;
            if (m_deps.readAsset) {
                auto reading = m_deps.readAsset(assetId);
                asset = co_await reading;
            } else {
                auto reading = api::getAssetById(assetId);
                asset = co_await reading;
            }
            if (!self)
                co_return;
            // A file that does not fit leaves the queue, so the next try goes on with the one
            // after it; a failed link keeps its file at the front.
            if (!asset || !m_intent.accepts(m_anchor, *asset)) {
                m_pending.removeFirst();
                throw AppException(texts().linkFlowLabel(QStringLiteral("incompatible")));
            }
            auto adding = m_deps.session->add(m_anchor.id, {assetId}, m_intent.reverse(), definition.role, definition.relationshipType);
            const RelationshipLinkOutcome outcome = co_await adding;
            if (!self)
                co_return;
            if (outcome.error)
                throw AppException(outcome.errorText);
            m_pending.removeFirst();
        }
        emit finished();
        co_return;
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        m_errorText = texts().select(QStringLiteral("linkFlowFailedMessage"), QStringLiteral("other"),
                                     {{QStringLiteral("error"), ::errorText(e)}});
    }
    // Reached only after a failure: unlocks the picker and publishes the error text set above.
    setSaving(false);
}
