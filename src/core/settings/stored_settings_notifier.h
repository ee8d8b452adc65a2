// The shape shared by the notifiers that load one immutable state from the settings store and
// change it one field at a time: the value is stored first and published second.
#pragma once

#include "core/providers/provider.h"
#include "core/settings/settings_store.h"
#include "core/utils/app_exception.h"

#include <QPointer>

template<class State>
class StoredSettingsNotifier : public AsyncProvider<State> {
public:
    using Load = std::function<QCoro::Task<State>(SettingsStore &)>;

    StoredSettingsNotifier(QString name, std::shared_ptr<SettingsStore> store, Load load, QObject *parent)
        : AsyncProvider<State>(
              std::move(name),
              [store, load = std::move(load)]() -> QCoro::Task<State> {
                  // The store stays alive for the whole load, whatever happens to the notifier.
                  auto keep = store;
                  co_return co_await load(*keep);
              },
              parent)
        , m_store(std::move(store))
    {
    }

protected:
    enum class Wait {
        No,       // a setter while nothing is loaded still stores, then fails
        ForLoad   // a setter first waits for the load and stores nothing when it failed
    };

    template<class V>
    QCoro::Task<void> storeThenPublish(V State::*field, QString key, V value, QString text, Wait wait = Wait::No)
    {
        QPointer<QObject> guard(this);
        auto store = m_store;
        if (wait == Wait::ForLoad)
            co_await this->future();
        co_await store->setSetting(std::move(key), std::move(text));
        if (!guard)
            co_return;
        const auto &current = this->peek();
        if (!current.hasValue()) {
            if (wait == Wait::ForLoad)
                co_return; // a reload is running and reads the stored value
            throw StateError(QStringLiteral("%1 holds no settings yet; the value was stored and shows after the next load")
                                 .arg(this->name()));
        }
        this->setState(AsyncValue<State>::data(withField(current.value(), field, std::move(value))));
    }

    SettingsStore &store() const { return *m_store; }

private:
    std::shared_ptr<SettingsStore> m_store;
};
