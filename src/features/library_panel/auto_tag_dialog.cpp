/*
 * Backs the dialog that edits a folder's auto-tags. Loading fills the folder's own and inherited
 * lists, and followResults keeps a third list in step with the tag search; show() turns all three
 * into rows. Adding or removing a tag changes m_local first, then the rows, and then saves the
 * complete list. Edits are refused while the first load runs or a load error stands. A failed save
 * reloads the stored lists, so the rows return to what was last stored.
 */
#include "auto_tag_dialog.h"

#include "core/providers/app_scope.h"
#include "core/tags/tags_scope.h"
#include "core/utils/app_exception.h"
#include "core/utils/qml_facade.h"
#include "localization/app_localizations.h"
#include "localization/localization.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"

#include "api/folder_auto_tags.h"

#include <QLoggingCategory>
#include <QQmlEngine>

Q_LOGGING_CATEGORY(lcAutoTags, "quonta.autotags")

namespace {
bool holds(const QList<Tag> &tags, const QString &id)
{
    // Compares ids alone, so copies of a tag with a different name or count still match.
    return std::any_of(tags.begin(), tags.end(), [&](const Tag &t) { return t.id == id; });
}
} // namespace

AutoTagRows::AutoTagRows(QObject *parent)
    : ListModel<Tag>(
          {
              {"tagId", [](const Tag &t) { return QVariant(t.id); }},
              {"tagName", [](const Tag &t) { return QVariant(t.name); }},
              {"tagColor", [](const Tag &t) { return QVariant(t.color.value_or(QString())); }},
              {"assetCount", [](const Tag &t) { return QVariant::fromValue(t.assetCount); }},
          },
          [](const Tag &t) { return t.id; }, parent)
{
}

AutoTagDialogState::AutoTagDialogState(AppScope &scope, QString folderId, QString folderName, QObject *parent)
    : QObject(parent)
    , m_scope(scope)
    , m_folderId(std::move(folderId))
    , m_folderName(std::move(folderName))
    , m_localRows(new AutoTagRows(this))
    , m_inheritedRows(new AutoTagRows(this))
    , m_resultRows(new AutoTagRows(this))
{
    // Comes after the three row models exist, because it ends in show(), which fills them. The
    // search is still empty, so the dialog starts with all tags.
    followResults();
}

void AutoTagDialogState::show()
{
    m_localRows->show(m_local);
    m_inheritedRows->show(m_inherited);
    QList<Tag> offered;
    // With own tags a and b and results a, b and c, just c is offered.
    for (const Tag &t : std::as_const(m_results))
        if (!holds(m_local, t.id))
            offered << t;
    m_resultRows->show(offered);
}

QCoro::Task<void> AutoTagDialogState::load()
{
    QPointer<AutoTagDialogState> self(this);
    const QString folderId = m_folderId;
    qCInfo(lcAutoTags) << "AutoTagDialog: Loading tags for folder" << folderId;
    try {
        auto readOwn = api::getFolderAutoTags(folderId);
        QList<Tag> own = co_await readOwn;
        qCInfo(lcAutoTags) << "AutoTagDialog: Loaded" << own.size() << "local tags";
        auto readInherited = api::getInheritedAutoTags(folderId);
        QList<Tag> inherited = co_await readInherited;
        qCInfo(lcAutoTags) << "AutoTagDialog: Loaded" << inherited.size() << "inherited tags";
        // Both lists are stored together once both have been read; if the second read fails, the
        // lists held before stay untouched.
        if (self) {
            self->m_local = std::move(own);
            self->m_inherited = std::move(inherited);
            self->setLoadError(QString());
        }
    } catch (const std::exception &error) {
        qCWarning(lcAutoTags) << "Error loading auto-tags:" << error.what();
        // Told, and nothing can be edited: a save now would replace the stored list.
        if (self)
            self->setLoadError(errorText(error));
    }
    if (self) {
        self->show();
        // The rows are filled before loading ends. On the reload after a failed save the flag is
        // already down, so no signal goes out.
        if (std::exchange(self->m_loading, false))
            emit self->loadingChanged();
    }
}

void AutoTagDialogState::followResults()
{
    // The old connections go first: their lambda keeps a plain pointer to the previous provider,
    // which may be released once m_resultsHold changes.
    for (const auto &c : std::as_const(m_resultsConnections))
        disconnect(c);
    m_resultsConnections.clear();
    auto &tags = TagsScope::of(m_scope);
    AsyncProvider<QList<Tag>> *provider = nullptr;
    // Blanks alone count as no search; other text goes to the search as typed.
    if (m_search.trimmed().isEmpty()) {
        m_resultsHold.reset();
        provider = tags.allTagsProvider();
    } else {
        auto held = tags.tagSearchProvider().get(m_search);
        // Keeps the search provider alive for as long as its results are followed, since the
        // lambda below holds a plain pointer.
        m_resultsHold = held;
        provider = held.get();
    }
    auto apply = [this, provider] {
        const auto &s = provider->peek();
        // Loading is tested first, so a provider that reloads with an older value reports
        // "loading" while that value's rows stay listed.
        const QString status = s.isLoading() ? QStringLiteral("loading") : s.hasError() ? QStringLiteral("error") : QStringLiteral("data");
        m_results = s.hasValue() ? s.value() : QList<Tag>();
        show();
        if (std::exchange(m_resultsStatus, status) != status)
            emit resultsStatusChanged();
    };
    // Connected before the read, so a change the read causes is not missed; the direct apply()
    // then covers a state that was already there.
    m_resultsConnections << connect(provider, &AsyncProviderBase::stateChanged, this, apply);
    provider->read();
    apply();
}

