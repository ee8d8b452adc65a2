// Which hover preview a card's asset gets: decided by its file name's extension and its animated
// flag, and none while an internal drag runs (the layer comes back when the drag ends).
#pragma once

#include "core/utils/connection_list.h"
#include "features/asset_grid/cards/card_asset.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class HoverEntry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(CardAsset asset READ asset WRITE setAsset NOTIFY assetChanged)
    Q_PROPERTY(Kind kind READ kind NOTIFY kindChanged)

public:
    enum class Kind { None, Video, Image, Audio };
    Q_ENUM(Kind)

    explicit HoverEntry(QObject *parent = nullptr);

    AppScope *scope() const;
    void setScope(AppScope *scope);
    CardAsset asset() const { return m_asset; }
    void setAsset(const CardAsset &asset);
    Kind kind() const { return m_kind; }

signals:
    void scopeChanged();
    void assetChanged();
    void kindChanged();

private:
    void update();

    QPointer<AppScope> m_scope;
    CardAsset m_asset;
    Kind m_kind = Kind::None;
    ConnectionList m_connections;
};
