// The batch dialogs as a user reaches them, over a real engine, its loopback API and a
// temporary library in an offscreen window: the panel's buttons open them, the engine previews
// and renames, the grid and the files carry the new names; photographed in both languages.
#include "../asset_details/details_panel_fixture.h"

#include "api/api_server.h"
#include "features/asset_details/batch_panel_state.h"
#include "features/batch_edit_dialogs/batch_rename_dialog.h"
#include "features/batch_edit_dialogs/batch_text_edit_dialog.h"

#include <QFileInfo>
#include <QTcpServer>
#include <QPointer>
#include <QSignalSpy>
#include <QtQuickTest/quicktest.h>

namespace {

QImage picture(QColor color)
{
    QImage image(QSize(96, 64), QImage::Format_RGB32);
    image.fill(color);
    return image;
}

} // namespace

class BatchDialogsFlowTest : public DetailsPanelFixture {
    Q_OBJECT

    BatchPanelState *batch() const { return m_panel->findChild<BatchPanelState *>(); }
    // A dialog is a child of the layer it is made in (the newest shown one); what it shows, of the dialog.
    QObject *dialogNamed(const char *name) const
    {
        QObject *shown = nullptr;
        for (QObject *o : m_stage.stage()->findChildren<QObject *>(QLatin1String(name)))
            if (o->property("visible").toBool())
                shown = o;
        return shown;
    }
    QQuickItem *overlayItem(const char *name) const
    {
        for (const char *dialog : {"batchRenameDialog", "batchTextEditDialog"})
            if (QObject *d = dialogNamed(dialog))
                if (auto *found = d->findChild<QQuickItem *>(QLatin1String(name)))
                    return found;
        return nullptr;
    }
    // Once the target is laid out and on screen (a section builds its rows after the selection).
    void tap(QQuickItem *target)
    {
        QVERIFY(target);
        const auto onScreen = [&] {
            if (!QQuickTest::qWaitForPolish(m_stage.window()) || target->width() <= 0 || target->height() <= 0)
                return false;
            for (const QQuickItem *i = target; i; i = i->parentItem())
                if (!i->isVisible())
                    return false;
            const QPoint centre = centreOf(target);
            return QRect(QPoint(), m_stage.window()->size()).contains(centre);
        };
        QTRY_VERIFY_WITH_TIMEOUT(onScreen(), 3000);
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, centreOf(target));
    }
    QString gridName(const QString &id) const
    {
        const std::optional<Asset> asset = GridScope::of(*m_scope).assetGridProvider()->loadedAsset(id);
        return asset ? asset->filename : QString();
    }
    void selectThree()
    {
        QVERIFY(m_feed->settle());
        showLibrary();
        selection()->selectMultiple(m_ids.mid(0, 3));
        QTRY_VERIFY_WITH_TIMEOUT(batch() && batch()->count() == 3 && batch()->loadedCount() == 3, 3000);
    }
    template<class State> State *openedState(const char *dialogName)
    {
        QObject *dialog = nullptr;
        [&] { QTRY_VERIFY_WITH_TIMEOUT((dialog = dialogNamed(dialogName)) != nullptr, 3000); }();
        return dialog ? dialog->property("state").value<State *>() : nullptr;
    }

