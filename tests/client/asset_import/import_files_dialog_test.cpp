// The import file chooser: what a folder lists (importable kinds in any letter case, folders
// first, hidden files left out, a name that is not UTF-8 in the engine's form), how clicks pick
// several files, and the dialog in a window answering the files picked with real clicks, in
// English and French. QUONTA_SHOT_DIR keeps a picture of each.
#include "dialog_window.h"
#include "features/asset_import/import_button_actions.h"
#include "support/scene_items.h"
#include "localization/localization.h"
#include "support/screenshots.h"
#include "widgets/file_chooser_state.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <fcntl.h>
#include <unistd.h>

// Tests the file chooser from the inside out: FileChooserState lists a real folder, turns scripted
// clicks into a selection, and finally serves the QML dialog in a window that gets real mouse
// events. The plugin imports link in the QML modules the dialog needs. One folder, filled once
// with awkward names, serves the listing and dialog tests, so a file added there changes the
// expected sets and the row count; the click test builds a folder of its own.
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetImportPlugin)

namespace {

// The byte E9 is é in Latin-1, but before a dot it is no valid UTF-8. The name is kept as bytes
// because it has to reach the disk unchanged.
const QByteArray kLatin1Name("caf\xe9.jpg");

// Goes through the system calls so that a name can be any bytes. A failed check ends only this
// helper; the caller runs on with the failure recorded.
void touch(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, "x", 1), ssize_t(1));
    ::close(fd);
}

QStringList names(const FileChooserState &state)
{
    QStringList out;
    for (const auto &e : state.entryList())
        out << e.name;
    return out;
}

} // namespace

class ImportFilesDialogTest : public QObject {
    Q_OBJECT
    quonta_test::DuplicateDialogWindow m_shown;
    QTemporaryDir m_folder;

