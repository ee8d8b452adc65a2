// The command palette's list: the window's commands filtered by the typed query, one of them
// selected. The QML dialog draws it and forwards its keys; everything it decides lives here.
#pragma once

#include "core/utils/property_notifier.h"
#include "features/command_palette/registry/command_registry.h"
#include "routing/app_router.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>
#include <memory>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class CommandPaletteState : public QAbstractListModel, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(AppRouter *router READ router WRITE setRouter NOTIFY routerChanged)
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY emptyTextChanged)

public:
    static constexpr qreal kRowHeight = 58;

    enum Role {
        TitleRole = Qt::UserRole + 1,
        CategoryRole,
        IconRole,
        ShortcutRole,
        CanRunRole,
        DisabledReasonRole,
        SelectedRole,
    };

    explicit CommandPaletteState(QObject *parent = nullptr);
    // For tests: a registry of one's own making.
    explicit CommandPaletteState(std::function<QList<QuontaCommandDescriptor>()> commands, QObject *parent = nullptr);
    // Lists `commands` in place of the window's registry (a palette drawn by a test).
    void setCommands(std::function<QList<QuontaCommandDescriptor>()> commands);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void classBegin() override {}
    void componentComplete() override;

    AppScope *scope() const;
    void setScope(AppScope *scope);
    AppRouter *router() const { return m_router; }
    void setRouter(AppRouter *router);
    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    int selectedIndex() const { return m_selected; }
    int count() const { return int(m_results.size()); }
    QString emptyText() const;
    const QList<QuontaCommandDescriptor> &results() const { return m_results; }

    // Each opening starts over: no query, the first row, the list at the top.
    Q_INVOKABLE void reset();
    // Up and Down: wrap at both ends; nothing without results.
    Q_INVOKABLE void moveSelection(int delta);
    // The pointer over a row selects it, without scrolling.
    Q_INVOKABLE void hover(int index);
    // Enter, and a click on a row. A row that cannot run does nothing and the palette stays;
    // a command that ran asks for the palette to close, one that failed leaves it open (the
    // failure has been reported as a toast).
    Q_INVOKABLE void executeSelected();
    Q_INVOKABLE void executeAt(int index);
    // The commands again (the registry says when its list may differ).
    void refresh();

signals:
    void scopeChanged();
    void routerChanged();
    void windowChanged();
    void emptyTextChanged();
    void queryChanged();
    void selectedIndexChanged();
    void countChanged();
    // Scroll the list so `index` comes to the top, as far as the list can scroll.
    void scrollRequested(int index);
    void closeRequested();

private:
    void makeRegistry();
    void setSelected(int index);
    QCoro::Task<void> run(QuontaCommandDescriptor command);

    QPointer<AppScope> m_scope;
    QPointer<AppRouter> m_router;
    QPointer<QQuickWindow> m_window;
    bool m_complete = false;
    std::unique_ptr<QuontaCommandRegistry> m_registry;
    std::function<QList<QuontaCommandDescriptor>()> m_commands;
    QString m_query;
    QList<QuontaCommandDescriptor> m_results;
    int m_selected = 0;
    PropertyNotifier m_notifier;
};
