// The hover card of a tag: when it opens and closes (`TagHoverController`, one open card in the
// process) and what it shows (`TagHoverDetails`, read once when the card opens).
#pragma once

#include "core/utils/property_notifier.h"
#include "core/models/list_model.h"
#include "core/providers/provider.h"
#include "engine_types_tags.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// The open card's place beside its tag, in window coordinates. Below the tag `top` is the
// card's top edge; above it `bottomOffset` is its bottom edge's distance from the window's
// bottom. `originX` in alignment units: -1 the card's left edge, 1 its right edge.
class TagCardPlacement {
    Q_GADGET
    QML_VALUE_TYPE(tagCardPlacement)
    Q_PROPERTY(double left MEMBER left)
    Q_PROPERTY(double top MEMBER top)
    Q_PROPERTY(double bottomOffset MEMBER bottomOffset)
    Q_PROPERTY(bool above MEMBER above)
    Q_PROPERTY(double originX MEMBER originX)

public:
    double left = 0;
    double top = 0;
    double bottomOffset = 0;
    bool above = false;
    double originX = 0;
};

// The card's vertical box once its content's height is known.
class TagCardBox {
    Q_GADGET
    QML_VALUE_TYPE(tagCardBox)
    Q_PROPERTY(double top MEMBER top)
    Q_PROPERTY(double height MEMBER height)
    Q_PROPERTY(bool above MEMBER above)

public:
    double top = 0;
    double height = 0;
    bool above = false;
};

// One custom property the card lists.
struct TagCardProperty {
    QString name;
    QString value;
    bool operator==(const TagCardProperty &) const = default;
};

class TagCardPropertiesModel : public ListModel<TagCardProperty> {
    Q_OBJECT
    QML_ANONYMOUS
    // The rows' number, typed for qmllint (the template base is not a QML type).
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit TagCardPropertiesModel(QObject *parent = nullptr)
        : ListModel<TagCardProperty>({{"name", [](const TagCardProperty &p) { return QVariant(p.name); }},
                                      {"value", [](const TagCardProperty &p) { return QVariant(p.value); }}},
                                     [](const TagCardProperty &p) { return p.name; }, parent)
    {
    }
};
class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class TagHoverController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The tag settings are read from it; without one the defaults hold.
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    // The tag's stored asset count: a tag without assets opens no card.
    Q_PROPERTY(int storedCount READ storedCount WRITE setStoredCount NOTIFY storedCountChanged)
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)

public:
    explicit TagHoverController(QObject *parent = nullptr);
    ~TagHoverController() override;

    AppScope *scope() const;
    void setScope(AppScope *scope);
    int storedCount() const { return m_storedCount; }
    void setStoredCount(int count);
    // Hover cards on and the tag has assets.
    bool active() const;
    bool isOpen() const { return m_open; }

    // The pointer over the tag, and over its card.
    Q_INVOKABLE void triggerEntered();
    Q_INVOKABLE void triggerExited();
    Q_INVOKABLE void cardEntered();
    Q_INVOKABLE void cardExited();
    // Closes at once (the tag's view goes away).
    Q_INVOKABLE void close();
    // The card's place for a tag at `trigger` (window coordinates) in a window of `window`.
    Q_INVOKABLE TagCardPlacement place(QRectF trigger, QSizeF window) const;
    // The card's vertical box once its content is `contentHeight` high.
    Q_INVOKABLE TagCardBox fit(QRectF trigger, QSizeF window, double contentHeight) const;

signals:
    void scopeChanged();
    void storedCountChanged();
    void activeChanged();
    void openChanged();

private:
    void show();
    void hide();
    void setOpen(bool open);
    bool cardsOn() const;
    int delayMs() const;

    QPointer<AppScope> m_scope;
    QMetaObject::Connection m_settingsConnection;
    int m_storedCount = 0;
    bool m_open = false;
    bool m_hoveringTrigger = false;
    bool m_hoveringCard = false;
    QTimer m_showTimer;
    QTimer m_graceTimer;
};