    QQuickItem *item(const QString &name) { return quonta_test::shownItem(m_shown.window->contentItem(), name); }
    QList<QQuickItem *> rows()
    {
        // Walks the item tree level by level and keeps the visible rows. They are sorted by y,
        // which is relative to the parent, so index 0 is the top row as long as all rows share one
        // parent.
        QList<QQuickItem *> found;
        QList<QQuickItem *> pending{m_shown.window->contentItem()};
        while (!pending.isEmpty()) {
            QQuickItem *it = pending.takeFirst();
            if (it->objectName() == QLatin1String("fileChooserRow") && it->isVisible())
                found << it;
            pending << it->childItems();
        }
        std::sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        return found;
    }
    void click(QQuickItem *target, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Aims at the item's centre in scene coordinates, since the click is sent to the window
        // and not to the item.
        QTest::mouseClick(m_shown.window.get(), Qt::LeftButton, modifiers,
                          target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }

private slots:
    void initTestCase()
    {
        const QString failure = m_shown.open();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const QByteArray root = QFile::encodeName(m_folder.path()) + '/';
        // Each name stands for a rule: .JPG and .Flac for letter case, .xyz for a kind that is not
        // offered, and .hidden.png for a file that only its leading dot keeps out.
        for (const char *name : {"b.JPG", "a.svg", "c.oga", "d.ttf", "notes.xyz", ".hidden.png", "e.Flac"})
            touch(root + name);
        touch(root + kLatin1Name);
        QVERIFY(QDir(m_folder.path()).mkpath(QStringLiteral("Sub")));
        QVERIFY(QDir(m_folder.path()).mkpath(QStringLiteral(".git")));
    }

    // The temporary folder cannot name the file that is not UTF-8, so it would stay behind.
    void cleanupTestCase() { ::unlink((QFile::encodeName(m_folder.path()) + '/' + kLatin1Name).constData()); }

    void listsWhatTheEngineImports()
    {
        FileChooserState state;
        state.setExtensions(ImportButtonActions::pickerExtensions());
        QVERIFY(state.openFolder(m_folder.path()));
        QVERIFY(state.readable());
        // A byte that cannot be decoded is listed as the character U+F700 plus its value, so E9
        // becomes U+F7E9.
        const QString latin1 = QStringLiteral("caf") + QChar(0xF7E9) + QStringLiteral(".jpg");
        const QStringList listed = names(state);
        QCOMPARE(listed.first(), "Sub");
        // Compared as a set, so only the folder's place at the top is fixed here and not the order
        // of the files.
        QCOMPARE(QSet<QString>(listed.begin(), listed.end()),
                 (QSet<QString>{"Sub", "a.svg", "b.JPG", "c.oga", "d.ttf", "e.Flac", latin1}));
        // The name that is not UTF-8 goes back to its very bytes.
        const auto entry = std::find_if(state.entryList().cbegin(), state.entryList().cend(),
                                        [&](const auto &e) { return e.name == latin1; });
        QCOMPARE(FileChooserState::encodeName(entry->path), QFile::encodeName(m_folder.path()) + '/' + kLatin1Name);
        // Valid and invalid bytes in one name: C3 A9 decodes to é as usual, and only the lone E9
        // at the end takes the substitute character.
        QCOMPARE(FileChooserState::decodeName(QByteArray("\xc3\xa9t\xe9")), QString::fromUtf8("\xc3\xa9t") + QChar(0xF7E9));
        // A file names its folder; a path that is no folder changes nothing.
        QVERIFY(state.openFolder(m_folder.filePath("a.svg")));
        // Opening a.svg just above succeeded and leaves the chooser in the folder it lies in,
        // which is the one already open.
        QCOMPARE(state.folder(), m_folder.path());
        QVERIFY(!state.openFolder(m_folder.filePath("nowhere")));
        QVERIFY(!state.openFolder(QStringLiteral("relative/path")));
        QCOMPARE(state.folder(), m_folder.path());
        state.up();
        QCOMPARE(state.folder(), QFileInfo(m_folder.path()).absolutePath());
    }

    // Without extensions the chooser offers files of any kind (a file to link need not be one
    // the import button offers); hidden ones stay out.
    void withoutExtensionsListsEveryFile()
    {
        FileChooserState state;
        QVERIFY(state.openFolder(m_folder.path()));
        const QString latin1 = QStringLiteral("caf") + QChar(0xF7E9) + QStringLiteral(".jpg");
        const QStringList listed = names(state);
        // Compared with the filtered listing only notes.xyz is new; .hidden.png and .git stay out
        // here too.
        QCOMPARE(QSet<QString>(listed.begin(), listed.end()),
                 (QSet<QString>{"Sub", "a.svg", "b.JPG", "c.oga", "d.ttf", "notes.xyz", "e.Flac", latin1}));
    }

    void clicksPickSeveralFiles_data()
    {
        QTest::addColumn<QList<int>>("clicks");     // row indexes: 0 is the folder, 1..4 files
        QTest::addColumn<QList<int>>("modifiers");
        QTest::addColumn<QList<int>>("picked");
        const int ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
        QTest::newRow("a click picks one") << QList<int>{1, 3} << QList<int>{0, 0} << QList<int>{3};
        QTest::newRow("Ctrl adds") << QList<int>{1, 3} << QList<int>{0, ctrl} << QList<int>{1, 3};
        QTest::newRow("Ctrl again drops") << QList<int>{1, 3, 1} << QList<int>{0, ctrl, ctrl} << QList<int>{3};
        // The plain click on row 2 sets the start and Shift on row 4 takes all between: 2, 3 and
        // 4. The next row runs from 4 up to 1 and still expects the files in list order.
        QTest::newRow("Shift picks the range") << QList<int>{2, 4} << QList<int>{0, shift} << QList<int>{2, 3, 4};
        QTest::newRow("Shift upwards") << QList<int>{4, 1} << QList<int>{0, shift} << QList<int>{1, 2, 3, 4};
        QTest::newRow("a folder is never picked") << QList<int>{1, 0} << QList<int>{0, ctrl} << QList<int>{1};
    }

    void clicksPickSeveralFiles()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(QList<int>, modifiers);
        QFETCH(QList<int>, picked);
        QTemporaryDir dir;
        // The folder takes row 0, so file n.png lies on row n, and the row numbers in the data can
        // be turned straight into file names.
        for (const char *name : {"1.png", "2.png", "3.png", "4.png"})
            touch(QFile::encodeName(dir.filePath(QString::fromLatin1(name))));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder")));
        FileChooserState state;
        state.setExtensions({QStringLiteral("png")});
        QVERIFY(state.openFolder(dir.path()));
        // One folder and four files; if this count were off, the row numbers below would point at
        // other entries.
        QCOMPARE(state.entryList().size(), 5);
        for (int i = 0; i < clicks.size(); ++i)
            state.click(clicks[i], modifiers[i]);
        QStringList expected;
        for (int row : picked)
            expected << dir.filePath(QString::number(row) + QStringLiteral(".png"));
        QCOMPARE(state.selectedPaths(), expected);
        QCOMPARE(state.selectedCount(), picked.size());
        state.selectAllFiles();
        // Four and not five, because selecting all leaves the folder out as well.
        QCOMPARE(state.selectedCount(), 4);
    }

