// The settings window: a floating panel over the library window on a dimmed barrier, shown
// through the window's dialogs, with the sidebar of categories and their search on the left and
// the chosen category's page on the right. Every opening starts with an empty search.
#pragma once

#include "features/settings/logic/settings_rules.h"
#include "features/settings/ui/pages/settings_context.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QQuickItem;
class SettingsSearchQuery;

class SettingsWindow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Shows the window at `category` (a category id, "General", "Grid"; any other id shows
    // itself and "Coming Soon"); completes when it closes, at once without dialogs.
    static QCoro::Task<void> openTo(SettingsContext *context, QString category);
    // The context handed to the QML engine that made `object`; null when none was.
    static SettingsContext *contextOf(const QObject *object);

    // From QML: SettingsWindow.openTo(item, "General"), without waiting. Nothing happens when
    // the item's window has no settings context.
    Q_INVOKABLE void openTo(QQuickItem *context, const QString &category) const;
};

// The window's own state: the category shown and the sidebar's search.
class SettingsWindowState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SettingsContext *context READ context WRITE setContext NOTIFY contextChanged)
    Q_PROPERTY(QString selectedCategory READ selectedCategory WRITE setSelectedCategory NOTIFY selectedCategoryChanged)
    // The lower-cased search text, as the pages read it.
    Q_PROPERTY(QString query READ query NOTIFY queryChanged)
    // The sidebar's entries for the query: {isSection, id, icon, labelKey}.
    Q_PROPERTY(QVariantList entries READ entries NOTIFY queryChanged)
    // Every entry, whatever the query: the sidebar keeps its rows and hides those the query
    // leaves out (`shownKeys`, "section:" before a section's id), so a key makes no row again.
    Q_PROPERTY(QVariantList allEntries READ allEntries CONSTANT)
    Q_PROPERTY(QStringList shownKeys READ shownKeys NOTIFY queryChanged)
    Q_PROPERTY(bool hasPage READ hasPage NOTIFY selectedCategoryChanged)
    // The message name of the selected category's label; empty: the id shows itself.
    Q_PROPERTY(QString categoryLabelKey READ categoryLabelKey NOTIFY selectedCategoryChanged)

public:
    explicit SettingsWindowState(QObject *parent = nullptr);

    SettingsContext *context() const { return m_context; }
    void setContext(SettingsContext *context);
    QString selectedCategory() const { return m_selected; }
    void setSelectedCategory(const QString &category);
    QString query() const;
    QVariantList entries() const;
    QVariantList allEntries() const;
    QStringList shownKeys() const;
    bool hasPage() const { return settingsCategoryHasPage(m_selected); }
    QString categoryLabelKey() const { return settingsCategoryLabelKey(m_selected); }

    // What the search field holds; the query is its lower-case form.
    Q_INVOKABLE void setSearchText(const QString &text);
    Q_INVOKABLE QString sectionLabelKey(const QString &id) const { return settingsSectionLabelKey(id); }
    Q_INVOKABLE QString labelKeyOf(const QString &id) const { return settingsCategoryLabelKey(id); }

signals:
    void contextChanged();
    void selectedCategoryChanged();
    void queryChanged();

private:
    QPointer<SettingsContext> m_context;
    std::shared_ptr<SettingsSearchQuery> m_query;
    QString m_selected;
};