void AutoTagDialogState::setLoadError(const QString &error)
{
    if (std::exchange(m_loadError, error) != error)
        emit loadErrorChanged();
}

void AutoTagDialogState::setSearchText(const QString &text)
{
    if (text == m_search)
        return;
    m_search = text;
    followResults();
}

void AutoTagDialogState::addTag(const QString &tagId)
{
    if (m_loading || !m_loadError.isEmpty() || holds(m_local, tagId) || holds(m_inherited, tagId))
        return;
    // The whole tag is copied from the current results, so an id that is not among them adds
    // nothing.
    for (const Tag &t : std::as_const(m_results))
        if (t.id == tagId) {
            m_local << t;
            show();
            save();
            return;
        }
}

void AutoTagDialogState::removeTag(const QString &tagId)
{
    // An inherited tag that is not in the folder's own list cannot be removed here.
    if (m_loading || !m_loadError.isEmpty() || !holds(m_local, tagId))
        return;
    m_local.removeIf([&](const Tag &t) { return t.id == tagId; });
    show();
    save();
}

void AutoTagDialogState::save()
{
    // One save at a time; changes made meanwhile go in one more save of the latest list.
    if (m_saving) {
        m_saveAgain = true;
        return;
    }
    runSaves();
}

QCoro::Task<void> AutoTagDialogState::runSaves()
{
    QPointer<AutoTagDialogState> self(this);
    m_saving = true;
    const QString folderId = m_folderId;
    do {
        // Cleared before the ids are collected, so an edit during the write raises it again. If b
        // and c are added while a is being written, one further write sends a, b and c.
        m_saveAgain = false;
        QStringList ids;
        for (const Tag &t : std::as_const(m_local))
            ids << t.id;
        // C++ does not allow co_await inside a catch handler, so the flag carries the failure out
        // to where the reload can be awaited.
        bool failed = false;
        try {
            auto write = api::setFolderAutoTags({.folderId = folderId, .tagIds = ids});
            co_await write;
        } catch (const std::exception &error) {
            qCWarning(lcAutoTags) << "Error saving auto-tags:" << error.what();
            failed = true;
            if (self)
                self->toast(Localization::textsFor(self->m_view.data()).autoTagSaveFailed() + errorText(error));
        }
        // The dialog may have closed during the write; no member may be touched after that.
        if (!self)
            co_return;
        if (failed) {
            // The stored list is shown again, so what is on screen is what holds.
            self->m_saveAgain = false;
            self->m_saving = false;
            co_await self->load();
            co_return;
        }
    } while (m_saveAgain);
    m_saving = false;
}

void AutoTagDialogState::applyToExisting() { apply(); }

QCoro::Task<void> AutoTagDialogState::apply()
{
    QPointer<AutoTagDialogState> self(this);
    try {
        auto applying = api::applyAutoTagsToExistingAssets(m_folderId);
        const quint64 count = co_await applying;
        if (self)
            self->toast(Localization::textsFor(self->m_view.data()).autoTagApplied(double(count)));
    } catch (const std::exception &error) {
        if (self)
            self->toast(Localization::textsFor(self->m_view.data()).autoTagFailed() + errorText(error));
    }
}

void AutoTagDialogState::toast(const QString &message) const
{
    // Without an attached view, its engine or a snack bar the message is dropped.
    const QQmlEngine *engine = m_view ? qmlEngine(m_view.data()) : nullptr;
    if (auto *bar = engine ? quonta::providedToQml<QuontaSnackBar>(engine) : nullptr)
        bar->showMessage(message);
}

namespace AutoTagDialog {

QCoro::Task<void> show(DialogHost *dialogs, QPointer<AppScope> scope, QString folderId, QString folderName)
{
    if (!dialogs || !scope)
        co_return;
    // Held by the window's dialogs while shown, gone once the dialog closed.
    QPointer<AutoTagDialogState> state = new AutoTagDialogState(*scope, folderId, folderName, dialogs);
    // Not awaited, so the dialog opens at once and shows its loading state. The QPointer is needed
    // because the window's dialogs, as parent, may delete the state before the wait ends.
    state->load();
    auto showing = dialogs->show(QStringLiteral("Quonta.LibraryPanel"), QStringLiteral("AutoTagDialog"),
                                 {{QStringLiteral("dialogState"), QVariant::fromValue<QObject *>(state.data())}});
    co_await showing;
    if (state)
        state->deleteLater();
}

} // namespace AutoTagDialog
