// The merge dialog in an offscreen window against the real engine: what each view shows, and
// that failures are shown rather than looking like an empty library.
#include "merge_libraries.h"
#include "support/screenshots.h"

#include "library_merge_controller.h"
#include "library_merge_dialog.h"
#include "localization/localization.h"
#include "theme/theme_fonts.h"
#include "widgets/qml_dialog.h"
#include "widgets/window_ui.h"
#include "support/overlay_window.h"

#include <QDirIterator>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <QtQml/qqmlextensionplugin.h>

// Puts the merge dialog up in one offscreen window that the cases share, works it with synthesized
// clicks and controller calls, and reads back what its QML items show. open() starts a dialog and
// fills m_dialog and m_controller; a case then finds items by object name, presses them, and waits
// for the controller to settle before it compares. cleanup() closes a dialog that is still open
// and waits for m_closed, so the next case does not meet the former one. Each case begins with a
// new destination library, because photos left by an earlier import would be counted as
// duplicates.
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LibraryMergePlugin)

class MergeDialogTest : public QObject {
    Q_OBJECT
    MergeLibraries m_libs;
    // The window's language, theme and the rest behind the QML singletons, made before the engine.
    WindowUi m_ui{WindowUi::Dependencies{}};
    QQmlEngine m_engine;
    // Declared after the engine and so destroyed before it: the QML items in the window must not
    // outlive the engine that made them.
    std::unique_ptr<QQuickWindow> m_window;
    // Points into the window's item tree and is not owned here. It is null until initTestCase()
    // has made the window.
    QQuickItem *m_overlay = nullptr;
    // The case's answers to the dialogs the merge dialog opens over itself; empty: shown.
    DialogHost::Responder m_respond;
    // Both callbacks read the members when they are called, not when the host is made: the overlay
    // does not exist yet at construction, and the responder changes from case to case.
    DialogHost m_dialogs{{.overlay = [this] { return m_overlay; },
                          .responder = [this](const QString &type, const QVariantMap &properties) {
                              return m_respond ? m_respond(type, properties) : std::nullopt;
                          }}};
    // Turns null by itself once the dialog is destroyed, so cleanup() can test it after a case
    // that closed its dialog.
    QPointer<QObject> m_dialog;
    // Borrowed from the dialog's property. open() resets it first, so a failed opening leaves null
    // rather than the pointer of an earlier case.
    LibraryMergeController *m_controller = nullptr;
    bool m_closed = false;

    const AppLocalizations &texts() const { return m_ui.localization()->current(); }

    // A failed check in here returns from this helper alone and not from the calling case, which
    // is why the cases check m_controller again right after the call.
    void open()
    {
        m_closed = false;
        m_controller = nullptr;
        // The task starts at once, runs up to the co_await and gives control back here; the rest,
        // which sets the flag, runs when the dialog is done. The pointers are parameters and not
        // captures because the lambda is a temporary: parameters are copied into the coroutine's
        // frame, while captures would be gone after this statement.
        [](bool *closed, DialogHost *dialogs) -> QCoro::Task<void> {
            LibraryMergeController::Dependencies deps;
            deps.dialogs = dialogs;
            co_await LibraryMergeDialog::show(std::move(deps));
            *closed = true;
        }(&m_closed, &m_dialogs);
        QTRY_VERIFY(m_overlay->findChild<QObject *>(QStringLiteral("libraryMergeDialog")));
        m_dialog = m_overlay->findChild<QObject *>(QStringLiteral("libraryMergeDialog"));
        m_controller = m_dialog->property("controller").value<LibraryMergeController *>();
        QVERIFY(m_controller);
        // The dialog can be found before it has finished opening. Waiting for `opened` keeps the
        // size checks and clicks from meeting a popup still in transition.
        QTRY_VERIFY(m_dialog->property("opened").toBool());
    }

    // By object name in the visual tree: popup content sits in the window's overlay layer.
    QQuickItem *item(const char *name)
    {
        // Walks the tree breadth first. A visible match wins at once; failing that, the first
        // hidden one is returned, so a caller can still read a hidden item's properties. Null
        // means that no item has the name.
        QQuickItem *firstFound = nullptr;
        QList<QQuickItem *> pending{m_window->contentItem()};
        while (!pending.isEmpty()) {
            QQuickItem *i = pending.takeFirst();
            if (i->objectName() == QLatin1String(name)) {
                // Several items may carry one name, as the rows of a list do, so the search goes
                // on past hidden ones.
                if (i->isVisible())
                    return i;
                if (!firstFound)
                    firstFound = i;
            }
            pending.append(i->childItems());
        }
        return firstFound;
    }

    bool shown(const char *name)
    {
        // An item that was never created and one that is hidden both count as not shown.
        // isVisible() takes the parents into account, so an item in a hidden view is not shown
        // either.
        QQuickItem *i = item(name);
        return i && i->isVisible();
    }

