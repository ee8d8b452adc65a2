// The state behind a tag group's page: the header (the group's name, icon, colour and cover
// picture), the group's tags as rows or cover cards with the tag selected on the page, and the
// cover picture of one tag.
#pragma once

#include "core/utils/property_notifier.h"
#include "core/models/list_model.h"
#include "engine_types_assets.h"
#include "tag_page_layout.h"
#include "theme/theme.h"
#include "widgets/thumbnails/asset_thumbnail_sources.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class AppLocalizations;
class AssetPreviewPathProvider;
class Localization;

// The representative asset of a tag: its own cover asset, else the cover asset of the first of
// its groups that has one, else the first asset carrying its name; nothing on any failure.
QCoro::Task<std::optional<Asset>> loadTagCoverAsset(Tag tag, std::optional<QList<TagGroup>> groups);

class TagListModel : public ListModel<Tag> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the tag group page")
public:
    explicit TagListModel(QObject *parent);
};

// The tag marked on the page; none while the page's tags are not shown.
class SuperTagGroupSelectedTag : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with the tags of a tag group page")
    Q_PROPERTY(QString tagId READ tagId WRITE setTagId NOTIFY tagIdChanged)
public:
    using QObject::QObject;
    QString tagId() const { return m_tagId; }
    void setTagId(const QString &id);
signals:
    void tagIdChanged();
private:
    QString m_tagId;
};

// Follows the open library's tag groups (and the library switch) for one group id.
class TagGroupFollower : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ANONYMOUS
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QString groupId READ groupId WRITE setGroupId NOTIFY groupIdChanged)
public:
    using QObject::QObject;
    AppScope *scope() const;
    void setScope(AppScope *scope);
    QString groupId() const { return m_groupId; }
    void setGroupId(const QString &id);
    void classBegin() override {}
    void componentComplete() override;

signals:
    void scopeChanged();
    void groupIdChanged();

protected:
    // The groups' state changed, or the inputs did.
    virtual void update() {}
    // The group when the groups are known (also the list before a reload); none otherwise.
    std::optional<TagGroup> knownGroup() const;
    const AppLocalizations &texts() const;
    Theme *theme() const { return m_theme; }
    bool complete() const { return m_complete; }
    QPointer<AppScope> m_scope;
    QString m_groupId;
    std::optional<QList<TagGroup>> m_knownGroups;

private:
    void follow();
    void groupsChanged();
    QPointer<QObject> m_groups;
    QPointer<Localization> m_localization;
    QPointer<Theme> m_theme;
    bool m_complete = false;
};

class SuperTagGroupHeaderState : public TagGroupFollower {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Content content READ content NOTIFY contentChanged)
    Q_PROPERTY(double headerHeight READ headerHeight NOTIFY headerHeightChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QString iconId READ iconId NOTIFY iconIdChanged)
    // Whether the icon id names an icon; the page shows a label outline for any other.
    Q_PROPERTY(bool iconKnown READ iconKnown NOTIFY iconKnownChanged)
    // The group's colour; the theme's primary colour for a group without one.
    Q_PROPERTY(QColor color READ color NOTIFY colorChanged)
    // The cover asset's cached preview (large, else medium, else small); empty while none exists.
    Q_PROPERTY(QUrl coverSource READ coverSource NOTIFY coverSourceChanged)
public:
    enum class Content { Loading, Error, Missing, Plain, Cover };
    Q_ENUM(Content)
    explicit SuperTagGroupHeaderState(QObject *parent = nullptr);
    ~SuperTagGroupHeaderState() override;

    Content content() const { return m_content; }
    double headerHeight() const { return tagGroupHeaderHeight(TagGroupHeaderContent(int(m_content))); }
    QString errorText() const { return m_errorText; }
    QString name() const { return m_group ? m_group->name : QString(); }
    QString iconId() const { return m_group ? m_group->icon.value_or(QString()) : QString(); }
    bool iconKnown() const;
    QColor color() const { return m_color; }
    QUrl coverSource() const { return m_coverSource; }

signals:
    void contentChanged();
    void headerHeightChanged();
    void errorTextChanged();
    void nameChanged();
    void iconIdChanged();
    void iconKnownChanged();
    void colorChanged();
    void coverSourceChanged();

protected:
    void update() override;

private:
    void followCover(const QString &assetId);
    void updateCover();

    Content m_content = Content::Loading;
    QString m_errorText;
    std::optional<TagGroup> m_group;
    QColor m_color;
    QString m_coverAssetId;
    std::shared_ptr<AssetPreviewPathProvider> m_preview;
    QPointer<QObject> m_coverLibrary;
    QUrl m_coverSource;
    PropertyNotifier m_notifier;
};
static_assert(int(SuperTagGroupHeaderState::Content::Cover) == int(TagGroupHeaderContent::Cover));

