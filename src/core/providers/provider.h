// The building blocks of every provider: an asynchronous provider that publishes an AsyncValue,
// a derived provider computed synchronously from others, and a family registry keyed by argument.
// docs/architecture.md ("Application state") explains how they fit together.
#pragma once

#include "core/providers/async_value.h"
#include "core/utils/app_exception.h"
#include "core/utils/signal_wait.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QProperty>
#include <QVariant>
#include <functional>
#include <memory>

// ---- asynchronous providers


class AsyncProviderBase : public QObject {
    Q_OBJECT
    // One signal per property for bindings; C++ watchers follow stateChanged, sent on every publish.
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY hasErrorChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(QVariant value READ variantValue NOTIFY valueChanged)
    Q_PROPERTY(int revision READ revision NOTIFY valueChanged BINDABLE bindableRevision)

public:
    enum class Status { Loading, Data, Error };
    Q_ENUM(Status)

    explicit AsyncProviderBase(QString name, QObject *parent = nullptr);

    const QString &name() const { return m_name; }
    virtual Status status() const = 0;
    bool isLoading() const { return status() == Status::Loading; }
    bool hasError() const { return status() == Status::Error; }
    virtual QString errorMessage() const = 0;
    virtual QVariant variantValue() const = 0;
    // Goes up by one on every publish; C++ bindings that derive from this provider bind to it.
    int revision() const { return m_revision.value(); }
    QBindable<int> bindableRevision() { return &m_revision; }

    // Whether someone has read the provider yet; an unread provider never builds.
    bool isStarted() const { return m_started; }
    // What a watcher calls: starts the first build, later reads are free.
    Q_INVOKABLE void read();
    // Drops the value. A provider that was read builds again at once; an unread one waits for
    // its first read. Builds still running are superseded and their results dropped.
    Q_INVOKABLE void invalidate();
    // Builds again as invalidate does, but a value already shown stays until the new one replaces
    // it: a recount after a write must not blank what a view shows for the length of its read.
    Q_INVOKABLE void refresh();

    // Rebuild whenever `source` emits `signal` (how a provider watches another).
    template<class Sender, class Signal>
    void watch(Sender *source, Signal signal)
    {
        connect(source, signal, this, &AsyncProviderBase::invalidate);
    }

signals:
    void stateChanged();
    void statusChanged();
    void loadingChanged();
    void hasErrorChanged();
    void errorMessageChanged();
    // Every publish: the value, or its absence, was set again.
    void valueChanged();

protected:
    virtual void startBuild(quint64 generation) = 0;
    bool isCurrent(quint64 generation) const { return generation == m_generation; }
    quint64 beginGeneration() { return ++m_generation; }
    void published();
    // Whether the build being started is a refresh, which keeps the value shown meanwhile.
    bool keepsShownValue() const { return m_keepShown; }

private:
    void beginBuild();

    QString m_name;
    quint64 m_generation = 0;
    bool m_started = false;
    bool m_keepShown = false;
    // What the properties last announced.
    Status m_shownStatus = Status::Loading;
    QString m_shownError;
    Q_OBJECT_BINDABLE_PROPERTY(AsyncProviderBase, int, m_revision)
};

template<class T>
class AsyncProvider : public AsyncProviderBase {
public:
    using Build = std::function<QCoro::Task<T>()>;

    AsyncProvider(QString name, Build build, QObject *parent = nullptr)
        : AsyncProviderBase(std::move(name), parent), m_build(std::move(build))
    {
    }

    // Watch-and-read: starts the first build.
    const AsyncValue<T> &state()
    {
        read();
        return m_state;
    }
    // Read without starting anything.
    const AsyncValue<T> &peek() const { return m_state; }

    // The value once the running build settles; throws its error.
    QCoro::Task<T> future()
    {
        QPointer<AsyncProvider> self(this);
        read();
        while (self && self->m_state.isLoading()) {
            AsyncProviderBase *base = self.data();
            co_await quonta::signalUntil(base, &AsyncProviderBase::stateChanged, [base] { return !base->isLoading(); });
        }
        if (!self)
            throw AppException(QStringLiteral("The provider was disposed before it settled"));
        if (self->m_state.hasError()) {
            if (auto e = self->m_state.exception())
                std::rethrow_exception(e);
            throw AppException(self->m_state.errorMessage());
        }
        co_return self->m_state.value();
    }

    Status status() const override { return Status(int(m_state.status())); }
    QString errorMessage() const override { return m_state.errorMessage(); }
    QVariant variantValue() const override
    {
        if (auto *v = m_state.valueOrNull())
            return QVariant::fromValue(*v);
        return {};
    }

protected:
    // Notifier-style providers publish states of their own; a running build is superseded.
    void setState(AsyncValue<T> state)
    {
        beginGeneration();
        m_state = std::move(state);
        published();
    }

    void startBuild(quint64 generation) override
    {
        if (!keepsShownValue() || !m_state.hasValue()) {
            m_state = AsyncValue<T>::loading();
            published();
        }
        run(QPointer<AsyncProvider>(this), m_build, generation);
    }

private:
    // `build` is held by this frame, so a lambda's captures outlive its own coroutine.
    static QCoro::Task<void> run(QPointer<AsyncProvider> self, Build build, quint64 generation)
    {
        AsyncValue<T> result;
        try {
            result = AsyncValue<T>::data(co_await build());
        } catch (const std::exception &e) {
            result = AsyncValue<T>::error(errorText(e), std::current_exception());
        } catch (...) {
            result = AsyncValue<T>::error(QStringLiteral("Unknown error"), std::current_exception());
        }
        if (!self || !self->isCurrent(generation))
            co_return;
        self->m_state = std::move(result);
        self->published();
    }