    void theDialogAnswersThePickedFiles_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("fr") << "fr";
    }

    void theDialogAnswersThePickedFiles()
    {
        QFETCH(QString, language);
        m_shown.ui.localization()->apply(language);
        struct Answer {
            bool done = false;
            QVariant value;
        };
        // Shared with the coroutine below, which may still be waiting on the dialog if a check
        // fails and this function returns.
        auto answer = std::make_shared<Answer>();
        QVariantMap properties;
        properties.insert(QStringLiteral("extensions"), ImportButtonActions::pickerExtensions());
        properties.insert(QStringLiteral("startFolder"), QUrl::fromLocalFile(m_folder.path()));
        // Everything is passed as a parameter because parameters are copied into the coroutine's
        // frame. Captures would live in the temporary lambda, which is gone after this statement
        // while the dialog is still open.
        [](DialogHost *dialogs, QVariantMap properties, std::shared_ptr<Answer> answer) -> QCoro::Task<void> {
            answer->value = co_await dialogs->show(QStringLiteral("Quonta.AssetImport"), QStringLiteral("ImportFilesDialog"), properties);
            answer->done = true;
        }(m_shown.dialogs.get(), properties, answer);
        // Sub and the six importable files make 7 rows; notes.xyz and the hidden entries are not
        // among them.
        QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 7, 5000);
        // Lets the layout settle, so the positions the clicks are computed from are the ones on
        // screen.
        QVERIFY(QQuickTest::qWaitForPolish(m_shown.window.get()));
        QQuickItem *accept = item(QStringLiteral("fileChooserAccept"));
        QVERIFY(accept);
        // With nothing picked the button must be off; it turns on after the clicks.
        QVERIFY(!accept->isEnabled());
        // Row 0 is the folder, which cannot be picked, so the clicks go to the first and third
        // file.
        click(rows()[1]);
        click(rows()[3], Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(accept->isEnabled(), 5000);
        QVERIFY(testsupport::saveShot(m_shown.window.get(), QStringLiteral("import-files-dialog-%1.png").arg(language)));
        click(accept);
        QTRY_VERIFY_WITH_TIMEOUT(answer->done, 5000);
        const QStringList paths = answer->value.toStringList();
        QCOMPARE(paths.size(), 2);
        QVERIFY2(paths[0].startsWith(m_folder.path() + '/') && paths[1].startsWith(m_folder.path() + '/'), qPrintable(paths.join(',')));
        // Accepting also closes the dialog. Waiting for its rows to vanish keeps the next language
        // from counting those left by this one.
        QTRY_VERIFY_WITH_TIMEOUT(rows().isEmpty(), 5000);
    }
};

QTEST_MAIN(ImportFilesDialogTest)
#include "import_files_dialog_test.moc"