    void click(QQuickItem *target)
    {
        // On null this marks the case as failed and returns, but the case itself runs on.
        QVERIFY(target);
        // Positioners and layouts place their items at the next polish; aim after it.
        QVERIFY(QQuickTest::qWaitForPolish(m_window.get()));
        // Aims at the item's middle in scene coordinates, which are the window's: an item of 100
        // by 40 placed at (200, 300) is pressed at (250, 320).
        const QPoint at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, at);
    }

    // Copies files with their relative paths, hidden ones too, and makes the folders they need; an
    // empty folder is not copied. Stops with false at the first failure. QFile::copy does not
    // overwrite, so the target should be new.
    static bool copyTree(const QString &from, const QString &to)
    {
        QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = QDir(to).filePath(QDir(from).relativeFilePath(file));
            if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(file, target))
                return false;
        }
        return true;
    }

    // Returns at once when no query is running, so it belongs after the action that starts one. It
    // tells that the query has ended, not that it succeeded.
    void waitForListing() { QTRY_VERIFY_WITH_TIMEOUT(!m_controller->isQueryingAssets(), 60000); }

    void shoot(const QString &name) { QVERIFY(testsupport::saveShot(m_window.get(), QStringLiteral("merge-%1.png").arg(name))); }

private slots:
    void initTestCase()
    {
        m_libs.setUp();
        registerThemeFonts();
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        // Comes before the window is made, since QML bindings read these singletons as soon as
        // they are created.
        m_ui.provideTo(m_engine);
        quonta_test::OverlayWindow host = quonta_test::OverlayWindow::make(m_engine, 900, 640);
        QVERIFY2(host.window, qPrintable(host.error));
        m_window = std::move(host.window);
        m_overlay = host.overlay;
    }

    void cleanup()
    {
        // An answer set by one case must not reach the dialogs of the next.
        m_respond = {};
        // aFailedImportIsShownAboveTheList() ends with its dialog open, as does a case that stops
        // at a failed check; those are closed here.
        if (m_dialog && !m_closed)
            QMetaObject::invokeMethod(m_dialog, "close");
        QTRY_VERIFY(m_closed);
    }

    void chooseListImportAndConfirm()
    {
        m_libs.openNewDestination();
        // The folder chooser answers with the library's database file, as a user might pick it.
        const QString chosen = QDir(m_libs.source).filePath(QStringLiteral("quonta_library.db"));
        // Answers the folder chooser alone. For other types nullopt lets the host show the dialog
        // as usual.
        m_respond = [chosen](const QString &type, const QVariantMap &) -> std::optional<QVariant> {
            if (type == QStringLiteral("FolderPickerDialog"))
                return QVariant(chosen);
            return std::nullopt;
        };
        open();
        QVERIFY(m_controller);
        QCOMPARE(m_dialog->property("width").toReal(), 450.0);
        QCOMPARE(m_dialog->property("height").toReal(), 400.0);
        QVERIFY(shown("selectSourceButton"));
        QVERIFY(!shown("sourceCard"));
        shoot(QStringLiteral("selector-empty"));

        click(item("selectSourceButton"));
        QTRY_VERIFY(shown("sourceCard"));
        // The answer was the database file, yet the state holds its folder:
        // "Source/quonta_library.db" becomes "Source".
        QCOMPARE(m_controller->state().sourceLibraryPath, std::optional<QString>(m_libs.source));
        QCOMPARE(item("sourceName")->property("text").toString(), QStringLiteral("Source"));
        QCOMPARE(item("sourcePath")->property("text").toString(), m_libs.source);
        waitForListing();
        shoot(QStringLiteral("selector"));

        click(item("crossImportButton"));
        waitForListing();
        QTRY_VERIFY(shown("assetList"));
        QTRY_COMPARE(m_dialog->property("width").toReal(), 650.0);
        QTRY_COMPARE(m_dialog->property("height").toReal(), 550.0);
        // The source has four photos and one lies in the locked folder, so three are listed, and
        // the three start out selected.
        QCOMPARE(item("assetList")->property("count").toInt(), 3);
        QCOMPARE(item("selectedCount")->property("text").toString(), QStringLiteral("3") + texts().libraryMergeSelectedSuffix());
        shoot(QStringLiteral("assets"));

        // Goes from three chosen to none, where importing is disabled, then to one by a tap on the
        // first visible row. That single asset is the one the report counts.
        click(item("deselectAllButton"));
        QTRY_COMPARE(m_controller->selectedCount(), 0);
        QVERIFY(!item("importSelectedButton")->isEnabled());
        QTRY_VERIFY(item("assetRow"));
        click(item("assetRow"));
        QTRY_COMPARE(m_controller->selectedCount(), 1);
        QVERIFY(item("importSelectedButton")->isEnabled());
        shoot(QStringLiteral("assets-one-chosen"));

        click(item("importSelectedButton"));
        QTRY_VERIFY_WITH_TIMEOUT(m_controller->hasReport(), 60000);
        QTRY_VERIFY(shown("reportSummary"));
        QCOMPARE(item("reportSummary")->property("text").toString(),
                 QStringLiteral("Successfully imported 1 assets. 0 duplicates skipped."));
        QVERIFY(!shown("errorsBox"));
        QTRY_COMPARE(m_dialog->property("width").toReal(), 450.0);
        shoot(QStringLiteral("report"));

        click(item("confirmButton"));
        QTRY_VERIFY(m_closed);
        QCOMPARE(m_controller->state(), LibraryMergeState()); // reset before closing
    }

    void failuresAreShownWhereTheyHappen()
    {
        m_libs.openNewDestination();
        open();
        QVERIFY(m_controller);
        // A new dialog starts without a source, whatever an earlier case had selected.
        QVERIFY(!m_controller->hasSource());
        // Goes straight to the controller, past the folder chooser, with a folder that exists but
        // holds no library.
        m_controller->selectSourceLibrary(m_libs.notALibrary);
        waitForListing();
        // The selector tells the failed listing at once, in place of its note.
        QTRY_VERIFY(shown("selectorError"));
        QCOMPARE(item("selectorErrorText")->property("text").toString(), m_controller->errorMessageText());
        QVERIFY(shown("crossImportButton"));

        // The asset list shows the error where the empty message would be, and no banner.
        click(item("crossImportButton"));
        waitForListing();
        QTRY_VERIFY(shown("emptyMessage"));
        QCOMPARE(item("emptyMessage")->property("text").toString(), m_controller->errorMessageText());
        // The prefix marks a failed listing. The wait after the merge button relies on it to tell
        // the two failures apart.
        QVERIFY(m_controller->errorMessageText().startsWith(texts().libraryMergeLoadFailed()));
        QVERIFY(!shown("errorBanner"));
        QVERIFY(!shown("selectorError"));
        shoot(QStringLiteral("listing-error"));

        // A failed merge returns to the selector with the engine's text.
        click(item("emptyCancelButton"));
        QTRY_VERIFY(shown("mergeButton"));
        click(item("mergeButton"));
        // The listing's error may still be set when the merge begins, so hasError() alone could be
        // true too early. The wait also asks for a text without the listing prefix, which is then
        // the merge's own.
        QTRY_VERIFY_WITH_TIMEOUT(!m_controller->isLoading() && m_controller->hasError()
                                     && !m_controller->errorMessageText().startsWith(texts().libraryMergeLoadFailed()),
                                 60000);
        QTRY_VERIFY(shown("selectorError"));
        QVERIFY(item("selectorErrorText")->property("text").toString().contains(QStringLiteral("Not a Quonta library")));
        QVERIFY(shown("mergeButton"));
        shoot(QStringLiteral("merge-error"));

        click(item("closeButton"));
        QTRY_VERIFY(m_closed);
    }

    void aFailedImportIsShownAboveTheList()
    {
        m_libs.openNewDestination();
        // A copy of the source that goes away between listing and importing.
        QTemporaryDir copies;
        const QString copy = QDir(copies.path()).filePath(QStringLiteral("Copy"));
        QVERIFY(copyTree(m_libs.source, copy));
        open();
        QVERIFY(m_controller);
        m_controller->selectSourceLibrary(copy);
        waitForListing();
        click(item("crossImportButton"));
        waitForListing();
        QTRY_VERIFY(shown("assetList"));
        // The list and its selection are already loaded and stay on screen; the import needs the
        // source's database again and fails without it.
        QVERIFY(QFile::remove(QDir(copy).filePath(QStringLiteral("quonta_library.db"))));

        click(item("importSelectedButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_controller->isLoading() && m_controller->hasError(), 60000);
        // Here the list has rows to keep, so the error goes into a banner above it rather than
        // taking the place of the empty message.
        QTRY_VERIFY(shown("errorBanner"));
        QCOMPARE(item("errorText")->property("text").toString(), m_controller->errorMessageText());
        QVERIFY(shown("assetList"));
        QVERIFY(!m_controller->hasReport());
        shoot(QStringLiteral("import-error"));
    }

    void theReportListsEachError()
    {
        // The destination already holds the first photo, which the merge then reports as the
        // duplicate: 2 imported, 1 skipped and 1 error account for the source's four photos.
        m_libs.openNewDestination(true);
        open();
        QVERIFY(m_controller);
        QVERIFY(!m_controller->hasSource());
        m_controller->selectSourceLibrary(m_libs.source);
        waitForListing();
        click(item("mergeButton"));
        // Also stops on an error, so the next check can print the engine's text instead of running
        // into the timeout.
        QTRY_VERIFY_WITH_TIMEOUT(m_controller->hasReport() || m_controller->hasError(), 20000);
        QVERIFY2(m_controller->hasReport(), qPrintable(m_controller->errorMessageText()));
        QTRY_VERIFY(shown("errorsBox"));
        QCOMPARE(item("reportSummary")->property("text").toString(),
                 QStringLiteral("Successfully imported 2 assets. 1 duplicates skipped."));
        QQuickItem *errors = item("errorList");
        QCOMPARE(errors->property("count").toInt(), 1);
        shoot(QStringLiteral("report-errors"));

        // A tap outside closes the dialog.
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QTRY_VERIFY(m_closed);
    }
};

QTEST_MAIN(MergeDialogTest)
#include "merge_dialog_test.moc"