private slots:
    void initTestCase()
    {
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("BatchDialogs"));
        m_ids = m_libraries.importPictures({{QStringLiteral("dawn.png"), picture(QColor("#1d5c8a"))},
                                            {QStringLiteral("noon.png"), picture(QColor("#3a7a3a"))},
                                            {QStringLiteral("dusk.png"), picture(QColor("#803060"))}});
        QCOMPARE(m_ids.size(), 3);
        QVERIFY(openPanel(QSize(1280, 1240), "AssetDetailsPanel { x: 900; width: 360; height: 1220 }",
                          [](const QString &, const QVariantMap &) -> std::optional<QVariant> { return std::nullopt; }));
        RuntimeScope::of(*m_scope).localServerStateProvider()->setPort(quonta::waitFor(api::startApiServer()));
    }
    void init() { french(false); }
    void cleanupTestCase()
    {
        m_stage.clear();
        m_panel = nullptr;
        m_feed.reset();
        m_scope.reset();
    }

    // An engine that takes the request and does not answer: the check stays on screen.
    void aPreviewUnderWayIsShown()
    {
        selectThree();
        auto *server = RuntimeScope::of(*m_scope).localServerStateProvider();
        const QString live = server->baseUrlText();
        QTcpServer silent; // takes connections, reads nothing, answers nothing
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        server->setPort(silent.serverPort());
        tap(item("batchRenameSelection"));
        auto *state = openedState<BatchRenameDialogState>("batchRenameDialog");
        QVERIFY(state);
        state->setText(QStringLiteral("-slow"));
        QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), 5000);
        QCOMPARE(state->previewArea(), QStringLiteral("loading"));
        m_stage.shoot(QStringLiteral("batch-rename-loading-en"));
        french(true);
        m_stage.shoot(QStringLiteral("batch-rename-loading-fr"));
        french(false);
        QCOMPARE(state->previewArea(), QStringLiteral("loading"));
        tap(overlayItem("batchRenameCancel"));
        QTRY_VERIFY_WITH_TIMEOUT(dialogNamed("batchRenameDialog") == nullptr, 3000);
        server->setPort(QUrl(live).port());
    }

    // No engine where the dialog looks for it: the preview says why, in the window's language.
    void aFailedPreviewIsShown()
    {
        selectThree();
        auto *server = RuntimeScope::of(*m_scope).localServerStateProvider();
        const QString live = server->baseUrlText();
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 closed = probe.serverPort();
        probe.close();
        server->setPort(closed);
        tap(item("batchRenameSelection"));
        auto *state = openedState<BatchRenameDialogState>("batchRenameDialog");
        QVERIFY(state);
        state->setText(QStringLiteral("x"));
        QTRY_COMPARE_WITH_TIMEOUT(state->previewArea(), QStringLiteral("error"), 10000);
        QVERIFY(state->errorText().startsWith(QStringLiteral("Could not reach the Quonta library service: ")));
        m_stage.shoot(QStringLiteral("batch-rename-failed-en"));
        french(true);
        QTRY_VERIFY_WITH_TIMEOUT(state->statusText() != QStringLiteral("Preview unavailable — review the message above."), 2000);
        state->setText(QStringLiteral("xy"));
        QTRY_VERIFY_WITH_TIMEOUT(state->errorText().startsWith(QStringLiteral("Impossible de joindre le service de bibliothèque Quonta :")), 10000);
        m_stage.shoot(QStringLiteral("batch-rename-failed-fr"));
        tap(overlayItem("batchRenameCancel"));
        QTRY_VERIFY_WITH_TIMEOUT(dialogNamed("batchRenameDialog") == nullptr, 3000);
        server->setPort(QUrl(live).port());
    }
    // Edit on the title -> the text dialog -> Apply: every selected asset's title, and the toast.
    void titleFromThePanel()
    {
        selectThree();
        tap(childNamed(item("batchPropertyTitle"), QStringLiteral("batchPropertyEdit")));
        auto *state = openedState<BatchTextEditDialogState>("batchTextEditDialog");
        QVERIFY(state);
        QCOMPARE(state->field(), QStringLiteral("title"));
        m_stage.shoot(QStringLiteral("batch-text-en"));
        state->setOperation(QStringLiteral("clear"));
        french(true);
        m_stage.shoot(QStringLiteral("batch-text-clear-fr"));
        french(false);
        state->setOperation(QStringLiteral("replace"));
        state->setValue(QStringLiteral("Summer"));
        QVERIFY(state->canApply());
        QSignalSpy shown(toasts(), &QuontaSnackBar::shown);
        // The dialog closes once the edit is through, and its state goes with it.
        const QPointer<BatchTextEditDialogState> open(state);
        tap(overlayItem("batchTextApply"));
        for (int i = 0; i < 3; ++i)
            QTRY_VERIFY2_WITH_TIMEOUT(stored(m_ids[i]).title == std::optional<QString>(QStringLiteral("Summer")),
                                      qPrintable(open ? open->errorText() : QString()), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 3000);
        QCOMPARE(shown.first().first().toString(), QStringLiteral("Updated 3 assets"));
        QTRY_COMPARE_WITH_TIMEOUT(batch()->titleValue(), QStringLiteral("Summer"), 5000);
    }

    // Close after a preview: nothing is read again and nothing is said.
    void closeAfterAPreviewChangesNothing()
    {
        selectThree();
        tap(item("batchRenameSelection"));
        auto *state = openedState<BatchRenameDialogState>("batchRenameDialog");
        QVERIFY(state);
        state->setText(QStringLiteral("-kept"));
        QTRY_COMPARE_WITH_TIMEOUT(state->previewArea(), QStringLiteral("table"), 5000);
        const int refreshes = GridScope::of(*m_scope).assetGridProvider()->refreshCount();
        QSignalSpy shown(toasts(), &QuontaSnackBar::shown);
        tap(overlayItem("batchRenameClose"));
        QTRY_VERIFY_WITH_TIMEOUT(dialogNamed("batchRenameDialog") == nullptr, 3000);
        QCoreApplication::processEvents();
        QCOMPARE(GridScope::of(*m_scope).assetGridProvider()->refreshCount(), refreshes);
        QVERIFY(shown.isEmpty());
        QCOMPARE(stored(m_ids[0]).filename, QStringLiteral("dawn.png"));
    }

    // The rename goes last: the pictures of renamed files are made again for a while, and the
    // window's change sets keep coming until they are.
    // Rename selection… -> the dialog -> a pattern previewed by the engine -> Rename: the files,
    // the rows and the grid carry the new names, and a toast counts them.
    void renameFromThePanel()
    {
        selectThree();
        tap(item("batchRenameSelection"));
        auto *state = openedState<BatchRenameDialogState>("batchRenameDialog");
        QVERIFY(state);
        QCOMPARE(state->count(), 3);
        QCOMPARE(state->statusKind(), QStringLiteral("setup"));
        m_stage.shoot(QStringLiteral("batch-rename-add-empty-en"));

        // The request waits for the pause in typing.
        state->setText(QStringLiteral("-edit"));
        QCOMPARE(state->previewArea(), QStringLiteral("loading"));
        QTRY_VERIFY2_WITH_TIMEOUT(state->previewArea() == QLatin1String("table"), qPrintable(state->errorText()), 5000);
        QCOMPARE(state->rows()->count(), 3);
        QCOMPARE(state->rows()->items().first().newFilename, QStringLiteral("dawn-edit.png"));
        m_stage.shoot(QStringLiteral("batch-rename-add-en"));

        state->setMode(QStringLiteral("replace"));
        state->setFind(QStringLiteral("n"));
        state->setReplaceWith(QStringLiteral("N"));
        QTRY_VERIFY2_WITH_TIMEOUT(state->previewArea() == QLatin1String("table"), qPrintable(state->errorText()), 5000);
        QCOMPARE(state->rows()->items().at(1).newFilename, QStringLiteral("NooN.png"));
        m_stage.shoot(QStringLiteral("batch-rename-replace-en"));

        // Every asset the same name: the engine's errors keep Rename off.
        state->setMode(QStringLiteral("pattern"));
        state->setPattern(QStringLiteral("same"));
        QTRY_COMPARE_WITH_TIMEOUT(state->statusKind(), QStringLiteral("attention"), 5000);
        QVERIFY(!state->canApply());
        QCOMPARE(state->rows()->items().first().error, QStringLiteral("A file with this name already exists"));
        m_stage.shoot(QStringLiteral("batch-rename-errors-en"));
        french(true);
        QTRY_COMPARE_WITH_TIMEOUT(state->statusText(), QStringLiteral("Certains noms de fichier doivent être corrigés avant de pouvoir renommer."), 2000);
        m_stage.shoot(QStringLiteral("batch-rename-errors-fr"));

        state->setPattern(QStringLiteral("day-{n}"));
        state->setPadding(2);
        QTRY_VERIFY_WITH_TIMEOUT(state->canApply(), 5000);
        m_stage.shoot(QStringLiteral("batch-rename-pattern-fr"));
        french(false);
        QTRY_COMPARE_WITH_TIMEOUT(state->statusText(), QStringLiteral("3 filename changes ready"), 2000);
        m_stage.shoot(QStringLiteral("batch-rename-pattern-en"));

        QSignalSpy shown(toasts(), &QuontaSnackBar::shown);
        tap(overlayItem("batchRenameApply"));
        QTRY_VERIFY_WITH_TIMEOUT(dialogNamed("batchRenameDialog") == nullptr, 10000);
        const QStringList expected{QStringLiteral("day-01.png"), QStringLiteral("day-02.png"), QStringLiteral("day-03.png")};
        for (int i = 0; i < 3; ++i) {
            const Asset asset = stored(m_ids[i]);
            QCOMPARE(asset.filename, expected[i]);
            QTRY_COMPARE_WITH_TIMEOUT(gridName(m_ids[i]), expected[i], 5000);
            QCOMPARE(QFileInfo(asset.filePath).fileName(), expected[i]);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 3000);
        QCOMPARE(shown.first().first().toString(), QStringLiteral("Renamed 3 assets"));
    }
};

QTEST_MAIN(BatchDialogsFlowTest)
#include "batch_dialogs_flow_test.moc"
