/*
 * Ties one detail view to the media tool session and, while the regions tool runs on the shown
 * image, to that image's region editor. Session and editor state is not copied here: the getters
 * ask the session on each call, and publish() hands this object to the notifier when the asset,
 * the tool or the source size changes. Changing the mode and closing the regions tool run as
 * coroutines that first await resolveRegionDraft, and deleting awaits a confirmation. View, editor
 * or scope may be gone when a coroutine resumes, so it holds them by QPointer and tests what it
 * still needs after the wait.
 */
#include "region_tool_host.h"

#include "core/assets/assets_scope.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "features/media_tools/logic/media_tool_session.h"
#include "features/semantic_media/spatial/region_draft_placement.h"
#include "features/semantic_media/spatial/region_editors.h"
#include "features/semantic_media/spatial/region_navigation_guard.h"
#include "localization/localization.h"
#include "core/utils/qml_facade.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"

#include <QQmlEngine>

#include <QQuickItem>

RegionToolHost::RegionToolHost(QObject *parent) : AssetViewState(parent)
{
    // The guard's question is built from m_dialogs when the guard is made, so another dialog host
    // needs a new guard.
    connect(this, &AssetViewState::dialogsChanged, this, &RegionToolHost::rebuildGuard);
    m_notifier.prime(*this);
}

// Defaulted here because the header only forward-declares RegionNavigationGuard, and the
// unique_ptr needs the complete type to destroy it.
RegionToolHost::~RegionToolHost() = default;

void RegionToolHost::follow()
{
    if (m_scope) {
        auto &session = MediaToolSessionController::of(*m_scope);
        m_links << connect(&session, &MediaToolSessionController::assetIdChanged, this, &RegionToolHost::publish)
                << connect(&session, &MediaToolSessionController::toolIdChanged, this, &RegionToolHost::publish);
    }
    // Runs without a scope too, so that a guard made for an earlier scope is dropped.
    rebuildGuard();
    publish();
}

void RegionToolHost::setSourceWidth(int w)
{
    if (m_sourceWidth == w)
        return;
    m_sourceWidth = w;
    emit sourceWidthChanged();
    // sizeKnown follows from both sides, so 800 by 0 is still unknown and a later height of 600
    // makes it known.
    publish();
}

void RegionToolHost::setSourceHeight(int h)
{
    if (m_sourceHeight == h)
        return;
    m_sourceHeight = h;
    emit sourceHeightChanged();
    publish();
}

void RegionToolHost::publish()
{
    m_notifier.publish(*this);
}

void RegionToolHost::rebuildGuard()
{
    // The old guard goes before the new one is made, so this host never holds two at once; without
    // a scope none remains.
    m_guard.reset();
    if (!m_scope)
        return;
    // The callbacks below capture weak pointers, so a call after the scope or this host is gone
    // yields null or no size.
    QPointer<AppScope> scope = m_scope;
    QPointer<RegionToolHost> self(this);
    m_guard = std::make_unique<RegionNavigationGuard>(RegionNavigationGuard::Dependencies{
        .history = NavigationScope::of(*m_scope).filterHistoryProvider(),
        .session = &MediaToolSessionController::of(*m_scope),
        .editor = [scope](const QString &assetId) -> RegionEditorController * {
            return scope ? RegionEditors::of(*scope).regionEditorProvider(assetId) : nullptr;
        },
        .sourceSize = [self](const QString &assetId) -> std::optional<QSizeF> {
            // The host knows the size of the shown image only; for another asset's id it must not
            // pass this size on.
            if (!self || assetId != self->m_assetId || !self->sizeKnown())
                return std::nullopt;
            return self->sourceSize();
        },
        .ask = regionDraftDialog(m_dialogs)});
}

bool RegionToolHost::sessionActive() const
{
    // The test for an empty id matters: two empty ids would compare equal and count as a running
    // session.
    return m_scope && !m_assetId.isEmpty() && MediaToolSessionController::of(*m_scope).assetId() == m_assetId;
}

bool RegionToolHost::active() const
{
    // True only with a scope, since sessionActive() tests it first; controller() relies on this
    // when it dereferences m_scope.
    return sessionActive() && MediaToolSessionController::of(*m_scope).toolId() == QLatin1String(MediaToolIds::regions);
}

QString RegionToolHost::toolTitle() const
{
    if (!sessionActive())
        return {};
    const auto &session = MediaToolSessionController::of(*m_scope).session();
    return session ? session->tool.command.title : QString();
}

QString RegionToolHost::toolIcon() const
{
    if (!sessionActive())
        return {};
    const auto &session = MediaToolSessionController::of(*m_scope).session();
    return session ? session->tool.icon : QString();
}

QList<MediaToolHudChip> RegionToolHost::hudActions() const
{
    QList<MediaToolHudChip> chips;
    if (!sessionActive() || active())
        return chips;
    const auto &session = MediaToolSessionController::of(*m_scope).session();
    if (!session)
        return chips;
    for (const MediaToolHudActionDescriptor &action : session->tool.hudActions) {
        QString icon = action.icon;
        // The chip carries the bare icon name: "material:crop" becomes "crop", and a name without
        // the prefix stays as it is.
        icon.remove(QLatin1String("material:"));
        chips.append({.commandId = action.commandId.value, .label = action.label, .icon = icon, .reason = action.disabledReason});
    }
    return chips;
}

RegionEditorController *RegionToolHost::controller() const
{
    return active() ? RegionEditors::of(*m_scope).regionEditorProvider(m_assetId) : nullptr;
}