class TagHoverDetails : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QString tagId READ tagId WRITE setTagId NOTIFY tagIdChanged)
    // Shown until the tag's own record arrives.
    Q_PROPERTY(int fallbackCount READ fallbackCount WRITE setFallbackCount NOTIFY fallbackCountChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(int assetCount READ assetCount NOTIFY assetCountChanged)
    Q_PROPERTY(bool starred READ starred NOTIFY starredChanged)
    Q_PROPERTY(QString description READ description NOTIFY descriptionChanged)
    Q_PROPERTY(QString coverAssetId READ coverAssetId NOTIFY coverAssetIdChanged)
    Q_PROPERTY(QString colorText READ colorText NOTIFY colorTextChanged)
    Q_PROPERTY(QStringList groupIds READ groupIds NOTIFY groupIdsChanged)
    Q_PROPERTY(QString groupNames READ groupNames NOTIFY groupNamesChanged)
    Q_PROPERTY(QStringList parentNames READ parentNames NOTIFY parentNamesChanged)
    // {name, value} per custom property, in schema order.
    Q_PROPERTY(TagCardPropertiesModel *properties READ properties CONSTANT)
    // The file of the tag's representative asset when it is a video and the tag settings play
    // videos (a path, or its credentialed address when encrypted); empty for any other asset,
    // none, while it loads or with the setting off.
    Q_PROPERTY(QString videoSource READ videoSource NOTIFY videoSourceChanged)
    // The tag settings' card volume, 0..1, read as the card opened.
    Q_PROPERTY(double videoVolume READ videoVolume NOTIFY videoVolumeChanged)
    // Its width ÷ height; 0 when a side is unknown.
    Q_PROPERTY(double videoAspect READ videoAspect NOTIFY videoAspectChanged)

public:
    explicit TagHoverDetails(QObject *parent = nullptr) : QObject(parent) { m_notifier.prime(*this); }

    AppScope *scope() const;
    void setScope(AppScope *scope);
    QString tagId() const { return m_tagId; }
    void setTagId(const QString &id);
    int fallbackCount() const { return m_fallbackCount; }
    void setFallbackCount(int count);

    bool loaded() const { return m_tag.has_value(); }
    QString name() const { return m_tag ? m_tag->name : QString(); }
    // The engine's live count once it answered, else the stored one.
    int assetCount() const { return m_liveCount ? *m_liveCount : m_tag ? int(m_tag->assetCount) : m_fallbackCount; }
    bool starred() const { return m_tag && m_tag->isStarred; }
    QString description() const { return m_tag ? m_tag->description.value_or(QString()) : QString(); }
    QString coverAssetId() const { return m_tag ? m_tag->coverAssetId.value_or(QString()) : QString(); }
    QString colorText() const { return m_tag ? m_tag->color.value_or(QString()) : QString(); }
    QStringList groupIds() const { return m_tag ? m_tag->groupIds : QStringList(); }
    QString groupNames() const { return m_groupNames.join(QStringLiteral(", ")); }
    QStringList parentNames() const { return m_parentNames; }
    TagCardPropertiesModel *properties() const { return m_properties; }
    QString videoSource() const { return m_videoSource; }
    double videoAspect() const { return m_videoAspect; }
    double videoVolume() const { return m_videoVolume; }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void scopeChanged();
    void tagIdChanged();
    void fallbackCountChanged();
    void loadedChanged();
    void nameChanged();
    void assetCountChanged();
    void starredChanged();
    void descriptionChanged();
    void coverAssetIdChanged();
    void colorTextChanged();
    void groupIdsChanged();
    void groupNamesChanged();
    void parentNamesChanged();
    void videoSourceChanged();
    void videoAspectChanged();
    void videoVolumeChanged();

private:
    // Emits the NOTIFY of each property whose value changed since the last publish.
    void publish() { m_notifier.publish(*this); }
    void load();
    // Names and properties from the library's groups and tags as they stand.
    void derive();
    // The live count of the tag's name, followed while the card shows.
    void followCount();
    // The representative asset, for the card's video.
    void loadFirstAsset();

    QPointer<AppScope> m_scope;
    QString m_tagId;
    int m_fallbackCount = 0;
    bool m_complete = false;
    quint64 m_generation = 0;
    std::optional<Tag> m_tag;
    QStringList m_groupNames;
    QStringList m_parentNames;
    TagCardPropertiesModel *m_properties = new TagCardPropertiesModel(this);
    QList<QMetaObject::Connection> m_connections;
    std::shared_ptr<AsyncProvider<int>> m_count;
    // The last count it answered: a recount in flight keeps it rather than falling back.
    std::optional<int> m_liveCount;
    QString m_videoSource;
    double m_videoAspect = 0;
    double m_videoVolume = 0.5;
    PropertyNotifier m_notifier;
};
