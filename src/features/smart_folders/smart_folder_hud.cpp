/*
 * Keeps the state of the smart folder editor and turns edits into new states. A change copies
 * m_state, alters the copy and hands it to publish, which swaps it in, rebuilds the rows and
 * notifies the properties. Changes to the rules then call updateMatchingCount, which starts a
 * debounce timer; its timeout runs runCount, whose result is dropped if the generation has moved
 * on or the editor has closed. Saving builds a SmartFolder from the state, passes it to the
 * store's list and closes. The coroutines hold a QPointer to the editor, since it may be destroyed
 * while they wait.
 */
#include "smart_folder_hud.h"

#include "smart_folders_store.h"

#include "api/folders.h"
#include "api/tags/read.h"
#include "core/grid/grid_scope.h"
#include "core/navigation/center_filters_notifier.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/settings/search_scopes.h"
#include "core/settings/settings_scope.h"
#include "core/smart_folders/smart_folder_queries.h"
#include "core/smart_folders/smart_folder_state.h"
#include "core/smart_folders/smart_folders_scope.h"
#include "features/asset_grid/data/asset_grid_notifier.h"
#include "features/center_filter/logic/filter_rules.h"
#include "localization/localization.h"
#include "logic/rule_fields.h"
#include "logic/rule_values.h"

#include <QColor>
#include <QDateTime>
#include <QLoggingCategory>
#include <QUuid>

// Declared here and defined in smart_folders_store.cpp, so both files log under one category.
Q_DECLARE_LOGGING_CATEGORY(lcSmartFolders)

