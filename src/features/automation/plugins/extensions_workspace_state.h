// The extensions workspace of a window: the local plug-in packages installed on the device as
// cards (removed ones hidden), narrowed by the state chips and the title bar's search; a card's
// menu (permissions reviewed before they are granted, disable, remove, copy); and the install of
// a package file through its review.
#pragma once

#include "core/models/list_model.h"
#include "features/context_menu/menu_host.h"
#include "plugins/plugin_records.h"

#include <QCoroTask>
#include <QPointF>
#include <functional>
#include <optional>

class AutomationWorkspacePresentationNotifier;

struct ExtensionCardRow {
    QString identity;
    QString title;
    QString subtitle;
    QString stateLabel;
    bool enabled = false;
    bool attention = false;
    int capabilities = 0;
    QString iconDataUri;
    friend bool operator==(const ExtensionCardRow &, const ExtensionCardRow &) = default;
};

class ExtensionCardRows : public ListModel<ExtensionCardRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the extensions workspace")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit ExtensionCardRows(QObject *parent);
};

class ExtensionsWorkspaceState : public MenuHost {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ExtensionCardRows *cards READ cards CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY emptyTextChanged)
    // 0 all, 1 enabled, 2 installed and disabled, 3 needing attention.
    Q_PROPERTY(int filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(QString localeName READ localeName WRITE setLocaleName NOTIFY localeNameChanged)

public:
    struct Dependencies {
        // Chooses the package file; empty: the window's file dialog.
        std::function<QCoro::Task<std::optional<QString>>()> choosePackage;
        std::function<void(const QString &)> copyText;
    };

    explicit ExtensionsWorkspaceState(QObject *parent = nullptr);
    void setDependencies(Dependencies deps) { m_deps = std::move(deps); }

    ExtensionCardRows *cards() const { return m_cards; }
    bool loading() const { return m_loading; }
    QString errorText() const { return m_errorText; }
    QString emptyText() const { return m_emptyText; }
    int filter() const { return m_filter; }
    void setFilter(int filter);
    QString localeName() const { return m_localeName; }
    void setLocaleName(const QString &name);

    Q_INVOKABLE void reload() { load(); }
    Q_INVOKABLE void install() { installPackage(); }
    Q_INVOKABLE void showMenu(const QString &identity, QPointF position) { extensionMenu(identity, position); }

    QCoro::Task<void> load();
    // Answers whether a package was installed.
    QCoro::Task<bool> installPackage();
    QCoro::Task<std::optional<QString>> extensionMenu(QString identity, QPointF position);

    const QList<LocalPlugin> &records() const { return m_records; }

signals:
    void loadingChanged();
    void errorTextChanged();
    void emptyTextChanged();
    void filterChanged();
    void localeNameChanged();

private:
    void rebuildRows();
    // After every change: what other views know of plug-ins is read again.
    void changed();
    QList<LocalPlugin> package(const QString &identity) const;
    QCoro::Task<void> act(QString what, LocalPlugin first);
    // The names of the rules whose actions invoke a capability of this package.
    QStringList rulesUsing(const LocalPlugin &package) const;
    AutomationWorkspacePresentationNotifier *presentation() const;

    Dependencies m_deps;
    ExtensionCardRows *m_cards;
    QList<LocalPlugin> m_records;
    bool m_loading = true;
    QString m_errorText;
    QString m_emptyText;
    int m_filter = 0;
    QString m_localeName;
    quint64 m_generation = 0;
    QMetaObject::Connection m_queryConnection;
};
