/*
 * Keeps what the details pane shows of one folder and runs the edits made there. The scope and the
 * folder id pick a node out of the folder tree, refresh() copies its values into members, and the
 * getters build their texts from those members when read. Edits don't touch the members: write()
 * sends the change and invalidates the tree, whose next state brings the new values back through
 * refresh(). Locking and unlocking go through the unlock state and the password dialog instead.
 */
#include "folder_details.h"

#include "logic/assignment_logic.h"
#include "logic/date_format.h"
#include "view_feedback.h"

#include "core/folders/folder_unlock_state.h"
#include "core/folders/folder_with_count.h"
#include "core/folders/folders_scope.h"
#include "core/providers/app_scope.h"
#include "core/utils/app_exception.h"
#include "localization/app_localizations.h"
#include "localization/localization.h"
#include "widgets/qml_dialog.h"
#include "widgets/unlock_folder_dialog.h"

#include "api/folders.h"

#include <QDateTime>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFolderDetails, "quonta.folderdetails")

FolderDetailsState::FolderDetailsState(QObject *parent) : QObject(parent)
{
    m_notifier.prime(*this);
}

// refresh(), called at the end of follow(), can return before it publishes while a tree is
// loading, so the change of scope is published here as well.
void FolderDetailsState::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    follow();
    m_notifier.publish(*this);
}

void FolderDetailsState::setDialogs(DialogHost *dialogs)
{
    if (dialogs == m_dialogs)
        return;
    m_dialogs = dialogs;
    m_notifier.publish(*this);
}

// Only the id changes, so the connections stay and the tree already held is searched again.
void FolderDetailsState::setFolderId(const QString &id)
{
    if (id == m_folderId)
        return;
    m_folderId = id;
    refresh();
}

// Drops the old connections before making new ones. It runs again on each librarySwitched, so
// without that every switch would add another refresh per signal. Without a scope only the
// language is followed, and refresh() then finds no folder.
void FolderDetailsState::follow()
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    if (m_scope) {
        auto &folders = FoldersScope::of(*m_scope);
        m_connections << connect(folders.foldersWithCountsProvider(), &AsyncProviderBase::stateChanged, this, &FolderDetailsState::refresh);
        m_connections << connect(folders.folderUnlockStateProvider(), &FolderUnlockState::stateChanged, this, &FolderDetailsState::refresh);
        m_connections << connect(m_scope, &AppScope::librarySwitched, this, &FolderDetailsState::follow);
    }
    // The texts are put together when read, so a new language needs only a publish, not another
    // look at the tree.
    if (Localization *language = ViewFeedback{this}.localization())
        m_connections << connect(language, &Localization::changed, this, [this] { m_notifier.publish(*this); });
    refresh();
}

void FolderDetailsState::refresh()
{
    const FolderWithCount *node = nullptr;
    if (m_scope && !m_folderId.isEmpty()) {
        const auto &tree = FoldersScope::of(*m_scope).foldersWithCountsProvider()->state();
        // Read again after a write (any change set's recount): the folder shown stays, and its
        // actions answer, until the new tree is in.
        if (tree.isLoading() && m_found && m_foundId == m_folderId)
            return;
        if (tree.hasValue())
            node = FolderWithCount::findInTree(tree.value(), m_folderId);
    }
    // m_foundId records which folder the members describe. If the id has moved from A to B while
    // the tree loads, the two differ, so the early return above is skipped and A's values don't
    // pass for B's.
    m_found = node != nullptr;
    m_foundId = m_found ? m_folderId : QString();
    // When nothing is found the members keep the last folder's values, so m_found has to be
    // checked before they are relied on.
    if (node) {
        m_name = node->name;
        m_icon = node->icon.value_or(QString());
        m_color = node->color ? QVariant(*node->color) : QVariant();
        m_status = node->status;
        m_isPinned = node->isPinned;
        m_isLocked = node->isLocked;
        m_description = node->description.value_or(QString());
        m_securityLevel = node->securityLevel.value_or(QString());
        m_viewMode = node->defaultViewMode;
        m_created = node->createdAt;
        m_modified = node->updatedAt;
        m_count = node->assetCount;
        m_coverAssetId = node->latestThumbnail.value_or(QString());
    }
    m_notifier.publish(*this);
}

// True while the folder is locked and has not been unlocked in the unlock state; a folder that
// isn't found never counts as locked.
bool FolderDetailsState::lockedView() const
{
    return m_found && m_isLocked && m_scope && !FoldersScope::of(*m_scope).folderUnlockStateProvider()->isUnlocked(m_folderId);
}

// Zero means no date is known. Any other value goes through UTC ISO text, so 1000 becomes
// 1970-01-01T00:00:01.000Z before the locale's format is applied.
QString FolderDetailsState::formatDate(qint64 millis, const QString &locale, const QString &unknown)
{
    if (millis == 0)
        return unknown;
    const QString iso = QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC).toString(Qt::ISODateWithMs);
    return asset_details::formatDate(iso, locale);
}