namespace {

// Flattens the tree depth first into one id-to-name map. An id met twice keeps the name visited
// last, because insert replaces.
void collectFolderNames(const QList<Folder> &folders, QHash<QString, QString> &names)
{
    for (const Folder &f : folders) {
        names.insert(f.id, f.name);
        collectFolderNames(f.children, names);
    }
}

QString errorOf(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

// The first list maps role names to getters, the last function gives a row its key. As the key is
// the position, removing rule 0 of three leaves rows keyed 0 and 1, not 1 and 2.
SmartFolderRuleRows::SmartFolderRuleRows(QObject *parent)
    : ListModel<SmartFolderRuleRowData>(
          {
              {"ruleIndex", [](const SmartFolderRuleRowData &r) { return QVariant(r.index); }},
              {"conjunction", [](const SmartFolderRuleRowData &r) {
                   return QVariant(r.rule.conjunction == Conjunction::or_ ? QStringLiteral("or") : QStringLiteral("and"));
               }},
              {"field", [](const SmartFolderRuleRowData &r) { return QVariant(SmartFolderRules::fieldKey(r.rule.field)); }},
              {"ruleOperator", [](const SmartFolderRuleRowData &r) { return QVariant(SmartFolderRules::operatorKey(r.rule.operator_)); }},
              {"shownOperator", [](const SmartFolderRuleRowData &r) {
                   return QVariant(SmartFolderRules::operatorKey(SmartFolderRules::shownOperator(r.rule)));
               }},
              {"operators", [](const SmartFolderRuleRowData &r) {
                   QStringList keys;
                   for (Operator op : SmartFolderRules::allowedOperators(r.rule.field))
                       keys.append(SmartFolderRules::operatorKey(op));
                   return QVariant(keys);
               }},
              {"operatorLabels", [](const SmartFolderRuleRowData &r) {
                   // Walks the same allowedOperators list as the "operators" role, so entry i here
                   // is the label of entry i there. Keep the two loops in step.
                   QStringList keys;
                   for (Operator op : SmartFolderRules::allowedOperators(r.rule.field))
                       keys.append(SmartFolderRules::operatorLabelKey(op, r.rule.field));
                   return QVariant(keys);
               }},
              {"showsValue", [](const SmartFolderRuleRowData &r) { return QVariant(SmartFolderRules::showsValue(r.rule.operator_)); }},
              {"value", [](const SmartFolderRuleRowData &r) { return QVariant(r.rule.value); }},
          },
          [](const SmartFolderRuleRowData &r) { return QString::number(r.index); }, parent)
{
}

SmartFolderHud::SmartFolderHud(AppScope &scope, SmartFoldersStore &store, QObject *parent)
    : QObject(parent), m_scope(&scope), m_store(store), m_rows(new SmartFolderRuleRows(this))
{
    m_countDebounce.setSingleShot(true);
    m_countDebounce.setInterval(250);
    // The generation is read when the timer fires, not when it was started, so the run belongs to
    // the latest edit.
    connect(&m_countDebounce, &QTimer::timeout, this, [this] { runCount(m_countGeneration); });
}

SmartFolderHud::~SmartFolderHud() = default;

const AppLocalizations &SmartFolderHud::texts() const
{
    // A function given through setTexts wins; without one the texts are looked up for this object.
    return m_texts ? m_texts() : Localization::textsFor(this);
}

QString SmartFolderHud::colorText() const
{
    // Cuts the stored 64-bit number to its low 32 bits before reading it as ARGB, so 0xFF336699
    // gives "#ff336699" and -1 gives "#ffffffff".
    return m_state.color ? QColor::fromRgba(QRgb(quint32(*m_state.color))).name(QColor::HexArgb) : QString();
}

bool SmartFolderHud::canSave() const
{
    // A title of spaces alone counts as empty, in line with save, which stores the trimmed title.
    // m_saving keeps a second save from starting while one runs.
    return !m_saving && !m_state.title.trimmed().isEmpty() && !m_state.rules.isEmpty();
}

// The one place that assigns m_state. The state goes in first because the rows are built from it
// and the notifier is handed this object, whose getters read it.
void SmartFolderHud::publish(SmartFolderHudState next)
{
    m_state = std::move(next);
    QList<SmartFolderRuleRowData> rows;
    for (int i = 0; i < m_state.rules.size(); ++i)
        rows.append({i, m_state.rules.at(i)});
    m_rows->setItems(rows);
    m_notifier.publish(*this);
}

std::optional<SmartFolder> SmartFolderHud::folderById(const QString &id) const
{
    for (const SmartFolder &f : m_store.smartFoldersProvider()->currentList())
        if (f.id == id)
            return f;
    return std::nullopt;
}

// For a folder being edited the parent comes from its stored parentId and the parent argument is
// ignored; its own id is passed along too. Without one, a missing parent means the top level.
QList<SmartFolderQuery> SmartFolderHud::buildSmartFolderQueries(const QList<SmartFolder> &all,
                                                                const std::optional<SmartFolder> &parent,
                                                                const QList<SmartFolderRule> &rules,
                                                                const std::optional<SmartFolder> &editing)
{
    const SmartFolderQuery own{rules};
    if (editing)
        return SmartFolderQueries::underParent(editing->parentId, {editing->id}, all, own);
    return SmartFolderQueries::underParent(parent ? std::optional<QString>(parent->id) : std::nullopt, {}, all, own);
}

// ---- opening

QCoro::Task<QList<SmartFolderRule>> SmartFolderHud::seedRules()
{
    // Reads chips, filter, search and search scopes before the first co_await. The seed thus
    // reflects the moment of opening, and the scope and navigation references are not used after a
    // wait, when they might be gone.
    QPointer<SmartFolderHud> self(this);
    AppScope &scope = *m_scope;
    auto &nav = NavigationScope::of(scope);
    const QList<ActiveCenterFilter> chips = nav.centerFiltersProvider()->state();
    const AssetFilter filter = nav.filterProvider()->state();
    const QString search = nav.searchQueryProvider()->state().trimmed();
    QHash<QString, bool> scopeMap;
    for (const auto &[id, on] : SettingsScope::of(scope).searchScopesProvider()->state())
        scopeMap.insert(id, on);

    auto tagsCall = api::getAllTags();
    const QList<Tag> tags = co_await tagsCall;
    auto treeCall = api::getFolderTree();
    const QList<Folder> tree = co_await treeCall;
    QHash<QString, QString> tagNames, folderNames;
    for (const Tag &t : tags)
        tagNames.insert(t.id, t.name);
    collectFolderNames(tree, folderNames);

    QList<SmartFolderRule> rules;
    // The order of the rules is fixed: the search text, then the chips, then the filter. A search
    // of spaces alone was trimmed to nothing and adds no rule.
    if (!search.isEmpty())
        rules.append({Conjunction::and_, FieldType::searchText, Operator::contains,
                      SmartFolderSearchRuleValue{search, activeSmartFolderSearchScopes(scopeMap)}.encode()});
    const FilterRules::ChipRules fromChips = FilterRules::convertCenterFiltersToRules(chips, tagNames, folderNames);
    rules += fromChips.rules;
    rules += FilterRules::convertFilterToRules(filter, folderNames, tagNames);
    // Chips that could not become rules are named in a message, but the seeding goes on with the
    // rest. The conversion works on local data, so only this message needs the editor to be alive.
    if (self && !fromChips.leftOut.isEmpty())
        emit self->failed(fillMessage(self->texts().smartFolderNotKept(), {{QStringLiteral("labels"), fromChips.leftOut.join(QStringLiteral(", "))}}));
    co_return rules;
}

QCoro::Task<void> SmartFolderHud::openForNew(std::optional<SmartFolder> parent)
{
    // Nothing is published until the seed has arrived, so an exception from it passes to the
    // caller with m_state untouched.
    QPointer<SmartFolderHud> self(this);
    auto seeding = seedRules();
    QList<SmartFolderRule> rules = co_await seeding;
    if (!self)
        co_return;
    // canSave refuses an empty rule list, so an editor with nothing to seed from starts with one
    // default rule.
    if (rules.isEmpty())
        rules.append(SmartFolderRules::defaultRule(Conjunction::and_));
    SmartFolderHudState next;
    next.isOpen = true;
    next.parentFolder = parent;
    // A subfolder starts with a title made from its parent's name. Otherwise the title is empty
    // and canSave stays false until one is typed.
    next.title = parent ? fillMessage(texts().smartFolderSubfolderTitle(), {{QStringLiteral("name"), parent->name}}) : QString();
    next.rules = rules;
    publish(std::move(next));
    // Must follow publish, since the count reads the rules and the parent from m_state.
    updateMatchingCount();
}

void SmartFolderHud::openForEdit(const SmartFolder &folder)
{
    SmartFolderHudState next;
    next.isOpen = true;
    next.isEditing = true;
    next.editingFolder = folder;
    next.title = folder.name;
    next.color = folder.color;
    next.icon = folder.icon;
    next.rules = folder.query.rules;
    // The second rule decides, as the first has none before it to be joined to: and, or, or gives
    // "or". With fewer than two rules it is "and". Mixed rules keep their own conjunctions until
    // setGlobalConjunction rewrites them.
    next.globalConjunction = folder.query.rules.size() >= 2 ? folder.query.rules.at(1).conjunction : Conjunction::and_;
    publish(std::move(next));
    updateMatchingCount();
}

// ---- rules and the rest

void SmartFolderHud::addRule()
{
    SmartFolderHudState next = m_state;
    // The new rule takes the shared conjunction, so it joins the list the way the and/or choice
    // shows.
    next.rules.append(SmartFolderRules::defaultRule(m_state.globalConjunction));
    publish(std::move(next));
    updateMatchingCount();
}

void SmartFolderHud::removeRule(int index)
{
    // An index outside the list changes nothing. Removing the last rule is allowed; canSave is
    // then false until one is added.
    if (index < 0 || index >= m_state.rules.size())
        return;
    SmartFolderHudState next = m_state;
    next.rules.removeAt(index);
    publish(std::move(next));
    updateMatchingCount();
}

// Row edits made through SmartFolderRuleEdits end here by way of replaceRule, which gives them the
// same publish and recount as a direct call.
void SmartFolderHud::updateRule(int index, const SmartFolderRule &rule)
{
    if (index < 0 || index >= m_state.rules.size())
        return;
    SmartFolderHudState next = m_state;
    next.rules[index] = rule;
    publish(std::move(next));
    updateMatchingCount();
}

void SmartFolderHud::setGlobalConjunction(Conjunction conjunction)
{
    SmartFolderHudState next = m_state;
    next.globalConjunction = conjunction;
    // Rewrites the first rule as well, so the list is uniform and openForEdit reads the same
    // choice back from the second rule.
    for (SmartFolderRule &r : next.rules)
        r.conjunction = conjunction;
    publish(std::move(next));
    updateMatchingCount();
}

void SmartFolderHud::updateTitle(const QString &title)
{
    // An unchanged title is not published again. Title, colour and icon do not affect which assets
    // match, so their setters start no count.
    if (title == m_state.title)
        return;
    SmartFolderHudState next = m_state;
    next.title = title;
    publish(std::move(next));
}

void SmartFolderHud::updateColor(qint64 argb)
{
    SmartFolderHudState next = m_state;
    next.color = argb;
    publish(std::move(next));
}

void SmartFolderHud::updateIcon(const QString &iconId)
{
    SmartFolderHudState next = m_state;
    next.icon = iconId;
    publish(std::move(next));
}

// ---- the live count

void SmartFolderHud::updateMatchingCount()
{
    // A new generation drops whatever a count still running brings back.
    ++m_countGeneration;
    m_countDebounce.stop();
    // The flag is published once per burst of edits, not again while it is already set.
    if (!m_state.isLoadingCount) {
        SmartFolderHudState next = m_state;
        next.isLoadingCount = true;
        publish(std::move(next));
    }
    // Starts the 250 ms wait afresh: edits at 0, 100 and 200 ms lead to a single count at 450 ms.
    m_countDebounce.start();
}

// The timer discards the returned task; a QCoro task starts at once and runs on without being
// awaited, so failures have to be handled in here.
QCoro::Task<void> SmartFolderHud::runCount(quint64 generation)
{
    QPointer<SmartFolderHud> self(this);
    // Built once and used for both the count and the grid's preview, so the two ask the same
    // question even if the rules change during the wait.
    const QList<SmartFolderQuery> queries = buildSmartFolderQueries(
        m_store.smartFoldersProvider()->currentList(), m_state.parentFolder, m_state.rules, m_state.editingFolder);
    try {
        auto call = m_store.calls().execute(queries);
        const QList<Asset> assets = co_await call;
        // A dropped result leaves isLoadingCount alone: a newer generation has its own count to
        // clear it, and closing has already reset the state.
        if (!self || generation != self->m_countGeneration || !self->m_state.isOpen)
            co_return;
        // Copies the state as it is now, not as it was at the start. A title, icon or colour
        // changed during the wait does not raise the generation and would be lost otherwise.
        SmartFolderHudState next = self->m_state;
        next.matchingCount = int(assets.size());
        next.isLoadingCount = false;
        self->publish(std::move(next));
        if (self->m_scope)
            if (auto *grid = qobject_cast<AssetGridDataNotifier *>(GridScope::of(*self->m_scope).assetGridProvider()))
                grid->loadSmartFolderAssets(queries, {});
    } catch (const std::exception &e) {
        qCWarning(lcSmartFolders).noquote() << "Smart folder count failed: " + errorOf(e);
        if (!self || generation != self->m_countGeneration || !self->m_state.isOpen)
            co_return;
        // The last matchingCount stays as it was; only the loading flag is cleared.
        SmartFolderHudState next = self->m_state;
        next.isLoadingCount = false;
        self->publish(std::move(next));
    }
}

// ---- saving and closing

QCoro::Task<bool> SmartFolderHud::save()
{
    if (!canSave())
        co_return false;
    QPointer<SmartFolderHud> self(this);
    // Set before the first wait, so a second call is refused by canSave. The flag lives outside
    // m_state, hence the notifier is called directly to update canSave.
    m_saving = true;
    m_notifier.publish(*this);
    // Tells close not to refresh the grid. It also covers a close that comes while the store call
    // is still running.
    m_closingAfterSave = true;
    // This refers to the live state, which can change during the wait, so all that is needed goes
    // into folder and editing before the co_await.
    const SmartFolderHudState &s = m_state;
    SmartFolder folder;
    // An edited folder keeps its id, parent and creation time; a new one gets a fresh UUID, the
    // chosen parent if there is one, and the current time in milliseconds.
    folder.id = s.editingFolder ? s.editingFolder->id : QUuid::createUuid().toString(QUuid::WithoutBraces);
    folder.name = s.title.trimmed();
    folder.query = SmartFolderQuery{s.rules};
    folder.icon = s.icon;
    folder.color = s.color;
    folder.parentId = s.editingFolder ? s.editingFolder->parentId : s.parentFolder ? std::optional<QString>(s.parentFolder->id) : std::nullopt;
    folder.createdAt = s.editingFolder ? s.editingFolder->createdAt : QDateTime::currentMSecsSinceEpoch();
    const bool editing = s.isEditing;
    try {
        SmartFolders *list = m_store.smartFoldersProvider();
        auto store = editing ? list->updateFolder(folder) : list->create(folder);
        co_await store;
    } catch (...) {
        // Puts both flags back so the user can try again, then rethrows for saveFolder to report.
        // m_state was not touched, so the edits remain.
        if (self) {
            self->m_closingAfterSave = false;
            self->m_saving = false;
            self->m_notifier.publish(*self);
        }
        throw;
    }
    // The editor is gone but the folder has been stored, so the answer is still true.
    if (!self)
        co_return true;
    m_saving = false;
    // The saved folder becomes the active one before the editor closes, as close leaves the grid
    // alone after a save.
    if (m_scope)
        SmartFoldersScope::of(*m_scope).activeSmartFolderProvider()->setState(folder);
    close();
    co_return true;
}

void SmartFolderHud::close()
{
    // Stopping the timer cancels a waiting count, and the new generation makes a running one drop
    // its result, so neither can put its preview in the grid after closing.
    m_countDebounce.stop();
    ++m_countGeneration;
    const bool afterSave = std::exchange(m_closingAfterSave, false);
    // Read before publish wipes the state. Closing an editor that is already closed therefore does
    // not refresh the grid.
    const bool wasOpen = m_state.isOpen;
    publish(SmartFolderHudState{});
    // Without a save the grid goes back to what the navigation, the active folder and the chips ask.
    if (!afterSave && wasOpen && m_scope)
        if (AssetGridNotifier *grid = GridScope::of(*m_scope).assetGridProvider())
            grid->refreshAssets();
}

void SmartFolderHud::reset()
{
    // Unlike close this also clears m_saving, which publish does not reset and which would keep
    // canSave false.
    m_countDebounce.stop();
    ++m_countGeneration;
    m_closingAfterSave = false;
    m_saving = false;
    publish(SmartFolderHudState{});
}

// ---- for QML

void SmartFolderHud::openNew(const QString &parentId)
{
    QPointer<SmartFolderHud> self(this);
    // An unknown id gives no parent, and the new folder then opens at the top level.
    const std::optional<SmartFolder> parent = parentId.isEmpty() ? std::nullopt : folderById(parentId);
    // The coroutine takes its values as parameters, which are copied into its frame. Captures
    // would live in the temporary lambda, which is gone after this statement while the coroutine
    // may still be waiting.
    [](QPointer<SmartFolderHud> self, std::optional<SmartFolder> parent) -> QCoro::Task<void> {
        try {
            auto opening = self->openForNew(parent);
            co_await opening;
        } catch (const std::exception &e) {
            if (self)
                emit self->failed(fillMessage(self->texts().smartFolderOpenFailed(), {{QStringLiteral("error"), errorOf(e)}}));
        }
    }(self, parent);
}

void SmartFolderHud::openNewFromFilters()
{
    // openNew already seeds from the current filters, so this merely fixes the parent to none.
    openNew(QString());
}

void SmartFolderHud::setRuleField(int index, const QString &fieldKey) { SmartFolderRuleEdits::setField(*this, index, fieldKey); }

void SmartFolderHud::setRuleOperator(int index, const QString &operatorKey) { SmartFolderRuleEdits::setOperator(*this, index, operatorKey); }

void SmartFolderHud::setRuleValue(int index, const QString &value) { SmartFolderRuleEdits::setValue(*this, index, value); }

void SmartFolderHud::setRuleOperatorAndValue(int index, const QString &operatorKey, const QString &value)
{
    SmartFolderRuleEdits::setOperatorAndValue(*this, index, operatorKey, value);
}

void SmartFolderRuleEdits::setField(SmartFolderRuleList &list, int index, const QString &fieldKey)
{
    const QList<SmartFolderRule> rules = list.editedRules();
    const auto field = SmartFolderRules::fieldFromKey(fieldKey);
    if (!field || index < 0 || index >= rules.size())
        return;
    // The rules fetched are a copy; the change takes effect through replaceRule alone, which lets
    // the owner of the list react to it.
    list.replaceRule(index, SmartFolderRules::withField(rules.at(index), *field));
}

void SmartFolderRuleEdits::setOperator(SmartFolderRuleList &list, int index, const QString &operatorKey)
{
    const QList<SmartFolderRule> rules = list.editedRules();
    const auto op = SmartFolderRules::operatorFromKey(operatorKey);
    if (!op || index < 0 || index >= rules.size())
        return;
    list.replaceRule(index, rules.at(index).withOperator(*op));
}

void SmartFolderRuleEdits::setValue(SmartFolderRuleList &list, int index, const QString &value)
{
    const QList<SmartFolderRule> rules = list.editedRules();
    // An equal value is dropped here, which spares the list a needless update and the editor a
    // recount.
    if (index < 0 || index >= rules.size() || rules.at(index).value == value)
        return;
    list.replaceRule(index, rules.at(index).withValue(value));
}

void SmartFolderRuleEdits::setOperatorAndValue(SmartFolderRuleList &list, int index, const QString &operatorKey, const QString &value)
{
    const QList<SmartFolderRule> rules = list.editedRules();
    const auto op = SmartFolderRules::operatorFromKey(operatorKey);
    if (!op || index < 0 || index >= rules.size())
        return;
    // Both changes go in with one replaceRule, so the list never holds the new operator with the
    // old value and the editor counts once.
    list.replaceRule(index, rules.at(index).withOperator(*op).withValue(value));
}

void SmartFolderHud::setIconAndColor(const QString &iconId, const QString &color)
{
    // An empty icon id keeps the current icon, and an empty or unreadable colour keeps the current
    // colour.
    if (!iconId.isEmpty())
        updateIcon(iconId);
    if (const QColor c(color); !color.isEmpty() && c.isValid())
        updateColor(qint64(c.rgba()));
}

void SmartFolderHud::saveFolder()
{
    QPointer<SmartFolderHud> self(this);
    [](QPointer<SmartFolderHud> self) -> QCoro::Task<void> {
        try {
            // A refusal, where save returns false, is passed over silently; exceptions are turned
            // into the failed signal, as QML cannot catch them.
            auto saving = self->save();
            co_await saving;
        } catch (const std::exception &e) {
            if (self)
                emit self->failed(fillMessage(self->texts().smartFolderSaveFailed(), {{QStringLiteral("error"), errorOf(e)}}));
        }
    }(self);
}
