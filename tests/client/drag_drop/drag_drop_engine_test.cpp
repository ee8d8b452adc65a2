// Drags and drops against the real engine's library in a grid window: what a card's drag
// carries (the selection it is in, the folder view it leaves, its file, the preview's badge), folder
// drops that move or add with an Undo that takes them back, pseudo folders that change nothing,
// and the library's paste: a local file to the import queue, copied image bytes and a web link
// saved through the engine's import API.
#include "../asset_grid_frame/grid_window.h"
#include "api/api_server.h"
#include "api/assets/read.h"
#include "api/folders.h"
#include "api/init.h"
#include "api/settings.h"
#include "browser_import.h"
#include "core/grid/grid_selection.h"
#include "core/runtime/runtime_context.h"
#include "drag_drop_notifier.h"
#include "drag_state.h"
#include "draggable_asset_wrapper.h"
#include "import_queue.h"
#include "import_scope.h"
#include "localization/localization.h"
#include "support/temporary_libraries.h"
#include "widgets/quonta_snack_bar.h"
#include "window_imports.h"

#include <QBuffer>
#include <QMimeData>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>

namespace {

std::optional<Asset> read(const QString &id) { return quonta::waitFor(api::getAssetById(id)); }

QStringList membersOf(const QString &folderId)
{
    QStringList ids;
    for (const Asset &a : quonta::waitFor(api::getAssetsInFolder(folderId)))
        ids.append(a.id);
    ids.sort();
    return ids;
}

QStringList sorted(QStringList ids)
{
    ids.sort();
    return ids;
}

} // namespace

class DragDropEngineTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    GridWindow m_window;
    QStringList m_ids;
    QString m_folderA, m_folderB;

    QuontaSnackBar *toasts() { return m_window.stage.ui().snackBar(); }
    GridSelectionNotifier *selection() const { return GridScope::of(*m_window.scope).gridSelectionProvider(); }

