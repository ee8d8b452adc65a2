// The manifest review against the real engine on a temporary library: the import menu's row
// opens the review, and the import it settles brings in only the chosen folders and the assets
// that lie in them; the narrowed copy is gone once the import has ended.
#include "api/assets/read.h"
#include "api/folders.h"
#include "core/grid/grid_scope.h"
#include "core/grid/media_versions.h"
#include "core/navigation/navigation_scope.h"
#include "core/navigation/tag_view_state.h"
#include "core/providers/app_scope.h"
#include "core/tags/tags_scope.h"
#include "features/asset_import/import_pack_service.h"
#include "features/asset_import/window_imports.h"
#include "support/temporary_libraries.h"
#include "widgets/qml_dialog.h"

#include <QFile>
#include <QImage>
#include <QTest>

namespace {

QStringList folderNames(const QList<Folder> &folders)
{
    QStringList names;
    for (const Folder &f : folders) {
        names.append(f.name);
        names.append(folderNames(f.children));
    }
    return names;
}

QStringList assetNames()
{
    QStringList names;
    for (const Asset &a : quonta::waitFor(api::getAllAssets()))
        names.append(a.filename);
    names.sort();
    return names;
}

} // namespace

class QimportReviewEngineTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    std::function<QVariant(QimportDialogModel &)> m_review;

private slots:
    void initTestCase()
    {
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("Review"));
    }

    void theMenuRowImportsOnlyTheChosenFolders()
    {
        QStringList paths;
        for (int i = 0; i < 3; ++i) {
            QImage image(12, 12, QImage::Format_RGB32);
            image.fill(qRgb(40 * i + 20, 200 - 50 * i, 7 * i));
            paths.append(m_libraries.filePath(QStringLiteral("p%1.png").arg(i)));
            QVERIFY(image.save(paths.last()));
        }
        const QString manifest = m_libraries.filePath(QStringLiteral("trip.qimport"));
        QFile file(manifest);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(R"({"folders": [{"external_id": "t", "name": "Trip"}, {"external_id": "d", "name": "Day one", "parent_external_id": "t"},
                                                   {"external_id": "o", "name": "Outtakes"}],
                                      "tags": ["sea"],
                                      "assets": [{"path": "%1", "folder_external_ids": ["d"], "tags": ["sea"]},
                                                 {"path": "%1.gone", "folder_external_ids": ["d"]},
                                                 {"path": "%2", "folder_external_ids": ["o"]},
                                                 {"path": "%3", "folder_external_ids": ["t"]}]})")
                       .arg(paths[0], paths[1], paths[2])
                       .toUtf8());
        file.close();

        QStringList shown;
        DialogHost dialogs({.overlay = {},
                            .responder = [&](const QString &type, const QVariantMap &properties) -> std::optional<QVariant> {
                                shown.append(type);
                                if (type == QLatin1String("MenuFileDialog"))
                                    return QVariant(manifest);
                                if (type != QLatin1String("QimportDialog"))
                                    return QVariant();
                                auto *model = properties.value(QStringLiteral("model")).value<QimportDialogModel *>();
                                return model ? m_review(*model) : QVariant();
                            },
                            .preferences = {}});
        AppScope scope;
        WindowImports imports;
        imports.setScope(&scope);
        imports.setDialogs(&dialogs);

        QString copyPath;
        m_review = [&](QimportDialogModel &model) {
            model.pickFile(); // the file dialog answers at once
            if (model.folderCount() != 3 || model.tagCount() != 1 || model.assetCount() != 4)
                return QVariant();
            // "Day one" alone: its parent comes along, the asset lying only in the parent does not.
            model.folderTree()->toggle(QStringLiteral("t"));
            model.folderTree()->toggle(QStringLiteral("d"));
            model.folderTree()->toggle(QStringLiteral("o"));
            if (!model.start())
                return QVariant();
            copyPath = model.request().args.path;
            return QVariant(QStringLiteral("started"));
        };
        // What the screens hold before: the tag lists loaded, the Tags page on its starred tags.
        int imagesCleared = 0;
        GridScope::of(scope).setDecodedImageCacheClearer([&] { ++imagesCleared; });
        const int thumbnailsBefore = GridScope::of(scope).thumbnailVersionProvider()->versionFor(QStringLiteral("*"));
        TagsScope &tags = TagsScope::of(scope);
        QTRY_VERIFY_WITH_TIMEOUT(tags.uncategorizedTagsProvider()->state().hasValue() && tags.starredTagsProvider()->state().hasValue()
                                     && tags.sectionedTagsProvider()->state().hasValue(),
                                 10000);
        QVERIFY(tags.uncategorizedTagsProvider()->state().value().isEmpty());
        NavigationScope::of(scope).tagViewStateProvider()->selectStarred();
        auto *progress = imports.findChild<PackImportProgressNotifier *>();
        QVERIFY(progress);

        imports.importFrom(QStringLiteral("qimport"), QString());
        QCOMPARE(shown, (QStringList{"QimportDialog", "MenuFileDialog"}));
        QVERIFY(copyPath != manifest && QFile::exists(copyPath));
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(copyPath), 20000);
        QCOMPARE(assetNames(), QStringList{"p0.png"});
        QCOMPARE(folderNames(quonta::waitFor(api::getFolderTree())), (QStringList{"Trip", "Day one"}));

        // The screens read again: the new tag among the uncategorized, the Tags page back on
        // every tag, the decoded pictures and every thumbnail made anew.
        QTRY_VERIFY_WITH_TIMEOUT(tags.uncategorizedTagsProvider()->state().hasValue()
                                     && tags.uncategorizedTagsProvider()->state().value().size() == 1,
                                 10000);
        QCOMPARE(tags.uncategorizedTagsProvider()->state().value().first().name, QStringLiteral("sea"));
        QVERIFY(NavigationScope::of(scope).tagViewStateProvider()->state() == TagViewSelection::all());
        QVERIFY(imagesCleared > 0);
        QVERIFY(GridScope::of(scope).thumbnailVersionProvider()->versionFor(QStringLiteral("*")) > thumbnailsBefore);
        // The missing file failed the import in part; the finished import still leaves the strip.
        QVERIFY(progress->state().hasError);
        QTRY_VERIFY_WITH_TIMEOUT(!progress->state().isVisible, 10000);
    }

    // Closed without a start, nothing is imported and the menu's next review starts afresh.
    void closingImportsNothing()
    {
        m_libraries.openNext(QStringLiteral("Closed"));
        DialogHost dialogs({.overlay = {}, .responder = [](const QString &, const QVariantMap &) { return std::optional<QVariant>(QVariant()); }, .preferences = {}});
        AppScope scope;
        WindowImports imports;
        imports.setScope(&scope);
        imports.setDialogs(&dialogs);
        const std::optional<QimportDialogResult> result = quonta::waitFor(imports.reviewManifest({}));
        QVERIFY(!result);
        QVERIFY(assetNames().isEmpty());
    }
};

QTEST_MAIN(QimportReviewEngineTest)
#include "qimport_review_engine_test.moc"