    Build m_build;
    AsyncValue<T> m_state;
};

// ---- derived providers: computed synchronously from other providers

class DerivedProviderBase : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant value READ variantValue NOTIFY stateChanged)

public:
    explicit DerivedProviderBase(QString name, QObject *parent = nullptr);
    const QString &name() const { return m_name; }
    virtual QVariant variantValue() const = 0;

    // Recomputes now (when it was read before); publishes only a changed value.
    Q_INVOKABLE void invalidate();

    template<class Sender, class Signal>
    void watch(Sender *source, Signal signal)
    {
        connect(source, signal, this, &DerivedProviderBase::invalidate);
    }

signals:
    void stateChanged();

protected:
    virtual bool recompute() = 0; // true when the value changed
    bool m_computed = false;

private:
    QString m_name;
};

template<class T>
class DerivedProvider : public DerivedProviderBase {
public:
    using Compute = std::function<T()>;

    DerivedProvider(QString name, Compute compute, QObject *parent = nullptr)
        : DerivedProviderBase(std::move(name), parent), m_compute(std::move(compute))
    {
    }

    const T &state()
    {
        if (!m_computed)
            recompute();
        return m_value;
    }
    QVariant variantValue() const override { return QVariant::fromValue(m_value); }

protected:
    bool recompute() override
    {
        T next = m_compute();
        const bool changed = !m_computed || !(next == m_value);
        m_computed = true;
        m_value = std::move(next);
        return changed;
    }

private:
    Compute m_compute;
    T m_value{};
};

// ---- families: one provider per key, created on first use

enum class FamilyLifetime {
    Kept,       // every entry stays cached until invalidated
    AutoDispose // an entry goes when its last holder lets go
};

// What every family answers whatever its key and provider type: its name and its live entries.
class ProviderFamilyBase {
public:
    virtual ~ProviderFamilyBase() = default;
    virtual const QString &name() const = 0;
    virtual qsizetype size() = 0;
};

// Makes a family findable among its owner's children, so a scope walks its families the way it
// walks its providers (`findChildren<ProviderFamilyAnchor *>()`), without a list to keep.
class ProviderFamilyAnchor : public QObject {
    Q_OBJECT

public:
    ProviderFamilyAnchor(ProviderFamilyBase &family, QObject *owner) : QObject(owner), m_family(family) {}
    ProviderFamilyBase &family() const { return m_family; }

private:
    ProviderFamilyBase &m_family;
};

template<class Key, class P>
class ProviderFamily : public ProviderFamilyBase {
public:
    using Factory = std::function<P *(const Key &)>;

    // With an `owner`, the family is found among its children (see ProviderFamilyAnchor).
    ProviderFamily(QString name, Factory factory, FamilyLifetime lifetime, QObject *owner = nullptr)
        : m_name(std::move(name)), m_factory(std::move(factory)), m_lifetime(lifetime),
          m_anchor(owner ? new ProviderFamilyAnchor(*this, owner) : nullptr)
    {
    }
    ~ProviderFamily() override { delete m_anchor; }

    const QString &name() const override { return m_name; }

    // The entry of `key`; the holder keeps an auto-dispose entry alive.
    std::shared_ptr<P> get(const Key &key)
    {
        if (auto it = m_kept.constFind(key); it != m_kept.constEnd())
            return *it;
        if (auto it = m_weak.constFind(key); it != m_weak.constEnd()) {
            if (auto live = it->lock())
                return live;
        }
        purge();
        std::shared_ptr<P> entry(m_factory(key), [](P *p) { p->deleteLater(); });
        if (m_lifetime == FamilyLifetime::Kept)
            m_kept.insert(key, entry);
        else
            m_weak.insert(key, entry);
        return entry;
    }

    bool contains(const Key &key)
    {
        purge();
        return m_kept.contains(key) || m_weak.contains(key);
    }

    // Rebuilds the entry of `key` if it exists.
    void invalidate(const Key &key)
    {
        if (auto it = m_kept.constFind(key); it != m_kept.constEnd())
            (*it)->invalidate();
        else if (auto jt = m_weak.constFind(key); jt != m_weak.constEnd()) {
            if (auto live = jt->lock())
                live->invalidate();
        }
    }

    // Drops every entry no one else holds and rebuilds the ones still held.
    void invalidateAll()
    {
        for (auto it = m_kept.begin(); it != m_kept.end();) {
            if (it->use_count() == 1) {
                it = m_kept.erase(it);
            } else {
                (*it)->invalidate();
                ++it;
            }
        }
        purge();
        const auto weak = m_weak;
        for (const auto &w : weak)
            if (auto live = w.lock())
                live->invalidate();
    }

    qsizetype size() override
    {
        purge();
        return m_kept.size() + m_weak.size();
    }

private:
    void purge()
    {
        for (auto it = m_weak.begin(); it != m_weak.end();)
            it = it->expired() ? m_weak.erase(it) : std::next(it);
    }

    QString m_name;
    Factory m_factory;
    FamilyLifetime m_lifetime;
    QPointer<ProviderFamilyAnchor> m_anchor;
    QHash<Key, std::shared_ptr<P>> m_kept;
    QHash<Key, std::weak_ptr<P>> m_weak;
};
