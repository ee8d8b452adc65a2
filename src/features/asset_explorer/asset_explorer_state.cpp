/*
 * Turns the controller's state into what QML shows, and QML's calls into controller calls. Setting
 * the scope and the asset id, in either order, leads to a start that makes the controller on first
 * use and selects the asset. Each notification of the controller makes the tiles anew and
 * publishes the properties; the other texts are computed from the controller when they are read.
 * Opening and menus run as coroutines that hold this object by QPointer, since it may be destroyed
 * while they wait.
 */
#include "asset_explorer_state.h"

#include "core/providers/app_scope.h"
#include "explorer_repository.h"
#include "features/context_menu/asset_menus.h"
#include "localization/app_localizations.h"
#include "localization/localization.h"
#include "widgets/thumbnails/asset_thumbnail_sources.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>

AssetExplorerState::AssetExplorerState(QObject *parent) : QObject(parent)
{
    m_notifier.prime(*this);
}

// Coroutines still reading hold the controller by shared pointer, so it can outlive this object;
// disposing it silences the listener and makes their results stale.
AssetExplorerState::~AssetExplorerState()
{
    if (m_controller)
        m_controller->dispose();
}

AppScope *AssetExplorerState::scope() const
{
    return m_scope.data();
}

void AssetExplorerState::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    if (m_scope)
        disconnect(m_scope, nullptr, this, nullptr);
    m_scope = scope;
    emit scopeChanged();
    if (m_scope) {
        // The repository the window was opened with; a switch brings another provider, whose
        // repository is never this one.
        m_repository = ExplorerRepositoryProvider::of(*m_scope).repository();
        // Run now and again after each library switch, since the scope may then have another
        // provider to listen to. The unique connection keeps a provider that is still the same
        // from calling rebuild twice per change.
        const auto follow = [this] {
            if (m_scope)
                connect(&ExplorerRepositoryProvider::of(*m_scope), &LibraryRepositorySource::repositoryChanged, this, &AssetExplorerState::rebuild,
                        Qt::UniqueConnection);
            rebuild();
        };
        connect(m_scope, &AppScope::librarySwitched, this, follow);
        follow();
    }
    start();
}

void AssetExplorerState::setAssetId(const QString &assetId)
{
    if (m_assetId == assetId)
        return;
    m_assetId = assetId;
    emit assetIdChanged();
    start();
}

// Compares identity, not content. The shared pointer held here keeps the old repository alive, so
// a new one cannot turn up at the same address and pass for it.
bool AssetExplorerState::available() const
{
    return m_scope && m_repository && ExplorerRepositoryProvider::of(*m_scope).repository() == m_repository;
}

// Called from both setters and does nothing until there is a repository as well as an asset id, so
// whichever setter comes last starts the first read.
void AssetExplorerState::start()
{
    if (!m_repository || m_assetId.isEmpty())
        return;
    if (!m_controller) {
        m_controller = ExplorerController::make(m_repository);
        QPointer<AssetExplorerState> self(this);
        // The listener holds a QPointer and not a shared owner, so the controller does not keep
        // this object alive. It is set before the first select, whose opening notification already
        // has to reach rebuild.
        m_controller->setListener([self] {
            if (self)
                self->rebuild();
        });
    }
    m_controller->select(m_assetId);
}

QString AssetExplorerState::anchorName() const
{
    return hasAnchor() ? explorerAnchorName(*m_controller->anchor()) : QString();
}

QString AssetExplorerState::mediaSummary() const
{
    return hasAnchor() ? explorerMediaSummary(*m_controller->anchor()) : QString();
}

QStringList AssetExplorerState::connections() const
{
    QStringList labels;
    if (!hasAnchor())
        return labels;
    const AppLocalizations &texts = Localization::textsFor(this);
    // With an anchor there is an id too: the controller sets the id before it reads the anchor.
    const QString anchor = *m_controller->anchorId();
    for (const ExplorerRelationship &r : m_controller->relationships()) {
        // A relationship that has no kind as seen from the anchor gives no label.
        if (!r.kindFor(anchor))
            continue;
        const QString label = explorerRelationLabel(r, anchor, texts);
        if (!labels.contains(label))
            labels.append(label);
        // Counts distinct labels: three relationships with the same label use up one of the five
        // places.
        if (labels.size() == 5)
            break;
    }
    return labels;
}

