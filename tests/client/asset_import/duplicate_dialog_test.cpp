// The duplicate dialog in a window, reached the way an import reaches it: a question published on
// the duplicate channel, the host shows the dialog, real clicks answer it. With and without ranked
// candidates, in English and French. QUONTA_SHOT_DIR keeps a picture of each.
#include "dialog_window.h"
#include "support/scene_items.h"
#include "support/screenshots.h"
#include "features/asset_import/duplicate_question_host.h"
#include "localization/localization.h"
#include "widgets/qml_dialog.h"
#include "widgets/window_ui.h"

#include <QDir>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

// Drives the duplicate dialog from question to answer without an import queue or engine. Each test
// builds its own notifier and host, with a stubbed asset fetch, over a window opened once and
// shared by the whole class. It publishes a resolver, finds items by name, clicks them, then
// awaits the completer it kept from that resolver. Because the dialog host is shared too, a row
// that leaves its dialog up would be seen by the next one.
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetImportPlugin)

namespace {

// Only id, name and size vary. The fixed tags, sunset and beach, differ from the ones the resolver
// requests, so the two sides of the question do not carry the same tags.
Asset asset(const QString &id, const QString &name, qint64 size)
{
    Asset a;
    a.id = id;
    a.filename = name;
    a.fileSize = size;
    a.mimeType = QStringLiteral("image/png");
    a.importedAt = QStringLiteral("2026-02-01T08:00:00Z");
    a.tagNames = QStringList{QStringLiteral("sunset"), QStringLiteral("beach")};
    Folder f;
    f.id = QStringLiteral("f1");
    f.name = QStringLiteral("Trips");
    a.folders = {f};
    return a;
}

} // namespace

class DuplicateDialogTest : public QObject {
    Q_OBJECT
    quonta_test::DuplicateDialogWindow m_shown;
    // These three are references into m_shown, so m_shown has to stay declared above them. They
    // bind to the smart pointers themselves, not to what those hold, and so still hold good after
    // open() has run.
    WindowUi &m_ui = m_shown.ui;
    std::unique_ptr<QQuickWindow> &m_window = m_shown.window;
    std::unique_ptr<DialogHost> &m_dialogs = m_shown.dialogs;
    QTemporaryDir m_files;
    QString m_newFile;

    // Looks the item up afresh on each call; the tests read null as "not on screen", which is how
    // they wait for the dialog to appear or go.
    QQuickItem *item(const QString &name) { return quonta_test::shownItem(m_window->contentItem(), name); }
    void click(const QString &name)
    {
        // Layout settles during polish, so a click point worked out earlier could miss an item
        // that is about to move.
        QVERIFY(QQuickTest::qWaitForPolish(m_window.get()));
        QQuickItem *target = item(name);
        QVERIFY2(target, qPrintable(name));
        // The click takes window coordinates, hence the mapping of the item's own centre: an
        // unscaled 100 by 40 item at (20, 30) is clicked at (70, 50).
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier,
                          target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }
    void shoot(const QString &name)
    {
        QVERIFY(testsupport::saveShot(m_window.get(), QStringLiteral("duplicate-dialog-%1.png").arg(name)));
    }

private slots:
    void initTestCase()
    {
        const QString failure = m_shown.open();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QImage picture(96, 64, QImage::Format_RGB32);
        picture.fill(QColor(40, 120, 200));
        m_newFile = m_files.filePath(QStringLiteral("beach.png"));
        QVERIFY(picture.save(m_newFile));
    }

