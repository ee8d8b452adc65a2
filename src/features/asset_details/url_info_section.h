// The web-link part of the File Info section: the link card (source, domain, saved date and the
// captures' count or state), the saved captures as rows that choose what the web-link viewer
// shows, Retry when they could not be read, and whether the folded file card is open, per asset
// for the run. The captures come from the viewer's shared provider, so both show the same list.
#pragma once

#include "core/utils/property_notifier.h"
#include "panel_rows.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

class AssetDetailsPanelState;

Q_MOC_INCLUDE("asset_details_panel_state.h")

class UrlInfoSectionState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AssetDetailsPanelState *details READ details WRITE setDetails NOTIFY detailsChanged)
    Q_PROPERTY(bool isUrl READ isUrl NOTIFY isUrlChanged)
    // The link card's rows.
    Q_PROPERTY(InfoRowList *linkRows READ linkRows CONSTANT)
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)
    // The captures once read: {label, date}.
    Q_PROPERTY(QVariantList captures READ captures NOTIFY capturesChanged)
    Q_PROPERTY(bool fileInfoOpen READ fileInfoOpen NOTIFY fileInfoOpenChanged)

public:
    explicit UrlInfoSectionState(QObject *parent = nullptr);
    ~UrlInfoSectionState() override;

    AssetDetailsPanelState *details() const { return m_details; }
    void setDetails(AssetDetailsPanelState *details);
    bool isUrl() const { return !m_assetId.isEmpty(); }
    InfoRowList *linkRows() { return &m_linkRows; }
    bool failed() const { return m_failed; }
    QVariantList captures() const { return m_captures; }
    bool fileInfoOpen() const { return m_open.contains(m_assetId); }

    Q_INVOKABLE void retry();
    // The viewer shows that capture of this asset.
    Q_INVOKABLE void choose(int index);
    Q_INVOKABLE void toggleFileInfo();

signals:
    void isUrlChanged();
    void failedChanged();
    void capturesChanged();
    void fileInfoOpenChanged();
    void detailsChanged();

private:
    void follow();
    void rebuild();

    QPointer<AssetDetailsPanelState> m_details;
    QList<QMetaObject::Connection> m_connections;
    QMetaObject::Connection m_providerConnection;
    QString m_assetId;
    std::shared_ptr<void> m_watch;
    InfoRowList m_linkRows;
    QVariantList m_captures;
    QStringList m_captureIds;
    bool m_failed = false;
    QSet<QString> m_open;
    PropertyNotifier m_notifier;
};
