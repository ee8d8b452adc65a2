// What the rail's view reads of one tab, as values QML reads whole: a filter chip, a tile with
// its reasons, a section of the Linked tab.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// A category of the filter row after "All".
struct ContextRailChip {
    Q_GADGET
    QML_VALUE_TYPE(contextRailChip)
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString labelMessage MEMBER labelMessage)
    Q_PROPERTY(QString color MEMBER color)
    Q_PROPERTY(bool selected MEMBER selected)

public:
    QString key; // "sharedTags"
    QString labelMessage;
    QString color;
    bool selected = false;
    bool operator==(const ContextRailChip &) const = default;
};

// One reason of a suggestion, on its tile.
struct ContextRailReason {
    Q_GADGET
    QML_VALUE_TYPE(contextRailReason)
    Q_PROPERTY(QString labelMessage MEMBER labelMessage)
    Q_PROPERTY(QString color MEMBER color)

public:
    QString labelMessage;
    QString color;
    bool operator==(const ContextRailReason &) const = default;
};

// One shown asset: a suggestion or a link.
struct ContextRailItem {
    Q_GADGET
    QML_VALUE_TYPE(contextRailItem)
    Q_PROPERTY(QString assetId MEMBER assetId)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString mimeType MEMBER mimeType)
    Q_PROPERTY(bool suggestion MEMBER suggestion)
    Q_PROPERTY(QString labelMessage MEMBER labelMessage)
    Q_PROPERTY(QString labelText MEMBER labelText)
    Q_PROPERTY(QString color MEMBER color)
    Q_PROPERTY(QString matchText MEMBER matchText)
    Q_PROPERTY(QString matchChip MEMBER matchChip)
    Q_PROPERTY(QList<ContextRailReason> reasons MEMBER reasons)
    Q_PROPERTY(int moreReasons MEMBER moreReasons)
    Q_PROPERTY(QStringList reasonLine MEMBER reasonLine)
    Q_PROPERTY(double aspect MEMBER aspect)
    Q_PROPERTY(QString relationshipId MEMBER relationshipId)
    Q_PROPERTY(bool inGrid MEMBER inGrid)
    Q_PROPERTY(bool hasMenu MEMBER hasMenu)
    Q_PROPERTY(bool selected MEMBER selected)

public:
    QString assetId;
    QString title;
    QString mimeType;
    bool suggestion = false;
    // The label: a message of the window's language, else a text shown as it is.
    QString labelMessage;
    QString labelText;
    QString color; // the category's legend colour
    QString matchText; // "87% match"
    QString matchChip; // "87%"
    QList<ContextRailReason> reasons; // the first three
    int moreReasons = 0;
    QStringList reasonLine; // the messages of the first two reasons
    double aspect = 1;
    QString relationshipId;
    bool inGrid = true;
    bool hasMenu = false;
    // The capture the web-link viewer shows.
    bool selected = false;
    bool operator==(const ContextRailItem &) const = default;
};

// A section of the Linked tab: a fixed title message, or a preset's `linkFlowSection` key.
struct ContextRailSection {
    Q_GADGET
    QML_VALUE_TYPE(contextRailSection)
    Q_PROPERTY(QString titleMessage MEMBER titleMessage)
    Q_PROPERTY(QString preset MEMBER preset)
    Q_PROPERTY(QList<ContextRailItem> tiles MEMBER tiles)

public:
    QString titleMessage;
    QString preset;
    QList<ContextRailItem> tiles;
    bool operator==(const ContextRailSection &) const = default;
};
