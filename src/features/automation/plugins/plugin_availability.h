// Which plug-in capabilities the open library knows: every installed record, the records of the
// actions that may run now, and the identities of those, each keyed by the capability's six
// texts. Library state: a library switch builds another set, and every change the extensions
// workspace makes reads all three again (`reload`) in every window of the process, the shown
// values staying until the new ones are there.
#pragma once

#include "core/providers/provider.h"
#include "plugins/plugin_records.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <functional>

class AppScope;

using PluginRecordMap = QHash<QString, LocalPlugin>;

// The records of a listing by capability identity; a later record of one identity replaces the
// earlier one.
PluginRecordMap pluginRecordMap(const QList<LocalPlugin> &records);

// The process's notice that what is installed, granted or enabled on this device moved: the
// device's plug-in state is no library's data, so no library change set carries it, and every
// window's sets and workspaces read it again on this notice.
class PluginChanges : public QObject {
    Q_OBJECT
public:
    static PluginChanges &instance();
    // `origin` is the object that made the change (it has read it again already), or none.
    void announce(QObject *origin) { emit changed(origin); }
signals:
    void changed(QObject *origin);
};

class PluginAvailability : public QObject {
    Q_OBJECT

public:
    struct Dependencies {
        // The JSON lists of the installed records and of the eligible ones; empty: the engine's.
        std::function<QCoro::Task<QString>()> listInstalled;
        std::function<QCoro::Task<QString>()> listEligible;
    };

    // The open library's, made on first use with the engine's calls.
    static PluginAvailability &of(AppScope &scope);
    PluginAvailability(Dependencies deps, QObject *library);

    AsyncProvider<PluginRecordMap> *allPluginRecordsProvider() const { return m_all; }
    AsyncProvider<PluginRecordMap> *eligiblePluginRecordsProvider() const { return m_eligible; }
    AsyncProvider<QSet<QString>> *eligiblePluginIdentitiesProvider() const { return m_identities; }

    // Reads the three again after a change to what is installed, granted or enabled.
    void reload();

private:
    Dependencies m_deps;
    AsyncProvider<PluginRecordMap> *m_all;
    AsyncProvider<PluginRecordMap> *m_eligible;
    AsyncProvider<QSet<QString>> *m_identities;
};

// A loading or failed map reads as empty.
const PluginRecordMap &pluginRecordsOrEmpty(const AsyncProvider<PluginRecordMap> &provider);