private slots:
    void initTestCase()
    {
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("Drops"));
        QImage image(24, 16, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QImage other = image;
        other.fill(Qt::darkYellow);
        QImage third = image;
        third.fill(Qt::darkRed);
        m_ids = m_libraries.importPictures({{QStringLiteral("drops/one.png"), image},
                                            {QStringLiteral("drops/two #2.png"), other},
                                            {QStringLiteral("drops/three.png"), third}});
        QCOMPARE(m_ids.size(), 3);
        m_folderA = quonta::waitFor(api::createFolder({.name = QStringLiteral("A"), .parentId = std::nullopt})).id;
        m_folderB = quonta::waitFor(api::createFolder({.name = QStringLiteral("B"), .parentId = std::nullopt})).id;
        quonta::waitFor(api::addAssetsToFolder({.assetIds = {m_ids[0], m_ids[1]}, .folderId = m_folderA}));
        QVERIFY(m_window.open(QSize(900, 600)));
        QTRY_COMPARE_WITH_TIMEOUT(m_window.shownCount(), 3, 20000);
    }

    void cleanupTestCase() { m_window.close(); }

    void aCardsDragCarriesItsSelectionItsFolderViewAndItsFile()
    {
        DraggableAssetWrapper wrapper;
        wrapper.setScope(m_window.scope.get());
        wrapper.setAssetId(m_ids[1]);
        selection()->selectAll({m_ids[2], m_ids[0]});
        // Not in the selection: the card alone, its file offered.
        auto alone = wrapper.payload();
        QVERIFY(alone);
        QCOMPARE(alone->data.assetIds, QStringList{m_ids[1]});
        QVERIFY(!alone->data.sourceFolderId);
        QVERIFY(alone->file);
        QVERIFY(alone->file->path.endsWith(QStringLiteral(".png")));
        QVERIFY(QFileInfo::exists(alone->file->path));
        // One of the selection: all of it, in selection order; from a folder view, that folder.
        m_window.setFilter(AssetFilter::byFolderId(m_folderA));
        QTRY_COMPARE_WITH_TIMEOUT(m_window.shownCount(), 2, 20000);
        selection()->selectAll({m_ids[1], m_ids[0]});
        auto together = wrapper.payload();
        QVERIFY(together);
        QCOMPARE(together->data.assetIds, (QStringList{m_ids[1], m_ids[0]}));
        QCOMPARE(together->data.count, 2);
        QCOMPARE(together->data.sourceFolderId, std::optional<QString>(m_folderA));
        // The preview of more than one carries the count on a badge: red pixels in its middle.
        QImage card(100, 80, QImage::Format_ARGB32_Premultiplied);
        card.fill(Qt::white);
        const QImage badge = DraggableAssetWrapper::preview(card, 3);
        QCOMPARE(badge.size(), card.size());
        QVERIFY(qRed(badge.pixel(38, 40)) > 200 && qGreen(badge.pixel(38, 40)) < 100);
        QCOMPARE(DraggableAssetWrapper::preview(card, 1).pixel(38, 40), card.pixel(38, 40));
        selection()->deselectAll();
        m_window.setFilter(AssetFilter::all());
        QTRY_COMPARE_WITH_TIMEOUT(m_window.shownCount(), 3, 20000);
    }

    void aDragGestureOnACardRunsTheDrag()
    {
        // The grid's cards are wrapped: a press and a move past the drag distance start the
        // drag (the offscreen window's drag ends at once), the rubber band selects nothing.
        // A card on screen: the grid also keeps pooled cells that are hidden.
        const auto shownWrapper = [this]() -> QQuickItem * {
            const QRectF view(QPointF(0, 0), QSizeF(m_window.stage.window()->size()));
            for (DraggableAssetWrapper *w : m_window.grid->findChildren<DraggableAssetWrapper *>())
                if (w->isVisible() && w->width() > 40
                    && view.contains(w->mapToScene(QPointF(w->width() / 2, w->height() / 2))))
                    return w;
            return nullptr;
        };
        QQuickItem *wrapper = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((wrapper = shownWrapper()) != nullptr, 10000);
        selection()->deselectAll();
        QSignalSpy dragging(wrapper, SIGNAL(draggingChanged()));
        QSignalSpy active(&DragState::of(*m_window.scope), &DragState::activeChanged);
        QQuickWindow *window = m_window.stage.window();
        const QPoint from = wrapper->mapToScene(QPointF(wrapper->width() / 2, wrapper->height() / 2)).toPoint();
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 6; ++step)
            QTest::mouseMove(window, from + QPoint(step * 8, step * 4));
        QTRY_VERIFY_WITH_TIMEOUT(dragging.count() >= 2, 5000);
        QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(48, 24));
        QCOMPARE(active.count(), 2); // on, then off
        QVERIFY(!DragState::of(*m_window.scope).active());
        if (qEnvironmentVariableIsSet("QUONTA_TEST_PICTURES")) {
            const QRectF box = wrapper->mapRectToScene(wrapper->boundingRect());
            const QImage card = window->grabWindow().copy(box.toRect());
            DraggableAssetWrapper::preview(card, 3).save(qEnvironmentVariable("QUONTA_TEST_PICTURES") + QStringLiteral("/drag-preview.png"));
            window->grabWindow().save(qEnvironmentVariable("QUONTA_TEST_PICTURES") + QStringLiteral("/grid.png"));
        }
    }

    void folderDropsMoveOrAddAndUndoTakesThemBack()
    {
        DragDropNotifier notifier;
        notifier.setScope(m_window.scope.get());
        notifier.setToasts(toasts());
        QSignalSpy shown(toasts(), &QuontaSnackBar::shown);

        // Out of folder A's view onto B: moved; Undo moves them back.
        quonta::waitFor(notifier.dropOnFolder(m_folderB, DraggableAssetData::of({m_ids[0], m_ids[1]}, m_folderA)));
        QCOMPARE(membersOf(m_folderB), sorted({m_ids[0], m_ids[1]}));
        QCOMPARE(membersOf(m_folderA), QStringList());
        QCOMPARE(shown.value(0).value(0).toString(), QStringLiteral("Moved 2 assets to folder"));
        toasts()->lastAction()();
        QTRY_COMPARE_WITH_TIMEOUT(membersOf(m_folderA), sorted({m_ids[0], m_ids[1]}), 10000);
        QCOMPARE(membersOf(m_folderB), QStringList());

        // From no folder view, or onto the same folder: added; Undo takes each out again.
        quonta::waitFor(notifier.dropOnFolder(m_folderB, DraggableAssetData::of({m_ids[2]}, std::nullopt)));
        quonta::waitFor(notifier.dropOnFolder(m_folderA, DraggableAssetData::of({m_ids[0]}, m_folderA)));
        QCOMPARE(membersOf(m_folderB), QStringList{m_ids[2]});
        QCOMPARE(shown.value(1).value(0).toString(), QStringLiteral("Added 1 asset to folder"));
        shown.clear();
        quonta::waitFor(notifier.dropOnFolder(m_folderB, DraggableAssetData::of({m_ids[1]}, QStringLiteral("all"))));
        QCOMPARE(membersOf(m_folderB), sorted({m_ids[1], m_ids[2]}));
        toasts()->lastAction()();
        QTRY_COMPARE_WITH_TIMEOUT(membersOf(m_folderB), QStringList{m_ids[2]}, 10000);
        QCOMPARE(membersOf(m_folderA), sorted({m_ids[0], m_ids[1]}));

        // A pseudo folder changes no membership and says nothing.
        shown.clear();
        for (const char *none : {"all", "root", "null", "undefined", ""})
            quonta::waitFor(notifier.dropOnFolder(QString::fromLatin1(none), DraggableAssetData::of({m_ids[2]}, m_folderB)));
        QCOMPARE(membersOf(m_folderB), QStringList{m_ids[2]});
        QCOMPARE(shown.count(), 0);

        // A failure is toasted and leaves the notifier's error.
        quonta::waitFor(notifier.dropOnFolder(QStringLiteral("no-such-folder"), DraggableAssetData::of({m_ids[2]}, std::nullopt)));
        QVERIFY(shown.value(0).value(0).toString().startsWith(QStringLiteral("Failed: ")));
        QVERIFY(!notifier.error().isEmpty());
        QVERIFY(!notifier.busy());
    }

    void pasteQueuesFilesAndSavesWebItemsThroughTheEngine()
    {
        const quint16 port = quonta::waitFor(api::startApiServer());
        RuntimeScope::of(*m_window.scope).localServerStateProvider()->setPort(port);
        WindowImports imports;
        imports.setScope(m_window.scope.get());
        QImage copiedPicture(20, 20, QImage::Format_RGB32);
        copiedPicture.fill(QColor(12, 200, 99));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        copiedPicture.save(&buffer, "PNG");
        const QString local = m_libraries.filePath(QStringLiteral("drops/pasted.png"));
        copiedPicture.scaled(30, 30).save(local);

        QMimeData clipboard;
        clipboard.setUrls({QUrl::fromLocalFile(local)});
        clipboard.setData(QStringLiteral("image/png"), png);
        imports.setClipboard([&clipboard] { return &clipboard; });
        auto *queue = ImportScope::of(*m_window.scope).importQueueProvider();
        QSignalSpy queued(queue, &ImportQueueNotifier::stateChanged);
        const qsizetype before = quonta::waitFor(api::getAllAssets()).size();
        quonta::waitFor(imports.pasteNow());
        // The file went to the queue; the copied bytes were saved at once.
        QVERIFY(queued.count() > 0);
        QTRY_COMPARE_WITH_TIMEOUT(quonta::waitFor(api::getAllAssets()).size(), before + 2, 20000);

        // The same bytes again: the engine's duplicate, put to the user; without a dialog host
        // nothing is confirmed and nothing more is saved.
        QMimeData again;
        again.setData(QStringLiteral("image/png"), png);
        imports.setClipboard([&again] { return &again; });
        quonta::waitFor(imports.pasteNow());
        QCOMPARE(quonta::waitFor(api::getAllAssets()).size(), before + 2);

        // Text that is no web address: nothing to paste.
        QMimeData text;
        text.setText(QStringLiteral("just words"));
        imports.setClipboard([&text] { return &text; });
        quonta::waitFor(imports.pasteNow());
        QCOMPARE(quonta::waitFor(api::getAllAssets()).size(), before + 2);
    }

    // A drop on a locked folder is refused by the engine with its code, and the toast words the
    // refusal in the window's language: no English engine sentence behind a French prefix.
    void aDropOnALockedFolderIsRefusedInTheWindowsLanguage()
    {
        const QString vault = quonta::waitFor(api::createFolder({.name = QStringLiteral("Vault"), .parentId = std::nullopt})).id;
        quonta::waitFor(api::setMasterPassword(QStringLiteral("correct horse")));
        quonta::waitFor(api::setFolderPassword({.folderId = vault, .securityLevel = QStringLiteral("ui_only")}));
        quonta::waitFor(api::lockFolderSession(vault));
        DragDropNotifier notifier;
        QQmlEngine::setContextForObject(&notifier, qmlContext(m_window.grid));
        notifier.setScope(m_window.scope.get());
        notifier.setToasts(toasts());
        QSignalSpy shown(toasts(), &QuontaSnackBar::shown);
        const struct {
            const char *language;
            const char *toast;
        } rows[] = {
            {"en", "Failed: This folder is locked. Unlock it with its password first."},
            {"fr", "Échec : Ce dossier est verrouillé. Déverrouillez-le d’abord avec son mot de passe."},
        };
        for (const auto &row : rows) {
            m_window.stage.ui().localization()->apply(QString::fromLatin1(row.language));
            shown.clear();
            quonta::waitFor(notifier.dropOnFolder(vault, DraggableAssetData::of({m_ids[0]}, std::nullopt)));
            QCOMPARE(shown.count(), 1);
            QCOMPARE(shown.value(0).value(0).toString(), QString::fromUtf8(row.toast));
            m_window.stage.shoot(QStringLiteral("drop-locked-folder-") + QLatin1String(row.language));
        }
        m_window.stage.ui().localization()->apply(QStringLiteral("en"));
        quonta::waitFor(api::unlockFolderSession(vault));
        QCOMPARE(membersOf(vault), QStringList());
    }
};

QTEST_MAIN(DragDropEngineTest)
#include "drag_drop_engine_test.moc"
