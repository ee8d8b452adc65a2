// What one grid card shows and does, for its view: the card settings, its texts, whether it is
// the hovered card, and the inline rename with the check its text passes before the engine
// sees it. One per card; the view holds it.
#pragma once

#include "core/utils/property_notifier.h"
#include "core/utils/connection_list.h"
#include "card_asset.h"
#include "core/settings/view_settings.h"
#include "widgets/thumbnails/asset_thumbnail_sources.h"

#include <QCoroTask>
#include <QColor>
#include <memory>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class AssetCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(CardAsset asset READ asset WRITE setAsset NOTIFY assetChanged)
    // The card's picture: the model hands it the window's scope and the asset.
    Q_PROPERTY(AssetThumbnailSources *thumbnail READ thumbnail WRITE setThumbnail NOTIFY thumbnailChanged)
    Q_PROPERTY(LabelMode labelMode READ labelMode NOTIFY labelModeChanged)
    Q_PROPERTY(bool showReactionButton READ showReactionButton NOTIFY showReactionButtonChanged)
    Q_PROPERTY(bool showExtensionBadge READ showExtensionBadge NOTIFY showExtensionBadgeChanged)
    Q_PROPERTY(bool showDimensions READ showDimensions NOTIFY showDimensionsChanged)
    Q_PROPERTY(bool showFileSize READ showFileSize NOTIFY showFileSizeChanged)
    Q_PROPERTY(bool showTagPills READ showTagPills NOTIFY showTagPillsChanged)
    Q_PROPERTY(bool showCustomProperties READ showCustomProperties NOTIFY showCustomPropertiesChanged)
    Q_PROPERTY(bool showManagedIndicator READ showManagedIndicator NOTIFY showManagedIndicatorChanged)
    Q_PROPERTY(bool showColorShadow READ showColorShadow NOTIFY showColorShadowChanged)
    Q_PROPERTY(bool showDuration READ showDuration NOTIFY showDurationChanged)
    // Nothing to lay along the bottom: no label and no meta, tag or property rows.
    Q_PROPERTY(bool overlayEmpty READ overlayEmpty NOTIFY overlayEmptyChanged)
    Q_PROPERTY(QString assetId READ assetId NOTIFY assetIdChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY displayNameChanged)
    Q_PROPERTY(QString extension READ extension NOTIFY extensionChanged)
    Q_PROPERTY(QString durationText READ durationText NOTIFY durationTextChanged)
    Q_PROPERTY(QString metaLine READ metaLine NOTIFY metaLineChanged)
    Q_PROPERTY(bool isMissing READ isMissing NOTIFY isMissingChanged)
    Q_PROPERTY(bool isManaged READ isManaged NOTIFY isManagedChanged)
    Q_PROPERTY(int tagCount READ tagCount NOTIFY tagCountChanged)
    Q_PROPERTY(QStringList topTags READ topTags NOTIFY topTagsChanged)
    Q_PROPERTY(QStringList customChips READ customChips NOTIFY customChipsChanged)
    Q_PROPERTY(bool hovered READ hovered NOTIFY hoveredChanged)
    // The asset's dominant colour while the colour shadow is on; transparent otherwise and
    // while it is unknown.
    Q_PROPERTY(QColor dominantColor READ dominantColor NOTIFY dominantColorChanged)
    Q_PROPERTY(bool renaming READ renaming NOTIFY renamingChanged)

