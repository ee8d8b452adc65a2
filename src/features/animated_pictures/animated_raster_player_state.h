// The state behind AnimatedRasterPlayer.qml: which kind of picture an asset is and where it is
// read from, the GIF player or the WebP view's controller that plays it, the playback scope it
// attaches to, and the snapshots it publishes there. Snapshots made in one event-loop turn are
// published once, at the end of the turn, carrying the latest state.
#pragma once

#include "core/utils/property_notifier.h"
#include "animated_raster_playback.h"
#include "core/pictures/preview_paths.h"
#include "core/utils/connection_list.h"
#include "animation_state.h"
#include "gif_player.h"
#include "engine_types_assets.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class QNetworkAccessManager;

class AnimatedRasterPlayerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QString source READ explicitSource WRITE setExplicitSource NOTIFY sourceChanged)
    Q_PROPERTY(QString playbackScopeId READ playbackScopeId WRITE setPlaybackScopeId NOTIFY playbackScopeIdChanged)

    Q_PROPERTY(Kind kind READ kind NOTIFY kindChanged)
    Q_PROPERTY(QString resolvedSource READ resolvedSourceText NOTIFY resolvedSourceChanged)
    Q_PROPERTY(QUrl url READ url NOTIFY urlChanged)
    Q_PROPERTY(QUrl thumbnailUrl READ thumbnailUrl NOTIFY thumbnailUrlChanged)
    Q_PROPERTY(GifPlayer *gifPlayer READ gifPlayer NOTIFY gifPlayerChanged)
    Q_PROPERTY(bool webpUpdateSeen READ webpUpdateSeen NOTIFY webpUpdateSeenChanged)

public:
    enum class Kind { None, Gif, Webp, Other };
    Q_ENUM(Kind)

    explicit AnimatedRasterPlayerState(QObject *parent = nullptr);
    ~AnimatedRasterPlayerState() override;

    AppScope *scope() const;
    void setScope(AppScope *scope);
    const std::optional<Asset> &asset() const { return m_asset; }
    void setAsset(const Asset &asset);
    QString explicitSource() const { return m_explicitSource; }
    void setExplicitSource(const QString &source);
    QString playbackScopeId() const { return m_scopeId; }
    void setPlaybackScopeId(const QString &id);
    // The address player for GIFs; by default one of this object's own.
    void setNetwork(QNetworkAccessManager *network) { m_network = network; }

    Kind kind() const { return m_source ? m_kind : Kind::None; }
    const std::optional<QString> &resolvedSource() const { return m_source; }
    QString resolvedSourceText() const { return m_source.value_or(QString()); }
    QUrl url() const;
    QUrl thumbnailUrl() const;
    GifPlayer *gifPlayer() const { return m_gif; }
    bool webpUpdateSeen() const { return m_webpUpdateSeen; }
    WebpAnimationController *webpController() const { return m_webp; }
    AnimatedRasterPlaybackController *attachedController() const { return m_controller.get(); }

    // Called by the WebP view with each controller it makes.
    Q_INVOKABLE void setWebpController(WebpAnimationController *controller);

    void play();
    void pause();
    void toggle();
    void seekToProgress(double fraction);
    bool isPlaying() const;
    bool isInitialized() const;
    std::chrono::milliseconds position() const;
    std::chrono::milliseconds duration() const;
    AnimatedRasterPlaybackSnapshot currentSnapshot() const;

signals:
    void scopeChanged();
    void sourceChanged();
    void playbackScopeIdChanged();
    void kindChanged();
    void resolvedSourceChanged();
    void urlChanged();
    void thumbnailUrlChanged();
    void gifPlayerChanged();
    void webpUpdateSeenChanged();

private:
    // Emits the NOTIFY of each property whose value changed since the last publish.
    void publish() { m_notifier.publish(*this); }
    void reconfigure();
    void configurePlayer();
    void attachToScope();
    void detachFromScope();
    void disposeGifPlayer();
    void publishSnapshot();
    void publishPending();
    void handleWebpUpdate();
    OriginalFileContext fileContext() const;

    QPointer<AppScope> m_scope;
    std::optional<Asset> m_asset;
    QString m_explicitSource;
    QString m_scopeId;
    QNetworkAccessManager *m_network = nullptr;

    Kind m_kind = Kind::None;
    std::optional<QString> m_source;
    QPointer<GifPlayer> m_gif;
    QPointer<WebpAnimationController> m_webp;
    QMetaObject::Connection m_webpConnection;
    std::shared_ptr<AnimatedRasterPlaybackController> m_controller;
    ConnectionList m_follow;
    bool m_webpUpdateSeen = false;
    bool m_publishScheduled = false;
    std::optional<AnimatedRasterPlaybackSnapshot> m_pending;
    bool m_disposed = false;
    PropertyNotifier m_notifier;
};

namespace AnimatedRaster {
// By the file name's extension, compared in lower case; ".apng" and everything that is neither
// GIF nor WebP is Other (the generic image view).
AnimatedRasterPlayerState::Kind kindOf(const QString &fileName);
// The explicit source when not empty; an encrypted original's loopback address with the
// library's credentials (none without a session); a file path that is absolute, or any path
// while no library is open, as it is; else the path under the library.
std::optional<QString> resolveSource(const Asset &asset, const QString &explicitSource, const OriginalFileContext &context);
} // namespace AnimatedRaster
