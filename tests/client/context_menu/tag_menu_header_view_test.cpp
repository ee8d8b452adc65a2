// A tag's menu opened by a right click on its tile of the Tags page, wired as the window wires
// it, in an offscreen window over a temporary library: the band above the rows shows the tag's
// picture (its cover asset looked up by id), name and star, colour dot and asset count in the
// window's language, description and parent chips, and leaves out what the tag does not have.
// Pictures in English and French go to $QUONTA_SHOT_DIR when it is set.
#include "api/tags/write.h"
#include "bridge/wait_for.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "features/icons/icon_resolver.h"
#include "localization/localization.h"
#include "support/scene_items.h"
#include "support/screenshots.h"
#include "support/host_window.h"
#include "support/temporary_libraries.h"
#include "tag_menus.h"
#include "theme/theme_fonts.h"
#include "widgets/qml_dialog.h"
#include "widgets/thumbnails/asset_thumbnail_sources.h"
#include "widgets/thumbnails/cover_asset_picture.h"
#include "widgets/thumbnails/decoded_image_cache.h"
#include "widgets/thumbnails/thumbnail_image_provider.h"
#include "widgets/window_ui.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Quonta_WorkspaceBarsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_TagsPagePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_TagHoverPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_CenterControlPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ContextMenuPlugin)

namespace {

constexpr int kWait = 10000;

constexpr auto kHost = R"(
import QtQuick
import QtQuick.Window
import Quonta.Core
import Quonta.Widgets
import Quonta.TagsPage
import Quonta.ContextMenu
Window {
    id: host
    width: 1000; height: 700; visible: true
    property AppScope scope: null
    property DialogHost dialogs: null
    property alias overlay: overlay
    TagMenus {
        id: tagMenus
        scope: host.scope
        dialogs: host.dialogs
    }
    QuontaAppBackdrop {
        anchors.fill: parent
        QuontaGlassContainer {
            anchors.fill: parent
            surface: QuontaGlassContainer.Canvas
            TagsView {
                anchors.fill: parent
                scope: host.scope
                dialogs: host.dialogs
                onTagMenuRequested: (tagId, position) => tagMenus.showTagMenu(tagId, position)
            }
        }
    }
    Item { id: overlay; anchors.fill: parent; z: 100 }
}
)";

constexpr auto kDescription = "Follows white rabbits down holes, asks about everything and keeps every answer she finds "
                              "in a small notebook full of maps.";

QQuickItem *findItem(QQuickItem *root, const QString &name) { return root ? quonta_test::shownItem(root, name) : nullptr; }

QList<QQuickItem *> findAll(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    if (!root)
        return found;
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name && child->isVisible())
            found << child;
        found << findAll(child, name);
    }
    return found;
}

QPoint centreOf(QQuickItem *item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }

} // namespace

class TagMenuHeaderViewTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    std::unique_ptr<AppScope> m_scope;
    // Before the window's engine: its image thread may still ask the cache.
    DecodedImageCache m_cache{DecodedImageCache::Dependencies{}};
    quonta_test::HostWindow m_host;
    QString m_cover;

    QQuickItem *overlay() const { return m_host.overlay(); }
    QQuickItem *header() const
    {
        return findItem(findItem(overlay(), QStringLiteral("quontaContextMenu")), QStringLiteral("tagContextMenuHeader"));
    }
    QString textOf(const QString &name) const
    {
        QQuickItem *item = findItem(header(), name);
        return item ? item->property("text").toString() : QString();
    }
    QQuickItem *tile(const QString &name) const
    {
        for (QQuickItem *item : findAll(m_host.window->contentItem(), QStringLiteral("tagTile")))
            if (item->property("name").toString() == name)
                return item;
        return nullptr;
    }
    void rightClick(const QString &tagName)
    {
        QQuickItem *target = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((target = tile(tagName)) != nullptr, kWait);
        QTest::mouseClick(m_host.window.get(), Qt::RightButton, {}, centreOf(target));
        QTRY_VERIFY_WITH_TIMEOUT(header() != nullptr && textOf(QStringLiteral("tagMenuHeaderName")) == tagName, kWait);
    }
    int pictureStatus() const
    {
        QQuickItem *picture = findItem(header(), QStringLiteral("tagMenuHeaderPicture"));
        return picture ? picture->property("status").toInt() : -1;
    }