QString AssetExplorerState::source() const
{
    return hasAnchor() ? explorerSourceSummary(m_controller->anchor()->links).value_or(QString()) : QString();
}

QString AssetExplorerState::tags() const
{
    QStringList names;
    if (!hasAnchor())
        return {};
    // The limit of 12 holds over all groups together, and a name found in two groups is listed
    // once, where it came first.
    for (const auto &[group, groupTags] : m_controller->anchor()->groupedTags)
        for (const Tag &tag : groupTags)
            if (!names.contains(tag.name) && names.size() < 12)
                names.append(tag.name);
    return names.join(QStringLiteral(" · "));
}

// Makes the whole tile list from the loaded results and then publishes. It publishes without a
// controller too, because available depends on the scope and the repository alone.
void AssetExplorerState::rebuild()
{
    m_tiles.clear();
    if (m_controller) {
        const AppLocalizations &texts = Localization::textsFor(this);
        const QString anchor = m_controller->anchorId().value_or(QString());
        for (const ExplorerResult &result : m_controller->results()) {
            QStringList labels;
            bool derivation = false, related = false;
            for (const ExplorerRelationship &r : result.neighbor.relationships) {
                const QString label = explorerRelationLabel(r, anchor, texts);
                if (!labels.contains(label))
                    labels.append(label);
                const auto kind = r.kindFor(anchor);
                derivation |= kind == ExplorerRelationKind::derivationOutput || kind == ExplorerRelationKind::derivationSource;
                related |= kind == ExplorerRelationKind::related;
            }
            // Needs at least one relationship per neighbour. Parent is decided by the first one
            // only, while derivation and related count wherever they stand: a neighbour that is
            // first a parent and then related becomes "related", and one that also has a
            // derivation becomes "derivation".
            const auto first = result.neighbor.relationships.first().kindFor(anchor);
            const bool parent = first == ExplorerRelationKind::parent || first == ExplorerRelationKind::primaryParent;
            m_tiles.append({result.asset.id, result.asset.title ? *result.asset.title : result.asset.filename, labels.join(QStringLiteral(" · ")),
                            derivation ? QStringLiteral("derivation") : related ? QStringLiteral("related") : parent ? QStringLiteral("parent") : QStringLiteral("child")});
        }
    }
    m_notifier.publish(*this);
}

void AssetExplorerState::follow(const QString &assetId)
{
    if (m_controller)
        m_controller->follow(assetId);
}

void AssetExplorerState::goBack()
{
    if (m_controller)
        m_controller->goBack();
}

void AssetExplorerState::changeView(const QString &view)
{
    if (!m_controller)
        return;
    // A name that matches none of the three views changes nothing.
    for (ExplorerView v : {ExplorerView::children, ExplorerView::family, ExplorerView::related})
        if (viewName(v) == view)
            m_controller->changeView(v);
}

void AssetExplorerState::retry()
{
    if (m_controller)
        m_controller->retry();
}

void AssetExplorerState::loadMore()
{
    if (m_controller)
        m_controller->loadMore();
}

// A second call while one is reading is ignored. The controller and its anchor are noted first, so
// that the reply counts only if both are still the same: if the user follows another tile before
// the asset arrives, neither the request nor a failure is reported, but the opening flag is still
// cleared.
void AssetExplorerState::open(const QString &assetId)
{
    if (m_opening || !hasAnchor())
        return;
    const std::shared_ptr<ExplorerController> controller = m_controller;
    const std::optional<QString> anchor = controller->anchorId();
    const QString id = assetId.isEmpty() ? *anchor : assetId;
    m_opening = true;
    // Publishes the opening flag before the read begins.
    rebuild();
    QPointer<AssetExplorerState> self(this);
    // The lambda captures nothing and takes everything as parameters: the coroutine copies these
    // into its own frame, whereas captures would be gone with the temporary lambda at the first
    // wait.
    [](QPointer<AssetExplorerState> self, std::shared_ptr<ExplorerController> controller, std::optional<QString> anchor, QString id) -> QCoro::Task<void> {
        const auto same = [&] { return self && self->m_controller == controller && controller->anchorId() == anchor; };
        bool failed = false;
        try {
            auto reading = controller->repository()->asset(id);
            const std::optional<Asset> asset = co_await reading;
            if (same()) {
                if (asset)
                    emit self->openRequested(asset->id);
                else
                    failed = true;
            }
        } catch (const std::exception &) {
            failed = true;
        }
        if (failed && same())
            controller->recordFailure(QStringLiteral("Open failed"));
        // Checked anew, since a handler of openRequested may have destroyed this object. The
        // rebuild publishes the cleared flag, also when the anchor has changed.
        if (self) {
            self->m_opening = false;
            self->rebuild();
        }
    }(self, controller, anchor, id);
}

