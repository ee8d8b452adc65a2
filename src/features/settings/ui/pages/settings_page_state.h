// The small C++ state behind a settings page: named fields, each read from the notifier that
// owns it and written through that notifier's setter. A write that fails is logged and the
// page reads its fields again, so a control shows the stored value; `revision` moves whenever
// what the fields answer may have changed.
#pragma once

#include "core/utils/connection_list.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>

#include "settings_context.h"

class AsyncProviderBase;
class SettingsScope;

class SettingsPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A page's own state derives from it")
    Q_PROPERTY(SettingsContext *context READ context WRITE setContext NOTIFY contextChanged)
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY revisionChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY revisionChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY revisionChanged)

public:
    explicit SettingsPageState(QObject *parent = nullptr);

    SettingsContext *context() const { return m_context; }
    void setContext(SettingsContext *context);
    int revision() const { return m_revision; }
    bool loading() const;
    bool failed() const;
    QString errorText() const;

    Q_INVOKABLE QVariant value(const QString &field) const;
    // Writes one field through its owner; an unknown field changes nothing.
    Q_INVOKABLE void set(const QString &field, const QVariant &value);
    // Settles when every write started here has ended (tests).
    QCoro::Task<void> idle();

signals:
    void contextChanged();
    void revisionChanged();
    // A write failed; the control shows the stored value again.
    void writeFailed(const QString &field);

protected:
    struct Field {
        std::function<QVariant()> get;
        std::function<QCoro::Task<void>(QVariant)> set;
    };
    // Called with the window's settings when the context is set: registers the fields and
    // follows the providers.
    virtual void attach(SettingsScope &settings) = 0;
    void addField(const QString &name, Field field) { m_fields.insert(name, std::move(field)); }
    // The provider whose load the page waits for (progress, error); none: always loaded.
    void setPrimary(AsyncProviderBase *provider) { m_primary = provider; }
    // Every signal `signal` of `sender` moves the revision.
    template<class Sender, class Signal>
    void follow(Sender *sender, Signal signal)
    {
        m_connections << connect(sender, signal, this, &SettingsPageState::bump);
    }
    // Runs a write: a failure is logged and reported, and the fields are read again.
    void run(const QString &field, QCoro::Task<void> task);
    void bump();
    AppScope *scope() const;

private:
    QPointer<SettingsContext> m_context;
    QHash<QString, Field> m_fields;
    QPointer<AsyncProviderBase> m_primary;
    ConnectionList m_connections;
    int m_revision = 0;
    // A provider read while the fields are being added may tell its change before they exist.
    bool m_attaching = false;
    int m_running = 0;

signals:
    void runsEnded();
};
