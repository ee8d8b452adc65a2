/*
 * Turns the stored search switches into menu rows and sends taps back as writes. Completion or a
 * new scope runs attach(), which subscribes to the switches and then calls rebuildRows() to build
 * the whole list from the current map and language. toggle() and setAll() only start a write: the
 * rows follow when the change signal of SearchScopes reaches rebuildRows(), so a failed write
 * leaves nothing to undo here.
 */
#include "search_scope_menu_model.h"

#include "core/providers/app_scope.h"
#include "core/settings/search_scopes.h"
#include "core/settings/settings_scope.h"
#include "localization/app_localizations.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcTitleBar)

namespace {

// A switch that could not be stored leaves the menu as it was; the failure goes to the log.
void run(QCoro::Task<void> &&write)
{
    // The lambda captures nothing and takes the task as a parameter, so the task lives in the
    // coroutine frame after run() returns. Nothing awaits the result, which is why the exception
    // is caught inside.
    [](QCoro::Task<void> write) -> QCoro::Task<void> {
        try {
            co_await std::move(write);
        } catch (const std::exception &e) {
            qCWarning(lcTitleBar).noquote() << "[TitleBar] Search scope not changed:" << e.what();
        }
    }(std::move(write));
}

} // namespace

// The last function gives a row's key, its column, which is what toggle() looks up through
// indexOf().
SearchScopeMenuModel::SearchScopeMenuModel(QObject *parent)
    : ListModel<SearchScopeRow>({{"column", [](const SearchScopeRow &r) { return QVariant(r.column); }},
                                 {"label", [](const SearchScopeRow &r) { return QVariant(r.label); }},
                                 {"icon", [](const SearchScopeRow &r) { return QVariant(r.icon); }},
                                 {"included", [](const SearchScopeRow &r) { return QVariant(r.on); }}},
                                [](const SearchScopeRow &r) { return r.column; }, parent)
{
}

// QML assigns the initial properties before this call, so the first rows are built once with both
// scope and language known.
void SearchScopeMenuModel::componentComplete()
{
    m_complete = true;
    attach();
}

void SearchScopeMenuModel::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    attach();
    emit scopeChanged();
}

void SearchScopeMenuModel::setLanguage(const QString &language)
{
    if (m_language == language)
        return;
    m_language = language;
    emit languageChanged();
    rebuildRows();
}

// Null without a scope, so each caller tests the result.
SearchScopes *SearchScopeMenuModel::scopes() const
{
    return m_scope ? SettingsScope::of(*m_scope).searchScopesProvider() : nullptr;
}

void SearchScopeMenuModel::attach()
{
    // Dropped before the completion check and the new connection, so a repeated attach() never
    // leaves two subscriptions or one to the former scope.
    m_connections.disconnectAll();
    if (!m_complete)
        return;
    if (SearchScopes *source = scopes())
        m_connections << connect(source, &SearchScopes::stateChanged, this, &SearchScopeMenuModel::rebuildRows);
    rebuildRows();
}

void SearchScopeMenuModel::rebuildRows()
{
    if (!m_complete)
        return;
    const SearchScopes *source = scopes();
    const SearchScopeMap map = source ? source->state() : SearchScopeMap{};
    const auto texts = lookupAppLocalizations(QLocale(m_language));
    QList<SearchScopeRow> rows;
    bool allOn = true;
    // Without a scope the map is empty, so every row is on and allOn stays true. With a map
    // holding only tags = false, the tags row is off, the others are on and allOn becomes false.
    for (const SearchScopeMeta &meta : SearchScopeMeta::all()) {
        bool on = true; // missing from the map: on
        for (const auto &[column, enabled] : map) {
            if (column == meta.column)
                on = enabled;
        }
        allOn = allOn && on;
        rows.append({meta.column, texts->searchFieldLabel(meta.column), iconForColumn(meta.column), on});
    }
    // The rows are replaced before allOnChanged, so a handler of that signal already finds the new
    // list.
    setItems(rows);
    if (allOn != m_allOn) {
        m_allOn = allOn;
        emit allOnChanged();
    }
}

void SearchScopeMenuModel::toggle(const QString &column)
{
    SearchScopes *source = scopes();
    const int row = indexOf(column);
    // A column without a row gives a negative index, which must not reach items().at().
    if (!source || row < 0)
        return;
    run(source->setScope(column, !items().at(row).on));
}

void SearchScopeMenuModel::setAll(bool on)
{
    if (SearchScopes *source = scopes())
        run(source->setAll(on));
}

QString SearchScopeMenuModel::iconForColumn(const QString &column)
{
    static const QHash<QString, QString> icons = {
        {QStringLiteral("filename"), QStringLiteral("insert_drive_file_outlined")},
        {QStringLiteral("tags"), QStringLiteral("label_outline_rounded")},
        {QStringLiteral("aliases"), QStringLiteral("compare_arrows_rounded")},
        {QStringLiteral("folders"), QStringLiteral("folder_outlined")},
        {QStringLiteral("notes"), QStringLiteral("notes_rounded")},
        {QStringLiteral("tag_descriptions"), QStringLiteral("description_outlined")},
        {QStringLiteral("metadata"), QStringLiteral("category_outlined")},
    };
    return icons.value(column, QStringLiteral("search_rounded"));
}

AppScope *SearchScopeMenuModel::scope() const { return m_scope; }