class SuperTagGroupTagsState : public TagGroupFollower {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TagListModel *tags READ tags CONSTANT)
    // The model's own count and loading flag, typed for the page.
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // Cover cards when the group asks for a picture of every tag, else rows.
    Q_PROPERTY(bool showCards READ showCards NOTIFY showCardsChanged)
    Q_PROPERTY(SuperTagGroupSelectedTag *superTagGroupSelectedTagProvider READ superTagGroupSelectedTagProvider CONSTANT)
public:
    explicit SuperTagGroupTagsState(QObject *parent = nullptr);
    ~SuperTagGroupTagsState() override;

    TagListModel *tags() const { return m_tags; }
    int count() const { return m_tags->count(); }
    bool loading() const { return m_tags->loading(); }
    QString errorText() const { return m_errorText; }
    bool showCards() const { return m_showCards; }
    SuperTagGroupSelectedTag *superTagGroupSelectedTagProvider() const { return m_selected; }

    Q_INVOKABLE int gridColumnCount(double width) const { return tagGridColumns(width).columns; }
    Q_INVOKABLE double gridCardWidth(double width) const { return tagGridColumns(width).cardWidth; }

signals:
    void countChanged();
    void loadingChanged();
    void errorTextChanged();
    void showCardsChanged();

protected:
    void update() override;

private:
    void followTags();
    void updateError();
    TagListModel *m_tags = nullptr;
    SuperTagGroupSelectedTag *m_selected = nullptr;
    std::shared_ptr<AsyncProvider<QList<Tag>>> m_source;
    QString m_followedGroup;
    QPointer<AppScope> m_followedScope;
    QPointer<QObject> m_followedLibrary;
    QString m_errorText;
    bool m_showCards = false;
};

// The cover picture of one tag: loading, then its representative asset handed to `thumbnail`,
// or the placeholder when there is none.
class TagCoverSource : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QString tagId READ tagId WRITE setTagId NOTIFY tagIdChanged)
    Q_PROPERTY(QString tagName READ tagName WRITE setTagName NOTIFY tagNameChanged)
    Q_PROPERTY(QString coverAssetId READ coverAssetId WRITE setCoverAssetId NOTIFY coverAssetIdChanged)
    Q_PROPERTY(QStringList groupIds READ groupIds WRITE setGroupIds NOTIFY groupIdsChanged)
    Q_PROPERTY(QString colorText READ colorText WRITE setColorText NOTIFY colorTextChanged)
    Q_PROPERTY(AssetThumbnailSources *thumbnail READ thumbnail WRITE setThumbnail NOTIFY thumbnailChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool hasTagColor READ hasTagColor NOTIFY hasTagColorChanged)
    Q_PROPERTY(QColor tagColor READ tagColorValue NOTIFY tagColorChanged)
public:
    enum class Status { Loading, Picture, Placeholder };
    Q_ENUM(Status)
    explicit TagCoverSource(QObject *parent = nullptr);

    AppScope *scope() const;
    void setScope(AppScope *scope);
    QString tagId() const { return m_tag.id; }
    void setTagId(const QString &id);
    QString tagName() const { return m_tag.name; }
    void setTagName(const QString &name);
    QString coverAssetId() const { return m_tag.coverAssetId.value_or(QString()); }
    void setCoverAssetId(const QString &id);
    QStringList groupIds() const { return m_tag.groupIds; }
    void setGroupIds(const QStringList &ids);
    QString colorText() const { return m_tag.color.value_or(QString()); }
    void setColorText(const QString &text);
    AssetThumbnailSources *thumbnail() const { return m_thumbnail; }
    void setThumbnail(AssetThumbnailSources *thumbnail);
    Status status() const { return m_status; }
    bool hasTagColor() const { return tagColor(m_tag.color).has_value(); }
    QColor tagColorValue() const { return tagColor(m_tag.color).value_or(QColor()); }

signals:
    void scopeChanged();
    void tagIdChanged();
    void tagNameChanged();
    void coverAssetIdChanged();
    void groupIdsChanged();
    void colorTextChanged();
    void thumbnailChanged();
    void hasTagColorChanged();
    void tagColorChanged();
    void statusChanged();

private:
    template<class T>
    static bool replace(T &field, const T &value)
    {
        if (field == value)
            return false;
        field = value;
        return true;
    }
    void changeInput();
    void checkPicture();
    void reload();
    void setStatus(Status status);
    QCoro::Task<void> run(quint64 generation);

    QPointer<AppScope> m_scope;
    QPointer<AssetThumbnailSources> m_thumbnail;
    Tag m_tag;
    std::optional<Asset> m_asset;
    Status m_status = Status::Loading;
    quint64 m_generation = 0;
    bool m_reloadQueued = false;
    PropertyNotifier m_notifier;
};