public:
    enum class LabelMode { Title, FileName, None };
    Q_ENUM(LabelMode)

    struct Dependencies {
        // The card settings, none while they load; empty: the scope's.
        std::function<std::optional<CenterPanelSettingsState>()> settings;
        // The library's tag groups, none while they load; empty: the scope's.
        std::function<std::optional<QList<TagGroup>>()> tagGroups;
        // Sends a checked new name; empty: the asset operations (title or file name by mode).
        std::function<QCoro::Task<void>(CardLabelMode, QString assetId, QString text)> rename;
    };

    explicit AssetCardModel(QObject *parent = nullptr);
    ~AssetCardModel() override;
    void setDependencies(Dependencies deps);

    AppScope *scope() const;
    void setScope(AppScope *scope);
    CardAsset asset() const { return m_asset; }
    void setAsset(const CardAsset &asset);
    AssetThumbnailSources *thumbnail() const { return m_thumbnail; }
    void setThumbnail(AssetThumbnailSources *thumbnail);

    LabelMode labelMode() const;
    bool showReactionButton() const { return m_settings.showReactionButton; }
    bool showExtensionBadge() const { return m_settings.showExtensionBadge; }
    bool showDimensions() const { return m_settings.showDimensions; }
    bool showFileSize() const { return m_settings.showFileSize; }
    bool showTagPills() const { return m_settings.showTagPills; }
    bool showCustomProperties() const { return m_settings.showCustomProperties; }
    bool showManagedIndicator() const { return m_settings.showManagedIndicator; }
    bool showColorShadow() const { return m_settings.showColorShadow; }
    bool showDuration() const { return m_settings.showDuration; }
    bool overlayEmpty() const;

    QString assetId() const { return m_asset.id(); }
    QString displayName() const;
    QString extension() const;
    QString durationText() const;
    QString metaLine() const;
    bool isMissing() const;
    bool isManaged() const;
    int tagCount() const;
    QStringList topTags() const;
    QStringList customChips() const;
    bool hovered() const { return m_hovered; }
    QColor dominantColor() const { return m_dominantColor; }
    bool renaming() const;

    // The name label was tapped: the card enters rename mode and its asset becomes the one
    // selection and the details panel's asset.
    Q_INVOKABLE void beginRename();
    // Enter, submit or the field losing focus. Once per rename: a commit outside rename mode
    // does nothing. A refused or failed name comes back as `renameFailed`.
    Q_INVOKABLE void commitRename(const QString &typed);

signals:
    void scopeChanged();
    void assetChanged();
    void assetIdChanged();
    void extensionChanged();
    void durationTextChanged();
    void isMissingChanged();
    void isManagedChanged();
    void tagCountChanged();
    void topTagsChanged();
    void thumbnailChanged();
    void labelModeChanged();
    void showReactionButtonChanged();
    void showExtensionBadgeChanged();
    void showDimensionsChanged();
    void showFileSizeChanged();
    void showTagPillsChanged();
    void showCustomPropertiesChanged();
    void showManagedIndicatorChanged();
    void showColorShadowChanged();
    void showDurationChanged();
    void overlayEmptyChanged();
    void displayNameChanged();
    void metaLineChanged();
    void customChipsChanged();
    void hoveredChanged();
    void dominantColorChanged();
    void renamingChanged();
    // The field should show the displayed name again; the view tells the user.
    void renameFailed();

private:
    // Emits the NOTIFY of each property whose value changed since the last publish.
    void publish() { m_notifier.publish(*this); }
    QCoro::Task<void> send(CardLabelMode mode, QString assetId, QString text);
    void follow();
    void readSettings();
    void readTagGroups();
    void readHover();
    void pushThumbnail();
    void watchDominantColor();
    void readDominantColor();

    Dependencies m_deps;
    QPointer<AppScope> m_scope;
    CardAsset m_asset;
    QPointer<AssetThumbnailSources> m_thumbnail;
    CenterPanelSettingsState m_settings;
    bool m_settingsLoaded = false;
    QHash<QString, TagGroup> m_groups;
    bool m_hovered = false;
    QColor m_dominantColor = Qt::transparent;
    std::shared_ptr<AsyncProvider<QColor>> m_dominant;
    QMetaObject::Connection m_dominantConnection;
    ConnectionList m_connections;
    ConnectionList m_libraryConnections;
    PropertyNotifier m_notifier;
};