void RegionToolHost::requestMode(int mode)
{
    RegionEditorController *editor = controller();
    // A mode change during a save is dropped, not queued.
    if (!editor || editor->saving())
        return;
    // The lambda captures nothing and gets all it needs as parameters. Parameters are copied into
    // the coroutine frame, while captures would die with the temporary lambda at the end of this
    // statement, before the coroutine resumes.
    [](QPointer<RegionToolHost> self, QPointer<RegionEditorController> editor, std::optional<QSizeF> size,
       RegionDraftQuestion ask, int mode) -> QCoro::Task<void> {
        auto resolving = resolveRegionDraft(editor, size, std::move(ask));
        // A false result leaves the mode as it was, and no focus request goes out.
        if (!co_await resolving || !self || !editor)
            co_return;
        editor->chooseMode(mode);
        emit self->canvasFocusRequested();
    }(this, editor, sizeKnown() ? std::optional(sourceSize()) : std::nullopt, regionDraftDialog(m_dialogs), mode);
}

void RegionToolHost::closeTool()
{
    if (!sessionActive())
        return;
    // A session with another tool has no region draft to ask about, so it closes at once.
    if (!active()) {
        MediaToolSessionController::of(*m_scope).close();
        return;
    }
    [](QPointer<RegionToolHost> self, QPointer<RegionEditorController> editor, std::optional<QSizeF> size,
       RegionDraftQuestion ask) -> QCoro::Task<void> {
        auto resolving = resolveRegionDraft(editor, size, std::move(ask));
        // The scope is tested again because it is dereferenced below; the editor is not needed any
        // more, so its loss does not stop the close.
        if (!co_await resolving || !self || !self->m_scope)
            co_return;
        MediaToolSessionController::of(*self->m_scope).close();
    }(this, controller(), sizeKnown() ? std::optional(sourceSize()) : std::nullopt, regionDraftDialog(m_dialogs));
}

void RegionToolHost::focusCanvas()
{
    if (active())
        emit canvasFocusRequested();
}

void RegionToolHost::deleteSelected()
{
    RegionEditorController *editor = controller();
    // The selection must be set here, as it is dereferenced below; an open draft or a running save
    // blocks the delete.
    if (!editor || editor->saving() || editor->hasDraft() || !editor->state().selection)
        return;
    [](QPointer<RegionToolHost> self, QPointer<DialogHost> dialogs, QPointer<RegionEditorController> editor) -> QCoro::Task<void> {
        // Selection and region are passed by value, so a selection changed while the dialog is
        // open does not change which region is deleted.
        auto deleting = confirmAndDeleteRegion(dialogs, self.data(), editor, *editor->state().selection, editor->state().region);
        // Kept and Deleted end silently; only a failure is signalled.
        if (co_await deleting == RegionDeleteOutcome::Failed && self)
            emit self->deleteFailed();
    }(this, m_dialogs, editor);
}

QCoro::Task<RegionDeleteOutcome> confirmAndDeleteRegion(QPointer<DialogHost> dialogs, QPointer<QObject> view, QPointer<RegionEditorController> editor,
                                         SpatialSelection selection, std::optional<Asset> region)
{
    if (!dialogs || !view)
        co_return RegionDeleteOutcome::Kept;
    const AppLocalizations &texts = Localization::textsFor(view.data());
    auto asking = dialogs->show(QStringLiteral("Quonta.Widgets"), QStringLiteral("GlassConfirmationDialog"),
                                {{QStringLiteral("title"), texts.regionDeleteTitle()},
                                 {QStringLiteral("message"), QString()},
                                 {QStringLiteral("confirmLabel"), texts.regionDeleteConfirm()},
                                 {QStringLiteral("cancelLabel"), texts.regionDeleteCancel()}});
    const QVariant answer = co_await asking;
    // Anything but a true answer keeps the region. The draft is tested again because one may have
    // been started while the dialog was open.
    if (answer != QVariant(true) || !editor || editor->hasDraft())
        co_return RegionDeleteOutcome::Kept;
    auto deleting = editor->deleteSelection(std::move(selection), std::move(region));
    const bool deleted = co_await deleting;
    // The toast is found through the view's QML engine. If the view is gone, the toast is skipped,
    // but the caller still gets Failed.
    if (!deleted && view) {
        const QQmlEngine *engine = qmlEngine(view.data());
        if (auto *bar = engine ? quonta::providedToQml<QuontaSnackBar>(engine) : nullptr)
            bar->enqueue(Localization::textsFor(view.data()).regionDeleteFailed());
    }
    co_return deleted ? RegionDeleteOutcome::Deleted : RegionDeleteOutcome::Failed;
}

QRectF RegionToolHost::draftBarRect(const QMatrix4x4 &viewTransform, QSizeF viewportSize, QSizeF viewSize) const
{
    RegionEditorController *editor = controller();
    // An empty viewport, such as a box not laid out yet, gives an empty rectangle, as does an
    // unknown source size.
    if (!editor || !editor->state().geometry || !sizeKnown() || viewportSize.isEmpty())
        return {};
    return regionDraftBarRect(*editor->state().geometry, sourceSize(), viewportSize, viewTransform, viewSize);
}

QRectF RegionToolHost::draftBarRectIn(QQuickItem *layoutBox, QQuickItem *view) const
{
    if (!layoutBox || !view)
        return {};
    bool ok = false;
    // The transform covers everything between the two items, and is used only if Qt reports
    // through ok that it could be worked out.
    const QTransform toView = layoutBox->itemTransform(view, &ok);
    if (!ok)
        return {};
    return draftBarRect(QMatrix4x4(toView), layoutBox->size(), view->size());
}