QString FolderDetailsState::countText() const
{
    // Nothing is put between the number and the word, so any space has to come from the
    // translation.
    return QString::number(m_count) + ViewFeedback{const_cast<FolderDetailsState *>(this)}.texts().folderDetailsItems();
}

QString FolderDetailsState::createdText() const
{
    const AppLocalizations &t = ViewFeedback{const_cast<FolderDetailsState *>(this)}.texts();
    return formatDate(m_created, t.localeName(), t.folderDetailsUnknown());
}

QString FolderDetailsState::modifiedText() const
{
    const AppLocalizations &t = ViewFeedback{const_cast<FolderDetailsState *>(this)}.texts();
    return formatDate(m_modified, t.localeName(), t.folderDetailsUnknown());
}

QString FolderDetailsState::viewModeText() const
{
    const AppLocalizations &t = ViewFeedback{const_cast<FolderDetailsState *>(this)}.texts();
    const QString key = assignment::viewModeKey(m_viewMode);
    // Any key but these three reads as the default view.
    return key == QStringLiteral("grid")      ? t.folderDetailsViewGrid()
           : key == QStringLiteral("list")    ? t.folderDetailsViewList()
           : key == QStringLiteral("gallery") ? t.folderDetailsViewGallery()
                                              : t.folderDetailsViewDefault();
}

void FolderDetailsState::toast(const QString &message) { ViewFeedback{this}.toast(message); }

// Takes the id from the caller, not m_folderId, so text typed for one folder is still saved to it
// after another is shown. A missing description equals an empty one, so clearing an empty field
// writes nothing.
void FolderDetailsState::commitDescription(const QString &folderId, const QString &text)
{
    if (!m_scope || folderId.isEmpty())
        return;
    const QString trimmed = text.trimmed();
    const auto &tree = FoldersScope::of(*m_scope).foldersWithCountsProvider()->state();
    const FolderWithCount *node = tree.hasValue() ? FolderWithCount::findInTree(tree.value(), folderId) : nullptr;
    if (!node || node->description.value_or(QString()) == trimmed)
        return;
    // The untrimmed text goes along so that a failed save can hand back exactly what was typed.
    write(folderId, trimmed, std::nullopt, std::nullopt, text);
}

void FolderDetailsState::setStatus(const QString &status)
{
    if (m_found)
        write(m_folderId, std::nullopt, status, std::nullopt, {});
}

void FolderDetailsState::togglePin()
{
    if (m_found)
        write(m_folderId, std::nullopt, std::nullopt, !m_isPinned, {});
}

// Saves the one property that is given; the others stay nullopt. The parameters are taken by value
// because the coroutine outlives the caller's strings once it suspends.
QCoro::Task<void> FolderDetailsState::write(QString folderId, std::optional<QString> description, std::optional<QString> status,
                                            std::optional<bool> pinned, QString typed)
{
    // Either object may be destroyed during the await, so both are checked again afterwards. The
    // tree is invalidated through the scope alone, even if this object is gone.
    QPointer<FolderDetailsState> self(this);
    QPointer<AppScope> scope = m_scope;
    ++m_busy;
    try {
        auto update = api::updateFolderProperties(
            {.description = description, .folderId = folderId, .isPinned = pinned, .status = status});
        co_await update;
        if (scope)
            FoldersScope::of(*scope).foldersWithCountsProvider()->invalidate();
    } catch (const std::exception &error) {
        qCWarning(lcFolderDetails) << "Failed to save the folder:" << error.what();
        if (self) {
            self->toast(ViewFeedback{self.data()}.texts().folderDetailsSaveFailed() + errorText(error));
            if (description)
                emit self->descriptionFailed(folderId, typed);
        }
    }
    if (self)
        --self->m_busy;
}

void FolderDetailsState::lock() { doLock(); }

QCoro::Task<void> FolderDetailsState::doLock()
{
    if (!m_scope || !m_found)
        co_return;
    QPointer<FolderDetailsState> self(this);
    // Copied before the await, since another folder may be shown by the time the lock finishes and
    // the toast must name the one that was locked.
    const QString folderId = m_folderId, name = m_name;
    ++m_busy;
    try {
        auto locking = FoldersScope::of(*m_scope).folderUnlockStateProvider()->lock(folderId);
        co_await locking;
        if (self)
            self->toast(fillMessage(ViewFeedback{self.data()}.texts().folderDetailsHasBeenLocked(), {{QStringLiteral("name"), name}}));
    } catch (const std::exception &error) {
        if (self)
            self->toast(ViewFeedback{self.data()}.texts().folderDetailsLockFailed() + errorText(error));
    }
    if (self)
        --self->m_busy;
}

void FolderDetailsState::unlock() { doUnlock(); }

QCoro::Task<void> FolderDetailsState::doUnlock()
{
    if (!m_scope || !m_found)
        co_return;
    auto unlocking = UnlockFolderDialog::askAndUnlock(m_dialogs.data(), m_scope, this, m_folderId, m_name, m_securityLevel);
    co_await unlocking;
}

AppScope *FolderDetailsState::scope() const { return m_scope; }
