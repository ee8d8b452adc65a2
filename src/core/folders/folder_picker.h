// The window's folder picker as the asset menu opens it: the picker lives with the details
// panel, which links the menus, so it registers its opener here and the menus ask through this.
#pragma once

#include "core/utils/registered_opener.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

struct FolderPickRequest {
    QString assetId;
    // The folders the asset is in, ticked in the picker.
    QSet<QString> assignedIds;
    // A pick moves the asset there (and closes the picker); otherwise it adds or takes it out.
    bool move = false;
    // The view asking: the picker's texts and toasts.
    QObject *view = nullptr;
    // A selection's ids: the picker adds, takes out or moves them all (`assetId` is one of
    // them, whose folders are ticked). Empty: `assetId` alone.
    QStringList selectedIds;
};

// The picker opens in the middle of the window.
using FolderPicker = RegisteredOpener<FolderPickRequest>;
