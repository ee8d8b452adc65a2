// The open library's region editors, one per image from its first use, and the region assets of
// each image by the selection they are cut from. A child of the library's scope, so a library
// switch drops every draft with it. The regions tool's session ending on an image resets that
// image's editor.
#pragma once

#include "core/providers/provider.h"
#include "features/semantic_media/data/semantic_media_repository.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class AppScope;
class RegionEditorController;

class RegionEditors : public QObject {
    Q_OBJECT

public:
    static RegionEditors &of(AppScope &scope);
    RegionEditors(AppScope &scope, QObject *library);

    // regionEditorProvider: the image's editor, kept as long as the library.
    RegionEditorController *regionEditorProvider(const QString &assetId);
    // regionAssetsBySelectionProvider: kept until invalidated.
    ProviderFamily<QString, AsyncProvider<RegionAssetsBySelection>> &regionAssetsBySelectionProvider() { return *m_regionAssets; }

private:
    void followSession();

    AppScope &m_scope;
    QHash<QString, QPointer<RegionEditorController>> m_editors;
    std::unique_ptr<ProviderFamily<QString, AsyncProvider<RegionAssetsBySelection>>> m_regionAssets;
    QString m_sessionAssetId; // the image the regions tool last worked on, empty when none
};
