// The menu of one tag (a tag of a tag group's page, the grid's header while it shows one tag's
// assets): the view asks for it at the pointer and the picked id goes to
// `MenuActions::handleTagAction`. One per window, made in QML.
#pragma once

#include "menu_host.h"
#include "core/utils/color_resolver.h"
#include "engine_types_tags.h"
#include "widgets/context_menu_manager.h"

#include <QCoroTask>
#include <QPointF>
#include <optional>

class TagMenus : public MenuHost {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit TagMenus(QObject *parent = nullptr) : MenuHost(parent) {}

    // A secondary click on the tag `tagId` at `position` (window coordinates).
    Q_INVOKABLE void showTagMenu(const QString &tagId, QPointF position);
    // The same, awaitable (tests and the ones here); answers the picked id. With `assetId`, the
    // tag is one of that asset's (a chip of the details panel): the menu adds "Remove from
    // this Asset" and the asset's copy, paste and clear rows.
    QCoro::Task<std::optional<QString>> tagMenu(QString tagId, QPointF position, QString assetId = {});
    // A secondary click on the chip of the tag `tagId` of the asset `assetId`.
    Q_INVOKABLE void showAssetTagMenu(const QString &tagId, const QString &assetId, QPointF position);

    // A tag group row's secondary click (the Tags page's sidebar, the library sidebar).
    Q_INVOKABLE void showTagGroupMenu(const QString &groupId, QPointF position);
    QCoro::Task<std::optional<QString>> tagGroupMenu(QString groupId, QPointF position);
    // The Tags page background's secondary click.
    Q_INVOKABLE void showTagPageMenu(QPointF position);
    QCoro::Task<std::optional<QString>> tagPageMenu(QPointF position);

    // The details panel's Tags section, beside its chips: copy, paste and clear the tags of
    // the asset `assetId`.
    Q_INVOKABLE void showTagSectionMenu(const QString &assetId, QPointF position);
    QCoro::Task<std::optional<QString>> tagSectionMenu(QString assetId, QPointF position);

    MenuContext context() const { return hostContext(); }
    // The band above the tag's rows: parents named from `all`, the colour for `roles`.
    static ContextMenuTagHeader headerFor(const Tag &tag, const QList<Tag> &all, const AppLocalizations &texts, const ThemeColorRoles &roles,
                                          AppScope *scope);

private:
    // "copy_tags", "paste_tags" and "clear_tags" on the asset `assetId`.
    static bool isAssetTagsAction(const QString &id);
    static QCoro::Task<void> runAssetTagsAction(MenuContext context, QString id, QString assetId);
};
