/*
 * Puts dragged assets into folders and offers to undo it. A drop is turned into a move or an add,
 * both of which go through `run`, which keeps the busy flag and the last error for the view. `run`
 * passes failures on, and `dropOnFolder` ends them in a log line and a toast. The scope and this
 * object are held by guarded pointers, as either may vanish during an await or before the undo is
 * pressed.
 */
#include "drag_drop_notifier.h"

#include "core/providers/app_scope.h"
#include "core/services/asset_actions.h"
#include "core/utils/user_errors.h"
#include "core/utils/app_exception.h"
#include "core/utils/qml_facade.h"
#include "localization/app_localizations.h"
#include "localization/localization.h"
#include "widgets/quonta_snack_bar.h"

#include <QLoggingCategory>
#include <QQmlEngine>

Q_LOGGING_CATEGORY(lcDragDrop, "quonta.dragdrop")

DragDropNotifier::DragDropNotifier(QObject *parent) : QObject(parent) {}

void DragDropNotifier::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    emit scopeChanged();
}

// True for ids that stand for no real folder. Spaces around them are ignored but case counts, so "
// root " matches and "Root" does not.
bool DragDropNotifier::namesNoFolder(const QString &folderId)
{
    static const QStringList none = {QString(), QStringLiteral("all"), QStringLiteral("root"), QStringLiteral("null"),
                                     QStringLiteral("undefined")};
    return none.contains(folderId.trimmed());
}

// A toast host set on this object comes before the engine's. Null when there is neither, so
// callers test the result.
QuontaSnackBar *DragDropNotifier::toasts() const
{
    if (m_toasts)
        return m_toasts;
    return qmlEngine(this) ? quonta::providedToQml<QuontaSnackBar>(qmlEngine(this)) : nullptr;
}

// Without a scope it returns quietly, leaving the busy flag and error as they were. Otherwise the
// old error is cleared before the operation starts.
QCoro::Task<void> DragDropNotifier::run(std::function<QCoro::Task<void>(AppScope &)> operation)
{
    QPointer<DragDropNotifier> self(this);
    QPointer<AppScope> scope = m_scope;
    if (!scope)
        co_return;
    m_busy = true;
    m_error.clear();
    m_notifier.publish(*this);
    try {
        auto running = operation(*scope);
        co_await running;
    } catch (const std::exception &e) {
        if (self) {
            self->m_busy = false;
            self->m_error = errorText(e);
            self->m_notifier.publish(*self);
        }
        // Rethrown even if this object is gone, so that the awaiting caller learns of the failure.
        throw;
    }
    if (self) {
        self->m_busy = false;
        self->m_notifier.publish(*self);
    }
}

QCoro::Task<void> DragDropNotifier::addAssetsToFolder(QStringList ids, QString folderId)
{
    if (ids.isEmpty() || namesNoFolder(folderId))
        co_return;
    auto running = run([ids, folderId](AppScope &scope) { return AssetActions::addAssetsToFolder(scope, ids, folderId); });
    co_await running;
}

QCoro::Task<void> DragDropNotifier::moveAssetsToFolder(QStringList ids, QString fromFolderId, QString toFolderId)
{
    if (ids.isEmpty() || fromFolderId == toFolderId || namesNoFolder(toFolderId))
        co_return;
    // There is no folder to take the assets out of, so the move becomes a plain add.
    if (namesNoFolder(fromFolderId)) {
        auto adding = addAssetsToFolder(ids, toFolderId);
        co_await adding;
        co_return;
    }
    auto running = run([ids, fromFolderId, toFolderId](AppScope &scope) {
        return AssetActions::moveAssetsToFolder(scope, ids, fromFolderId, toFolderId);
    });
    co_await running;
}

QCoro::Task<void> DragDropNotifier::dropOnFolder(QString folderId, DraggableAssetData data)
{
    QPointer<DragDropNotifier> self(this);
    QPointer<AppScope> scope = m_scope;
    if (!scope || data.assetIds.isEmpty() || namesNoFolder(folderId))
        co_return;
    // Dragging from "all" to folder "a" adds; dragging from "b" to "a" moves. The undo below
    // depends on this same choice.
    const bool move = data.sourceFolderId && !namesNoFolder(*data.sourceFolderId) && *data.sourceFolderId != folderId;
    const QStringList ids = data.assetIds;
    const QString source = data.sourceFolderId.value_or(QString());
    try {
        if (move) {
            auto moving = moveAssetsToFolder(ids, source, folderId);
            co_await moving;
        } else {
            auto adding = addAssetsToFolder(ids, folderId);
            co_await adding;
        }
    } catch (const std::exception &e) {
        // The log gets the error's own text, while the toast gets the message made from the
        // localized texts.
        qCWarning(lcDragDrop).noquote() << "A drop on a folder failed:" << errorText(e);
        if (self && self->toasts())
            {
            const AppLocalizations &texts = Localization::textsFor(self.data());
            self->toasts()->showMessage(fillMessage(texts.dropFailed(), {{QStringLiteral("error"), userErrorMessage(texts, e)}}));
        }
        co_return;
    }
    // The undo lives in the toast, so without a toast host the drop stands and none is offered.
    if (!self || !self->toasts())
        co_return;
    const AppLocalizations &texts = Localization::textsFor(self.data());
    SnackBarOptions options;
    options.undoLabel = texts.dropUndo();
    options.onUndo = [self, scope, ids, source, folderId, move] {
        if (!self || !scope)
            return;
        // The lambda captures nothing and takes its values as parameters, because a coroutine
        // copies its parameters into its own frame. Captures would stay in the closure object and
        // be lost once that is destroyed at the first suspension.
        [](QPointer<DragDropNotifier> notifier, QPointer<AppScope> scope, QStringList ids, QString source, QString folderId,
           bool move) -> QCoro::Task<void> {
            try {
                if (move && notifier) {
                    // Source and target are swapped. This goes through `run`, so busy and error
                    // follow the undo too.
                    auto moving = notifier->moveAssetsToFolder(ids, folderId, source);
                    co_await moving;
                } else {
                    // Added assets are taken out one at a time. A failure ends the loop, and those
                    // already removed stay removed.
                    for (const QString &id : ids) {
                        // Tested before each removal because the scope may go away during the
                        // previous await.
                        if (!scope)
                            co_return;
                        auto removing = AssetActions::removeAssetFromFolder(*scope, id, folderId);
                        co_await removing;
                    }
                }
            } catch (const std::exception &e) {
                qCWarning(lcDragDrop).noquote() << "Undo of a folder drop failed:" << errorText(e);
                if (notifier && notifier->toasts())
                    notifier->toasts()->showMessage(
                        fillMessage(Localization::textsFor(notifier.data()).dropFailed(),
                                    {{QStringLiteral("error"), userErrorMessage(Localization::textsFor(notifier.data()), e)}}));
            }
        }(self, scope, ids, source, folderId, move);
    };
    const QString message = move ? texts.assetsMovedToFolder(data.count) : texts.assetsAddedToFolder(data.count);
    self->toasts()->showMessage(message, std::move(options));
}

void DragDropNotifier::dropAssetsOnFolder(const QString &folderId, const QStringList &ids, const QString &sourceFolderId)
{
    // An empty source becomes nullopt, which makes the drop an add rather than a move.
    dropOnFolder(folderId, DraggableAssetData::of(ids, sourceFolderId.isEmpty() ? std::nullopt : std::optional<QString>(sourceFolderId)));
}

AppScope *DragDropNotifier::scope() const { return m_scope; }