private slots:
    void initTestCase()
    {
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("TagHeader"));
        QImage image(32, 32, QImage::Format_RGB32);
        image.fill(QColor(0xE9, 0x1E, 0x63));
        const QStringList assets = m_libraries.importPictures({{QStringLiteral("h/a.png"), image}, {QStringLiteral("h/b.png"), image}});
        QCOMPARE(assets.size(), 2);
        m_cover = assets.first();
        Tag wonderland;
        wonderland.name = QStringLiteral("Wonderland");
        const QString parent = quonta::waitFor(api::createTagWithRelationships({.groupIds = {}, .parentIds = {}, .tag = wonderland}));
        Tag alice;
        alice.name = QStringLiteral("Alice");
        const QString aliceId = quonta::waitFor(api::createTagWithRelationships({.groupIds = {}, .parentIds = {parent}, .tag = alice}));
        quonta::waitFor(api::updateTagBasicInfo({.newColor = QStringLiteral("#e91e63"), .newCoverAssetId = m_cover,
                                                 .newDescription = QString::fromUtf8(kDescription), .newName = QStringLiteral("Alice"),
                                                 .tagId = aliceId}));
        quonta::waitFor(api::addTagToAssets({.assetIds = assets, .group = QStringLiteral("General"), .tagId = aliceId}));
        quonta::waitFor(api::updateTagStarredStatus({.isStarred = true, .tagId = aliceId}));
        Tag bob;
        bob.name = QStringLiteral("Bob");
        quonta::waitFor(api::createTagWithRelationships({.groupIds = {}, .parentIds = {}, .tag = bob}));

        m_scope = std::make_unique<AppScope>();
        // The library's path tells the picture where the cover's files are.
        RuntimeScope::of(*m_scope).bridgeInitializationProvider()->markInitialized();
        QTRY_VERIFY_WITH_TIMEOUT(!RuntimeScope::of(*m_scope).libraryPathSyncProvider()->state().value_or(QString()).isEmpty(), kWait);
        m_host.prepare();
        ThumbnailImageProvider::installInto(m_host.engine, m_cache);
    }

    void init()
    {
        QVERIFY2(m_host.open(kHost, m_scope.get()), qPrintable(m_host.error));
    }

    void cleanup()
    {
        m_host.close();
    }

    void languages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("French") << "fr";
    }

    // Everything the tag has: its cover picture, star, colour, count, description and parent.
    void aFullTagsHeader_data() { languages_data(); }
    void aFullTagsHeader()
    {
        QFETCH(QString, language);
        m_host.ui.localization()->apply(language);
        rightClick(QStringLiteral("Alice"));
        QCOMPARE(textOf(QStringLiteral("tagMenuHeaderCount")),
                 language == QLatin1String("fr") ? QStringLiteral("2 ressources") : QStringLiteral("2 assets"));
        QVERIFY(findItem(header(), QStringLiteral("tagMenuHeaderStar")));
        QQuickItem *dot = findItem(header(), QStringLiteral("tagMenuHeaderColor"));
        QVERIFY(dot);
        QCOMPARE(dot->property("color").value<QColor>(), QColor(QStringLiteral("#e91e63")));
        QCOMPARE(textOf(QStringLiteral("tagMenuHeaderDescription")), QString::fromUtf8(kDescription));
        // Two lines at most: the long description is cut, not grown.
        QQuickItem *description = findItem(header(), QStringLiteral("tagMenuHeaderDescription"));
        QVERIFY(description->property("truncated").toBool());
        QStringList parents;
        for (QQuickItem *name : findAll(header(), QStringLiteral("tagMenuHeaderParentName")))
            parents << name->property("text").toString();
        QCOMPARE(parents, QStringList{QStringLiteral("Wonderland")});
        QTRY_COMPARE_WITH_TIMEOUT(pictureStatus(), int(CoverAssetPicture::Status::Picture), kWait);
        // The header sits above the first row, inside the panel.
        QQuickItem *firstRow = findItem(overlay(), QStringLiteral("contextMenuRow_filter_tag"));
        QVERIFY(firstRow);
        QVERIFY(header()->mapToScene(QPointF(0, header()->height())).y() <= firstRow->mapToScene(QPointF(0, 0)).y() + 0.5);
        QVERIFY(testsupport::saveShot(m_host.window.get(), QStringLiteral("tag-menu-header-%1.png").arg(language)));
        QTest::keyClick(m_host.window.get(), Qt::Key_Escape);
    }

    // A tag with nothing but its name: the tag icon, no star, dot, description or chips.
    void aBareTagsHeader()
    {
        m_host.ui.localization()->apply(QStringLiteral("en"));
        rightClick(QStringLiteral("Bob"));
        QCOMPARE(textOf(QStringLiteral("tagMenuHeaderCount")), QStringLiteral("0 assets"));
        for (const QString &absent : {QStringLiteral("tagMenuHeaderStar"), QStringLiteral("tagMenuHeaderColor"),
                                      QStringLiteral("tagMenuHeaderDescription"), QStringLiteral("tagMenuHeaderParents")})
            QVERIFY2(!findItem(header(), absent), qPrintable(absent));
        QCOMPARE(pictureStatus(), int(CoverAssetPicture::Status::None));
        QTest::keyClick(m_host.window.get(), Qt::Key_Escape);
    }

    // The picture's lookup: no id, an id the engine does not know, a real asset; a change of id
    // while a lookup runs answers for the last id only; a library switch reads the id again.
    void thePictureFollowsItsLookup()
    {
        CoverAssetPicture picture;
        AssetThumbnailSources thumbnail;
        picture.setScope(m_scope.get());
        picture.setThumbnail(&thumbnail);
        QCOMPARE(picture.status(), CoverAssetPicture::Status::None);
        picture.setAssetId(QStringLiteral("no-such-asset"));
        QCOMPARE(picture.status(), CoverAssetPicture::Status::Loading);
        QTRY_COMPARE_WITH_TIMEOUT(picture.status(), CoverAssetPicture::Status::Missing, kWait);
        picture.setAssetId(QStringLiteral("also-missing"));
        picture.setAssetId(m_cover);
        QTRY_COMPARE_WITH_TIMEOUT(picture.status(), CoverAssetPicture::Status::Picture, kWait);
        QCOMPARE(thumbnail.asset()->id, m_cover);
        QTest::qWait(200);
        QCOMPARE(picture.status(), CoverAssetPicture::Status::Picture);
        picture.setAssetId(QString());
        QCOMPARE(picture.status(), CoverAssetPicture::Status::None);
        // A library switch follows the id into the new library, which does not hold it. Last:
        // the cases above use this library.
        picture.setAssetId(m_cover);
        QTRY_COMPARE_WITH_TIMEOUT(picture.status(), CoverAssetPicture::Status::Picture, kWait);
        m_libraries.openNext(QStringLiteral("Elsewhere"));
        m_scope->resetForLibrarySwitch();
        QTRY_COMPARE_WITH_TIMEOUT(picture.status(), CoverAssetPicture::Status::Missing, kWait);
    }
};

QTEST_MAIN(TagMenuHeaderViewTest)
#include "tag_menu_header_view_test.moc"
