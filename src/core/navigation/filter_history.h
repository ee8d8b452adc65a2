// The browser-like navigation history of the center panel: Back, Forward and Back to grid.
#pragma once

#include "core/models/navigation_state.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <functional>
#include <optional>

class FilterHistory : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the application scope")
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY canGoBackChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY canGoForwardChanged)

public:
    using RetryCallback = std::function<void()>;
    // Returns true to let the navigation proceed; a guard that blocks settles its reason and then
    // calls the retry, which repeats the move with every guard skipped.
    using NavigationGuard = std::function<bool(const RetryCallback &)>;
    // Returns true when it consumed the Back request.
    using BackHandler = std::function<bool()>;
    using Listener = std::function<void()>;
    // Runs after an allowed push (also a retried one), with or without a new entry.
    using OnAllowed = std::function<void()>;
    // Runs after a move lands on an entry (also a retried move).
    using OnLanded = std::function<void(const NavigationState &)>;

    explicit FilterHistory(QObject *parent = nullptr);

    const QList<NavigationState> &entries() const { return m_entries; }
    int currentIndex() const { return m_currentIndex; }
    int count() const { return int(m_entries.size()); }
    NavigationState currentState() const;
    bool canGoBack() const { return m_currentIndex > 0; }
    bool canGoForward() const { return m_currentIndex < m_entries.size() - 1; }
    bool bypassGuards() const { return m_bypassGuards; }
    // True while an allowed operation is about to run its continuation; listeners that mirror
    // the history leave the work to that continuation.
    bool continuationPending() const { return m_continuationPending; }
    // The last entry at or below the current one that is neither a detail view nor a graph.
    NavigationState currentGridState() const;

    void pushFilter(const AssetFilter &filter, OnAllowed onAllowed = {});
    void pushTagGroupView(const QString &groupId, const QString &groupName, OnAllowed onAllowed = {});
    void pushDetailView(const QString &assetId);
    void pushAssetGraph(const QString &assetId);
    void pushPage();
    void updateDetailViewAsset(const QString &assetId);
    std::optional<NavigationState> goBack(OnLanded onLanded = {});
    std::optional<NavigationState> goForward(OnLanded onLanded = {});
    std::optional<NavigationState> returnToGrid(OnLanded onLanded = {});
    void clear();

    // Registrations keep their order. A guard or handler given as object and method is removed
    // by the same pair; one given as a function by the id that adding it returned.
    int addNavigationGuard(NavigationGuard guard);
    template<class Obj>
    void addNavigationGuard(Obj *receiver, bool (Obj::*method)(const RetryCallback &))
    {
        m_guards.append({receiver, methodKey(method), 0,
                         [receiver, method](const RetryCallback &retry) { return (receiver->*method)(retry); }});
    }
    void removeNavigationGuard(int id);
    template<class Obj>
    void removeNavigationGuard(Obj *receiver, bool (Obj::*method)(const RetryCallback &))
    {
        removeFirst(m_guards, receiver, methodKey(method));
    }

    int addBackHandler(BackHandler handler);
    template<class Obj>
    void addBackHandler(Obj *receiver, bool (Obj::*method)())
    {
        m_backHandlers.append({receiver, methodKey(method), 0, [receiver, method]() { return (receiver->*method)(); }});
    }
    void removeBackHandler(int id);
    template<class Obj>
    void removeBackHandler(Obj *receiver, bool (Obj::*method)())
    {
        removeFirst(m_backHandlers, receiver, methodKey(method));
    }

    int addListener(Listener listener);
    void removeListener(int id);

signals:
    // Any change of the entries or the position (what C++ listeners follow).
    void changed();
    void currentIndexChanged();
    void countChanged();
    void canGoBackChanged();
    void canGoForwardChanged();

private:
    template<class Fn>
    struct Registration {
        const void *object = nullptr;
        QByteArray method;
        int id = 0;
        Fn fn;
    };

    template<class M>
    static QByteArray methodKey(M method)
    {
        return QByteArray(reinterpret_cast<const char *>(&method), sizeof(method));
    }
    template<class List>
    static void removeFirst(List &list, const void *object, const QByteArray &method)
    {
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list[i].id == 0 && list[i].object == object && list[i].method == method) {
                list.removeAt(i);
                return;
            }
        }
    }
    template<class List>
    static void removeById(List &list, int id)
    {
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list[i].id == id) {
                list.removeAt(i);
                return;
            }
        }
    }

    bool allowNavigation(const std::function<void()> &action);
    void pushState(const NavigationState &entry, const std::function<void()> &retry, const OnAllowed &onAllowed);
    void notifyListeners();
    void land(const OnLanded &onLanded);

    QList<NavigationState> m_entries;
    int m_currentIndex = 0;
    // What the properties last announced.
    int m_shownIndex = 0;
    int m_shownCount = 1;
    bool m_shownBack = false;
    bool m_shownForward = false;
    bool m_bypassGuards = false;
    bool m_continuationPending = false;
    int m_nextId = 0;
    QList<Registration<NavigationGuard>> m_guards;
    QList<Registration<BackHandler>> m_backHandlers;
    QList<Registration<Listener>> m_listeners;
};