    void answeredByClicks_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("ranked");
        QTest::newRow("en exact") << "en" << false;
        QTest::newRow("en ranked") << "en" << true;
        QTest::newRow("fr exact") << "fr" << false;
        QTest::newRow("fr ranked") << "fr" << true;
    }

    void answeredByClicks()
    {
        QFETCH(QString, language);
        QFETCH(bool, ranked);
        m_ui.localization()->apply(language);
        // Read after apply(), so the expected labels are in the row's language.
        const AppLocalizations &texts = m_ui.localization()->current();

        DuplicateResolverNotifier duplicates;
        // Declared after the notifier it points to, so it is destroyed first.
        DuplicateQuestionHost host({.duplicates = &duplicates,
                                    .fetchAsset = [](QString id) -> QCoro::Task<std::optional<Asset>> {
                                        // The library copy "e" is 1536 bytes and any other id
                                        // 4096, so the candidates differ in size as well as name.
                                        co_return asset(id, id + QStringLiteral("-beach.png"), id == QLatin1String("e") ? 1536 : 4096);
                                    },
                                    .showDialog = {},
                                    .libraryContext = {},
                                    .texts = {}});
        host.setDialogs(m_dialogs.get());
        DuplicateResolver resolver;
        resolver.existingAssetId = QStringLiteral("e");
        resolver.newFilePath = m_newFile;
        resolver.fileHash = QStringLiteral("h");
        resolver.requestedTagNames = {QStringLiteral("holiday"), QStringLiteral("Holiday")};
        resolver.requestedFolderNames = {QStringLiteral("Inbox")};
        // The first candidate is the existing asset itself, and "c2" is the only other choice.
        // Unranked rows leave the list as the resolver made it.
        if (ranked)
            resolver.candidates = {{.assetId = "e", .confidence = 100, .signals_ = {"exact_sha256", "SameFileSize"}},
                                   {.assetId = "c2", .confidence = 82, .signals_ = {"different_file_hash", "similar_thumbnail", "same_dimensions"}}};
        // A shared handle on the answer, kept so the test can poll it after publishing.
        const auto completer = resolver.completer;
        duplicates.publish(resolver);

        QTRY_VERIFY_WITH_TIMEOUT(item("duplicatePrimary"), 5000);
        QCOMPARE(item("duplicateTitle")->property("text").toString(),
                 ranked ? texts.duplicatePossibleTitle() : texts.duplicateExistsTitle());
        QCOMPARE(item("duplicateCandidateStrip") != nullptr, ranked);
        shoot(language + (ranked ? "-ranked" : "-exact"));

        // Keep both, then (ranked) compare the second candidate.
        click("duplicateLeftCard");
        QTRY_VERIFY(item("duplicatePrimary")->property("label").toString() == texts.duplicateKeepBoth());
        if (ranked) {
            click("duplicateCandidate1");
            // Item names count from 0 and badges from 1: duplicateCandidate1 is "c2", whose badge
            // ends in 2.
            QTRY_VERIFY(item("duplicateRightCard")->property("card").value<DuplicateCard>().badge.endsWith("2"));
            shoot(language + "-ranked-second");
        }
        click("duplicatePrimary");
        QTRY_VERIFY_WITH_TIMEOUT(completer->isCompleted(), 5000);
        DuplicateResolutionResult result;
        // The lambda captures nothing and takes the pointer by value, so the coroutine keeps its
        // own copy after the temporary lambda is gone. The result is read on the very next line,
        // which relies on the answer being complete already.
        [](std::shared_ptr<DuplicateAnswer> a, DuplicateResolutionResult *out) -> QCoro::Task<void> { *out = co_await a->result(); }(
            completer, &result);
        QCOMPARE(int(result.resolution), int(DuplicateResolution::keepBoth));
        // Keeping both still names the asset compared last: "c2" after the second candidate was
        // clicked, otherwise the existing "e".
        QCOMPARE(result.selectedAssetId, ranked ? "c2" : "e");
        QVERIFY(result.mergeTags);
        // The next row looks for the same item names in the same window, so this dialog must be
        // gone first.
        QTRY_VERIFY(!item("duplicatePrimary"));
    }

    // The close button answers cancel.
    void closeCancels()
    {
        DuplicateResolverNotifier duplicates;
        DuplicateQuestionHost host({.duplicates = &duplicates,
                                    .fetchAsset = [](QString id) -> QCoro::Task<std::optional<Asset>> { co_return asset(id, "x.png", 10); },
                                    .showDialog = {},
                                    .libraryContext = {},
                                    .texts = {}});
        host.setDialogs(m_dialogs.get());
        DuplicateResolver resolver;
        resolver.existingAssetId = QStringLiteral("e");
        // No file is at this path; the dialog still has to open and be closable.
        resolver.newFilePath = QStringLiteral("/missing/clip.mp4");
        const auto completer = resolver.completer;
        duplicates.publish(resolver);
        QTRY_VERIFY_WITH_TIMEOUT(item("duplicateClose"), 5000);
        QTest::qWait(300);
        click("duplicateClose");
        QTRY_VERIFY_WITH_TIMEOUT(completer->isCompleted(), 5000);
        DuplicateResolutionResult result;
        [](std::shared_ptr<DuplicateAnswer> a, DuplicateResolutionResult *out) -> QCoro::Task<void> { *out = co_await a->result(); }(
            completer, &result);
        QCOMPARE(int(result.resolution), int(DuplicateResolution::cancel));
        // mergeTags is true even on cancel, so only the resolution tells whether the user accepted
        // anything.
        QVERIFY(result.mergeTags);
    }
};

QTEST_MAIN(DuplicateDialogTest)
#include "duplicate_dialog_test.moc"
