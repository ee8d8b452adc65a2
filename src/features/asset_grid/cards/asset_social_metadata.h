// One asset's favourite flag and reactions, as the card's social stack and the details panel
// show and change them. Toggles of one asset run one after another in the order of the taps:
// each shows at once, reaches the engine in turn, and a failure reads the asset's metadata
// back from the engine, so the display never keeps a change the engine refused and never
// drops a later tap.
#pragma once

#include "core/utils/property_notifier.h"
#include "engine_types_assets.h"

#include <QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class AssetSocialMetadataController : public QObject {
    Q_OBJECT

public:
    // The engine calls; empty members use the engine's own.
    struct Dependencies {
        std::function<QCoro::Task<AssetSocialMetadata>(QString assetId)> load;
        std::function<QCoro::Task<void>(QString assetId, bool favorite)> setFavorite;
        std::function<QCoro::Task<void>(QString assetId, QString emoji, bool add)> setReaction;
        // After a change the engine took: counts and the asset's copies elsewhere.
        std::function<void(QString assetId, bool reactions)> changed;
    };
    enum class Status { Loading, Data, Error };

    AssetSocialMetadataController(QString assetId, Dependencies deps, QObject *parent = nullptr);

    const QString &assetId() const { return m_assetId; }
    Status status() const { return m_status; }
    const AssetSocialMetadata &value() const { return m_value; }
    QString errorMessage() const { return m_error; }

    // Flips the flag at once and writes it in turn; nothing before the metadata loaded.
    QCoro::Task<void> toggleFavorite();
    // Adds an absent reaction at the end or removes a present one, at once, then in the engine
    // in turn. A fourth reaction fails at once and changes nothing.
    QCoro::Task<void> toggleReaction(QString emoji);
    // Reads the metadata from the engine again.
    QCoro::Task<void> reload();

signals:
    void changed();

private:
    // Takes the next turn: resolves once every earlier toggle has ended; the returned
    // promise ends this one.
    std::shared_ptr<QPromise<void>> takeTurn(QFuture<void> &previous);
    // Shows `apply` at once, waits for its turn, applies it again if a reload dropped it,
    // writes it, and reads the engine's value back when the write fails.
    QCoro::Task<void> runInTurn(std::function<void(AssetSocialMetadata &)> apply, std::function<QCoro::Task<void>()> write,
                                bool reactions);
    void publish(Status status, AssetSocialMetadata value, QString error = {});

    QString m_assetId;
    Dependencies m_deps;
    Status m_status = Status::Loading;
    AssetSocialMetadata m_value;
    QString m_error;
    QFuture<void> m_lastTurn;
    quint64 m_loadGeneration = 0;
};

// The controllers of the window's assets, one per asset id while something shows it; a
// library switch starts again with the new library's.
class AssetSocialScope : public QObject {
    Q_OBJECT

public:
    static AssetSocialScope &of(AppScope &scope);
    explicit AssetSocialScope(AppScope &scope);

    std::shared_ptr<AssetSocialMetadataController> assetSocialMetadataProvider(const QString &assetId);
    // Whatever shows the asset's favourite and reactions reads them from the engine again.
    void invalidate(const QString &assetId);
    // Tests hand in their own engine calls.
    void setDependencies(AssetSocialMetadataController::Dependencies deps) { m_deps = std::move(deps); }

signals:
    void librarySwitched();

private:
    AppScope &m_scope;
    AssetSocialMetadataController::Dependencies m_deps;
    QHash<QString, std::weak_ptr<AssetSocialMetadataController>> m_live;
};

// The QML face of one asset's controller.
class AssetSocialMetadataView : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(AssetSocialMetadata)
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QString assetId READ assetId WRITE setAssetId NOTIFY assetIdChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY hasErrorChanged)
    Q_PROPERTY(bool isFavorite READ isFavorite NOTIFY isFavoriteChanged)
    Q_PROPERTY(QStringList reactions READ reactions NOTIFY reactionsChanged)

public:
    explicit AssetSocialMetadataView(QObject *parent = nullptr);

    AppScope *scope() const;
    void setScope(AppScope *scope);
    QString assetId() const { return m_assetId; }
    void setAssetId(const QString &assetId);
    bool loading() const;
    bool hasError() const;
    bool isFavorite() const;
    QStringList reactions() const;

    Q_INVOKABLE void toggleFavorite();
    Q_INVOKABLE void toggleReaction(const QString &emoji);

signals:
    void scopeChanged();
    void assetIdChanged();
    void loadingChanged();
    void hasErrorChanged();
    void isFavoriteChanged();
    void reactionsChanged();
    void favoriteFailed();
    void reactionFailed();

private:
    // Emits the NOTIFY of each property whose value changed since the last publish.
    void publish() { m_notifier.publish(*this); }
    void follow();
    QCoro::Task<void> run(bool favorite, QString emoji);

    QPointer<AppScope> m_scope;
    QString m_assetId;
    std::shared_ptr<AssetSocialMetadataController> m_controller;
    QMetaObject::Connection m_changed;
    QMetaObject::Connection m_switch;
    PropertyNotifier m_notifier;
};
