// The font preview's loading: reads the shown font asset (an encrypted one from the engine's
// file route with the library's headers, any other from disk), registers its bytes with the
// application's fonts once per asset id and content hash for the whole process, and tells the
// sheet the family and style to draw in, or why it cannot.
#pragma once

#include "core/utils/property_notifier.h"
#include "engine_types_assets.h"
#include "font_loading.h"
#include "loopback_get.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QNetworkRequest>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>

class AppScope;
class AssetDisplayViewState;
class QNetworkAccessManager;

Q_MOC_INCLUDE("asset_display_view_state.h")

// A font the process registered: the family and style Qt took from the file itself.
struct RegisteredFont {
    QString family;
    QString styleName;
};

// The registrations of this process by asset id and content hash. Qt's font database is itself
// one per process, so registering the same bytes again would only add a duplicate family.
// Answers none for bytes the font database refuses.
std::optional<RegisteredFont> registerAssetFont(const QString &assetId, const QString &contentHash, const QByteArray &bytes);

class FontPreviewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AssetDisplayViewState *viewer READ viewer WRITE setViewer NOTIFY viewerChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(Failure failure READ failure NOTIFY failureChanged)
    Q_PROPERTY(QString detail READ detail NOTIFY detailChanged)
    Q_PROPERTY(QString family READ family NOTIFY familyChanged)
    Q_PROPERTY(QString styleName READ styleName NOTIFY styleNameChanged)

public:
    enum class Status { Loading, Loaded, Failed };
    Q_ENUM(Status)
    enum class Failure { None, ServerNotReady, FolderLocked, FetchFailed, FileNotFound, LoadFailed };
    Q_ENUM(Failure)


    explicit FontPreviewState(QObject *parent = nullptr);
    ~FontPreviewState() override;

    AssetDisplayViewState *viewer() const { return m_viewer; }
    void setViewer(AssetDisplayViewState *viewer);
    Status status() const { return m_status; }
    Failure failure() const { return Failure(int(m_outcome.failure)); }
    QString detail() const { return m_outcome.detail; }
    QString family() const { return m_font.family; }
    QString styleName() const { return m_font.styleName; }

    // Tests answer the file route themselves; the real one goes to the engine.
    void setSend(LoopbackSend send) { m_send = std::move(send); }
    // Shows `asset` of the window `scope` (what the viewer does for its shown asset).
    void show(AppScope *scope, const Asset &asset);

signals:
    void viewerChanged();
    void statusChanged();
    void failureChanged();
    void detailChanged();
    void familyChanged();
    void styleNameChanged();

private:
    // Emits the NOTIFY of each property whose value changed since the last publish.
    void publish() { m_notifier.publish(*this); }
    void follow();
    void assetShown();
    void followServer();
    void serverChanged();
    void start();
    QCoro::Task<void> load(quint64 generation);
    QCoro::Task<LoopbackReply> fetch(QUrl url);
    void settle(quint64 generation, FontOutcome outcome, std::optional<RegisteredFont> font = std::nullopt);

    QPointer<AssetDisplayViewState> m_viewer;
    QPointer<AppScope> m_scope;
    std::optional<Asset> m_asset;
    QMetaObject::Connection m_serverConnection;
    QString m_assetKey; // id and content hash of the asset last loaded
    QString m_serverUrl;
    Status m_status = Status::Loading;
    FontOutcome m_outcome;
    RegisteredFont m_font;
    quint64 m_generation = 0;
    LoopbackSend m_send;
    QPointer<QNetworkAccessManager> m_network;
    QList<QMetaObject::Connection> m_connections;
    PropertyNotifier m_notifier;
};
