// The hover card of a tag: when it opens and closes (`TagHoverController`, one open card in the
// process) and what it shows (`TagHoverDetails`, read once when the card opens).
#pragma once

#include "core/providers/provider.h"
#include "engine_types_tags.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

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
    // The card's place for a tag at `trigger` (window coordinates) in a window of `window`:
    // left, top, bottomOffset, above, originX.
    Q_INVOKABLE QVariantMap place(QRectF trigger, QSizeF window) const;
    // The card's vertical box once its content is `contentHeight` high: {top, height, above}.
    Q_INVOKABLE QVariantMap fit(QRectF trigger, QSizeF window, double contentHeight) const;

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
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY inputsChanged)
    Q_PROPERTY(QString tagId READ tagId WRITE setTagId NOTIFY inputsChanged)
    // Shown until the tag's own record arrives.
    Q_PROPERTY(int fallbackCount READ fallbackCount WRITE setFallbackCount NOTIFY inputsChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(int assetCount READ assetCount NOTIFY changed)
    Q_PROPERTY(bool starred READ starred NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(QString coverAssetId READ coverAssetId NOTIFY changed)
    Q_PROPERTY(QString colorText READ colorText NOTIFY changed)
    Q_PROPERTY(QStringList groupIds READ groupIds NOTIFY changed)
    Q_PROPERTY(QString groupNames READ groupNames NOTIFY changed)
    Q_PROPERTY(QStringList parentNames READ parentNames NOTIFY changed)
    // {name, value} per custom property, in schema order.
    Q_PROPERTY(QVariantList properties READ properties NOTIFY changed)

public:
    using QObject::QObject;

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
    QVariantList properties() const { return m_properties; }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void inputsChanged();
    void changed();

private:
    void load();
    // Names and properties from the library's groups and tags as they stand.
    void derive();
    // The live count of the tag's name, followed while the card shows.
    void followCount();

    QPointer<AppScope> m_scope;
    QString m_tagId;
    int m_fallbackCount = 0;
    bool m_complete = false;
    quint64 m_generation = 0;
    std::optional<Tag> m_tag;
    QStringList m_groupNames;
    QStringList m_parentNames;
    QVariantList m_properties;
    QList<QMetaObject::Connection> m_connections;
    std::shared_ptr<AsyncProvider<int>> m_count;
    // The last count it answered: a recount in flight keeps it rather than falling back.
    std::optional<int> m_liveCount;
};
