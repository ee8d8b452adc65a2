// The Tags and Folders sections of the details panel for the shown asset, or in batch mode for
// the pane's selection of several assets: their chips (with the library's current names and
// colours; in batch mode a tag or folder only some of the assets have is marked partial),
// removal from a chip, and the popups their add tiles open.
#pragma once

#include "core/utils/property_notifier.h"
#include "logic/assignment_logic.h"
#include "panel_rows.h"

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

class AppScope;
class AssetDetailsPanelState;
class DialogHost;

class AssetTagsDisplayState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AssetDetailsPanelState *details READ details WRITE setDetails NOTIFY detailsChanged)
    // The pane's selection of several assets instead of its one asset.
    Q_PROPERTY(bool batchMode READ batchMode WRITE setBatchMode NOTIFY batchModeChanged)
    // {id, name, color (text), starred, partial} per chip, in the section's order.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY chipsChanged)
    // The same chips as rows that change in place (the section's delegates are kept).
    Q_PROPERTY(PanelRows *chipRows READ chipRows CONSTANT)
    Q_PROPERTY(bool editable READ editable NOTIFY editableChanged)
    Q_PROPERTY(bool solid READ solid NOTIFY solidChanged)
    // The super tag groups the form shows as fields of their own (their tags stay out of the
    // chips): {groupId, name, tags: [{id, name, color}]}.
    Q_PROPERTY(QVariantList groupFields READ groupFields NOTIFY groupFieldsChanged)

public:
    explicit AssetTagsDisplayState(QObject *parent = nullptr);

    AssetDetailsPanelState *details() const { return m_details; }
    void setDetails(AssetDetailsPanelState *details);
    bool batchMode() const { return m_batchMode; }
    void setBatchMode(bool on);
    QVariantList chips() const { return m_chips; }
    PanelRows *chipRows() { return &m_chipRows; }
    bool editable() const;
    bool solid() const { return m_solid; }
    QVariantList groupFields() const { return m_groupFields; }

    // Opens the tag popup at the section's top-left corner (window coordinates).
    Q_INVOKABLE void openPopup(QPointF anchor, QSizeF window);
    Q_INVOKABLE void removeTag(const QString &tagId);
    // A group field's Add: the popup for that group alone, 30 px below the field's corner.
    Q_INVOKABLE void openGroupPopup(const QString &groupId, QPointF fieldCorner, QSizeF window);
    // A tag's colour text on the window's theme; the primary colour when it has none.
    Q_INVOKABLE QColor tagColor(const QString &text, const QColor &primary, const QColor &secondary, const QColor &error) const;

signals:
    void batchModeChanged();
    void editableChanged();
    void solidChanged();
    void detailsChanged();
    void chipsChanged();
    void groupFieldsChanged();

private:
    void follow();
    void rebuild();
    AppScope *scope() const;
    DialogHost *dialogs() const;

    // The selection the chips were built from, none outside batch mode.
    std::shared_ptr<assignment::BatchSelectionState> batch() const;

    QPointer<AssetDetailsPanelState> m_details;
    bool m_batchMode = false;
    bool m_shownEditable = false;
    QList<QMetaObject::Connection> m_connections;
    QVariantList m_chips;
    PanelRows m_chipRows{QVariantMap{{QStringLiteral("id"), QString()}, {QStringLiteral("name"), QString()},
                                     {QStringLiteral("color"), QString()}, {QStringLiteral("starred"), false},
                                     {QStringLiteral("assetCount"), 0}, {QStringLiteral("partial"), false}}};
    QVariantList m_groupFields;
    bool m_solid = false;
    PropertyNotifier m_notifier;
};

class AssetFolderDisplayState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AssetDetailsPanelState *details READ details WRITE setDetails NOTIFY detailsChanged)
    // The pane's selection of several assets instead of its one asset.
    Q_PROPERTY(bool batchMode READ batchMode WRITE setBatchMode NOTIFY batchModeChanged)
    // {id, name, icon, color (ARGB or undefined), path, partial} per chip.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY chipsChanged)
    // The same chips as rows that change in place (the section's delegates are kept).
    Q_PROPERTY(PanelRows *chipRows READ chipRows CONSTANT)
    Q_PROPERTY(bool editable READ editable NOTIFY editableChanged)

public:
    explicit AssetFolderDisplayState(QObject *parent = nullptr);

    AssetDetailsPanelState *details() const { return m_details; }
    void setDetails(AssetDetailsPanelState *details);
    bool batchMode() const { return m_batchMode; }
    void setBatchMode(bool on);
    QVariantList chips() const { return m_chips; }
    PanelRows *chipRows() { return &m_chipRows; }
    bool editable() const;

    Q_INVOKABLE void openPopup(QPointF anchor, QSizeF window);
    Q_INVOKABLE void removeFolder(const QString &folderId);
    Q_INVOKABLE void openFolder(const QString &folderId);
    // The chip's menu at `position` (window coordinates): open, rename, auto-tags, remove.
    Q_INVOKABLE void showChipMenu(const QString &folderId, QPointF position);

signals:
    void batchModeChanged();
    void editableChanged();
    void detailsChanged();
    void chipsChanged();

private:
    void follow();
    void rebuild();
    QCoro::Task<void> chipMenu(QString folderId, QPointF position);
    AppScope *scope() const;
    DialogHost *dialogs() const;

    // The selection the chips were built from, none outside batch mode.
    std::shared_ptr<assignment::BatchSelectionState> batch() const;

    QPointer<AssetDetailsPanelState> m_details;
    bool m_batchMode = false;
    bool m_shownEditable = false;
    QList<QMetaObject::Connection> m_connections;
    QVariantList m_chips;
    PanelRows m_chipRows{QVariantMap{{QStringLiteral("id"), QString()}, {QStringLiteral("name"), QString()},
                                     {QStringLiteral("icon"), QString()}, {QStringLiteral("color"), QVariant()},
                                     {QStringLiteral("path"), QString()}, {QStringLiteral("partial"), false}}};
    PropertyNotifier m_notifier;
};

// The folder chip's rename: the new name reaches the grid's copies only once the rename went
// through. Answers whether it did.
QCoro::Task<bool> renameFolderFromChip(QPointer<AppScope> scope, QString folderId, QString newName);
