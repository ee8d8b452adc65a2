// The extensions workspace of a window: the local plug-in packages installed on the device as
// cards (removed ones hidden), narrowed by the state chips and the title bar's search; a card's
// menu (permissions reviewed before they are granted, disable, remove, copy); and the install of
// a package file through its review.
#pragma once

#include "core/models/list_model.h"
#include "features/context_menu/menu_host.h"
#include "plugins/plugin_records.h"

#include <QCoroTask>
#include <QtQml/qqmlregistration.h>
#include <QPointF>
#include <functional>
#include <optional>

class AutomationWorkspacePresentationNotifier;

struct ExtensionCardRow {
    QString identity;
    QString title;
    QString pluginId;
    QString subtitle;
    QString description;
    QString stateLabel;
    bool enabled = false;
    bool attention = false;
    // One tile each, in the package's order.
    QList<CapabilityPresentation> capabilities;
    QString iconDataUri;
    friend bool operator==(const ExtensionCardRow &, const ExtensionCardRow &) = default;
};

// The selected extension as its inspector shows it; `shown` is false while none is selected.
struct ExtensionInspectorData {
    Q_GADGET
    QML_VALUE_TYPE(extensionInspectorData)
    Q_PROPERTY(bool shown MEMBER shown)
    Q_PROPERTY(QString identity MEMBER identity)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString publisherLine MEMBER publisherLine)
    Q_PROPERTY(QString iconDataUri MEMBER iconDataUri)
    Q_PROPERTY(bool healthy MEMBER healthy)
    Q_PROPERTY(QString banner MEMBER banner)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(QStringList permissions MEMBER permissions)
    Q_PROPERTY(QList<CapabilityPresentation> capabilities MEMBER capabilities)
    Q_PROPERTY(QString selectedCapability MEMBER selectedCapability)
    Q_PROPERTY(QStringList dependents MEMBER dependents)
    Q_PROPERTY(QStringList registry MEMBER registry)
    Q_PROPERTY(QStringList technical MEMBER technical)
    Q_PROPERTY(QString pluginId MEMBER pluginId)
    Q_PROPERTY(bool enabled MEMBER enabled)
    // Its permissions may be reviewed and granted: never for a removed, revoked or quarantined one.
    Q_PROPERTY(bool grantable MEMBER grantable)
    // What the sections draw: the permissions' note and each one checked, the registry's title
    // over its lines, the identifiers one a line.
    Q_PROPERTY(QStringList permissionLines READ permissionLines)
    Q_PROPERTY(QString registryTitle READ registryTitle)
    Q_PROPERTY(QStringList registryLines READ registryLines)
    Q_PROPERTY(QString technicalText READ technicalText)
public:
    bool shown = false;
    QString identity;
    QString title;
    QString publisherLine;
    QString iconDataUri;
    bool healthy = false;
    QString banner;
    QString description;
    QStringList permissions;
    QList<CapabilityPresentation> capabilities;
    QString selectedCapability;
    QStringList dependents;
    QStringList registry;
    QStringList technical;
    QString pluginId;
    bool enabled = false;
    bool grantable = false;
    QString permissionsNote;

    QStringList permissionLines() const;
    QString registryTitle() const { return registry.size() > 1 ? registry.first() : QString(); }
    QStringList registryLines() const { return registry.size() > 1 ? registry.mid(1) : registry; }
    QString technicalText() const { return technical.join(QLatin1Char('\n')); }
    friend bool operator==(const ExtensionInspectorData &, const ExtensionInspectorData &) = default;
};

// An extension's name: its one capability's, else its plug-in id; and what it does: the first
// capability description there is, else the default line.
QString extensionTitle(const ExtensionPresentation &extension);
QString extensionDescription(const AppLocalizations &texts, const ExtensionPresentation &extension);

// What the inspector says of one extension, the library's rules naming which of them use it.
ExtensionInspectorData extensionInspectorData(const AppLocalizations &texts, const ExtensionPresentation &extension,
                                              const QList<AutomationRule> &rules, const QString &selectedCapability);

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
    Q_PROPERTY(ExtensionInspectorData inspector READ inspector NOTIFY inspectorChanged)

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
    // An empty identity closes the inspector.
    Q_INVOKABLE void select(const QString &identity);
    // Selects the capability and shows its details.
    Q_INVOKABLE void selectCapability(const QString &capabilityId);
    // The inspector's actions: "permissions" (reviewed, then granted), "deny", "toggle", "remove".
    Q_INVOKABLE void perform(const QString &identity, const QString &what);
    // Through the replaceable clipboard call.
    Q_INVOKABLE void copy(const QString &text);
    ExtensionInspectorData inspector() const { return m_inspector; }
    QCoro::Task<void> performOn(QString identity, QString what);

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
    void inspectorChanged();

private:
    void rebuildRows();
    void rebuildInspector();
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
    QList<QMetaObject::Connection> m_selectionConnections;
    ExtensionInspectorData m_inspector;
};