void AssetExplorerState::showMenu(AssetMenus *menus, const QString &assetId, QPointF position)
{
    if (!menus)
        return;
    QPointer<AssetExplorerState> self(this);
    [](QPointer<AssetExplorerState> self, QPointer<AssetMenus> menus, QString assetId, QPointF position) -> QCoro::Task<void> {
        auto showing = menus->assetMenu(assetId, position);
        co_await showing;
        // This selects the anchor again from its first page, so pages added by loadMore have to be
        // loaded again.
        if (self)
            self->retry();
    }(self, menus, assetId, position);
}

void AssetExplorerState::showThumbnail(AssetThumbnailSources *sources, const QString &assetId) const
{
    if (!sources || !m_controller)
        return;
    sources->setScope(m_scope);
    // Searches the anchor first and then the results loaded so far; for an id in neither, no asset
    // is set.
    if (m_controller->anchor() && m_controller->anchor()->id == assetId) {
        sources->setAsset(*m_controller->anchor());
        return;
    }
    for (const ExplorerResult &result : m_controller->results())
        if (result.asset.id == assetId) {
            sources->setAsset(result.asset);
            return;
        }
}

QSizeF AssetExplorerState::surfaceSize(double width, double height, bool maximized) const
{
    return explorerSurfaceSize(QSizeF(width, height), maximized);
}

QString AssetExplorerState::bodyKind(double width, double height) const
{
    switch (explorerBodyLayout(QSizeF(width, height)).kind) {
    case ExplorerBodyLayout::Kind::column:
        return QStringLiteral("column");
    case ExplorerBodyLayout::Kind::row:
        return QStringLiteral("row");
    case ExplorerBodyLayout::Kind::scrolling:
        break;
    }
    return QStringLiteral("scrolling");
}

double AssetExplorerState::anchorExtent(double width, double height) const
{
    return explorerBodyLayout(QSizeF(width, height)).anchorExtent;
}

bool AssetExplorerState::compact(double width, double height) const
{
    return explorerBodyLayout(QSizeF(width, height)).compact;
}

int AssetExplorerState::gridColumns(double width, int results) const
{
    return explorerGridColumns(width, results);
}

namespace {

// Collects the items that take focus by Tab, parents before their children. A hidden or disabled
// item ends the search of its whole branch, while one that merely takes no focus itself is still
// searched below.
void focusables(QQuickItem *item, QList<QQuickItem *> &out)
{
    if (!item->isVisible() || !item->isEnabled())
        return;
    if (item->activeFocusOnTab())
        out.append(item);
    for (QQuickItem *child : item->childItems())
        focusables(child, out);
}

} // namespace

bool AssetExplorerState::moveFocus(QQuickItem *root, const QString &direction) const
{
    if (!root || !root->window())
        return false;
    QQuickItem *focused = root->window()->activeFocusItem();
    if (!focused)
        return false;
    // A text field keeps its arrows.
    if (focused->inherits("QQuickTextInput") || focused->inherits("QQuickTextEdit"))
        return false;
    QList<QQuickItem *> candidates;
    focusables(root, candidates);
    // Without this the focused item could be found as its own neighbour.
    candidates.removeAll(focused);
    QList<QRectF> rects;
    // Scene coordinates make items under different parents comparable. The rectangles keep the
    // order of the candidates, so the index found below fits both lists.
    for (QQuickItem *item : std::as_const(candidates))
        rects.append(item->mapRectToScene(item->boundingRect()));
    // Any text other than the first three means down.
    const FocusDirection d = direction == QLatin1String("left") ? FocusDirection::left
                             : direction == QLatin1String("right") ? FocusDirection::right
                             : direction == QLatin1String("up") ? FocusDirection::up
                                                                 : FocusDirection::down;
    const int nearest = nearestInDirection(focused->mapRectToScene(focused->boundingRect()), rects, d);
    if (nearest < 0)
        return false;
    // With the Tab reason Qt Quick Controls show their keyboard focus mark, as they do after a
    // real Tab press.
    candidates.at(nearest)->forceActiveFocus(Qt::TabFocusReason);
    return true;
}
