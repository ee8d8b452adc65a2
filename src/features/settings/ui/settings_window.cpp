/*
 * Opens the settings window through the dialog host and holds its selection and search. The QML
 * call finds the context through the item's engine and passes it to the static openTo, which gives
 * it to the view as a property together with the first category. Search text goes into the scope's
 * query provider, whose stateChanged comes back as queryChanged and makes the sidebar's filtered
 * lists be computed again.
 */
#include "settings_window.h"

#include "core/providers/app_scope.h"
#include "core/settings/settings_scope.h"
#include "core/utils/qml_facade.h"
#include "widgets/qml_dialog.h"

#include <QQmlEngine>
#include <QQuickItem>

QCoro::Task<void> SettingsWindow::openTo(SettingsContext *context, QString category)
{
    QPointer<SettingsContext> ctx(context);
    QPointer<DialogHost> dialogs = ctx ? ctx->dialogs() : nullptr;
    if (!dialogs)
        co_return;
    QVariantMap properties;
    properties.insert(QStringLiteral("context"), QVariant::fromValue(ctx.data()));
    properties.insert(QStringLiteral("initialCategory"), category);
    auto shown = dialogs->show(QStringLiteral("Quonta.Settings"), QStringLiteral("SettingsWindowView"), properties);
    co_await shown;
}

SettingsContext *SettingsWindow::contextOf(const QObject *object)
{
    // An object that no QML engine made has no engine; the null answer then makes openTo end at
    // once.
    QQmlEngine *engine = object ? qmlEngine(object) : nullptr;
    return engine ? quonta::providedToQml<SettingsContext>(engine) : nullptr;
}

void SettingsWindow::openTo(QQuickItem *context, const QString &category) const
{
    // Not awaited: the task runs on its own until the window closes.
    openTo(contextOf(context), category);
}

SettingsWindowState::SettingsWindowState(QObject *parent) : QObject(parent) {}

void SettingsWindowState::setContext(SettingsContext *context)
{
    if (context == m_context)
        return;
    m_context = context;
    m_query.reset();
    if (AppScope *scope = context ? context->scope() : nullptr) {
        // Held while the window is open: the next opening starts with an empty search.
        m_query = SettingsScope::of(*scope).settingsSearchQueryProvider();
        connect(m_query.get(), &SettingsSearchQuery::stateChanged, this, &SettingsWindowState::queryChanged);
    }
    emit contextChanged();
    emit queryChanged();
}

void SettingsWindowState::setSelectedCategory(const QString &category)
{
    // Choosing the shown category again emits nothing, so bindings that write back cannot loop.
    if (category == m_selected)
        return;
    m_selected = category;
    emit selectedCategoryChanged();
}

QString SettingsWindowState::query() const { return m_query ? m_query->state() : QString(); }

void SettingsWindowState::setSearchText(const QString &text)
{
    // No signal is emitted here, since the provider's stateChanged does it. "Grid" is stored as
    // "grid"; without a context the text is dropped.
    if (m_query)
        m_query->setState(text.toLower());
}

namespace {
QVariantList entriesFor(const QString &query)
{
    // Section and category labels are looked up by different functions, so isSection decides which
    // one gets the id.
    QVariantList out;
    for (const SettingsSidebarEntry &entry : visibleSidebarEntries(query))
        out << QVariantMap{{QStringLiteral("isSection"), entry.isSection},
                           {QStringLiteral("id"), entry.id},
                           {QStringLiteral("icon"), entry.icon},
                           {QStringLiteral("labelKey"), entry.isSection ? settingsSectionLabelKey(entry.id) : settingsCategoryLabelKey(entry.id)}};
    return out;
}
} // namespace

QVariantList SettingsWindowState::entries() const { return entriesFor(query()); }

// Must not depend on the current query, because the property is CONSTANT and QML will not read it
// again.
QVariantList SettingsWindowState::allEntries() const { return entriesFor(QString()); }

QStringList SettingsWindowState::shownKeys() const
{
    // The prefix keeps a section and a category with the same id apart.
    QStringList keys;
    for (const SettingsSidebarEntry &entry : visibleSidebarEntries(query()))
        keys << (entry.isSection ? QStringLiteral("section:") + entry.id : entry.id);
    return keys;
}
