// The resolver: custom id decoding, the icon-folder containment of custom files, what an id
// draws, and QuontaIcon's pixels for the tinted and full-colour cases.
#include "features/icons/icon_resolver.h"
#include "theme/quonta_motion.h"
#include "theme/theme.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Checks how icon ids turn into drawings, first by calling IconResolver directly and then by
// reading QuontaIcon's properties and pixels in a real window. initTestCase builds one temporary
// library of images and symbolic links and sets up the shared resolver, QML engine and window.
// Before each test or data row, init points the resolver back at that library, and cleanup
// afterwards deletes the items left in the window. Table-driven tests come in pairs, the slot
// ending in _data supplying rows that its partner fetches by column name. Pixel tests run from
// placeIcon through grab to single colour samples.
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_IconsPlugin)

namespace {

// Data columns hold plain QString, so this marker stands for "no value" and keeps it apart from an
// empty text: builtIns_data has a row for each.
const QString kAbsent = QStringLiteral("<absent>");

// Turns a table cell into the optional the resolver takes; an empty cell stays a present, empty
// text.
std::optional<QString> textOf(const QString &text)
{
    return text == kAbsent ? std::nullopt : std::optional<QString>(text);
}

// Kinds are compared as text so that a failed QCOMPARE prints a readable word, and so that the
// names match the "kind" property QuontaIcon exposes. A value outside the four cases gives a null
// string, which matches no expected name.
QString kindName(IconDrawing::Kind kind)
{
    switch (kind) {
    case IconDrawing::Kind::Nothing: return QStringLiteral("nothing");
    case IconDrawing::Kind::Glyph: return QStringLiteral("glyph");
    case IconDrawing::Kind::FontAwesome: return QStringLiteral("fontAwesome");
    case IconDrawing::Kind::File: return QStringLiteral("file");
    }
    return {};
}

// A 16×16 mask: the left half opaque blue, the right half fully transparent.
void writeMask(const QString &path)
{
    // A new QImage has undefined pixels, so the transparent fill has to come before the painting.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // The temporary painter is destroyed at the end of this statement, so painting has ended
    // before the image is saved.
    QPainter(&image).fillRect(0, 0, 8, 16, QColor(0, 0, 255));
    QVERIFY(image.save(path, "PNG"));
}

// The file is flushed and closed when it goes out of scope. A failed QVERIFY leaves only this
// helper: the test is marked failed, but the caller carries on.
void writeText(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Allows each channel to differ by up to 39, so slight blending passes while the colours used here
// stay apart: red (255,0,0) and white (255,255,255) differ by 255 in green. Alpha is not compared.
bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
}

} // namespace

// Qt Test runs the private slots: initTestCase once, then init and cleanup around every test and
// every data row. Members are destroyed in reverse order, so the window goes before the engine,
// the engine before the objects handed to it, and the temporary folder last.
class IconResolverTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;       // library root and, beside it, a folder outside the library
    QString m_root;
    // A sibling of the library root, so "../outside" taken from the root leads here.
    QString m_outside;
    // What this test's window hands its QML engine, as start-up does; made before the engine so
    // they outlive its items.
    IconResolver m_resolver{nullptr};
    QuontaMotion m_motion{nullptr};
    Theme m_theme{nullptr};
    QQmlEngine m_engine;
    // Declared last so that it is destroyed before the engine that made it. Null until
    // initTestCase has loaded the host window.
    std::unique_ptr<QQuickWindow> m_window;

    // Built from m_root, so it is meaningful only once initTestCase has set that.
    QString icons() const { return m_root + QStringLiteral("/assets/icons"); }

    // Creates a QuontaIcon at the window's top left corner. The argument is pasted into the QML
    // source, so it must be valid property bindings separated by semicolons. On a QML error the
    // message is logged and null comes back, which callers check before using the item.
    QQuickItem *placeIcon(const QByteArray &properties)
    {
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport Quonta.Icons\nQuontaIcon { size: 32; " + properties + " }",
                          QUrl(QStringLiteral("qrc:/test/Icon.qml")));
        auto *item = qobject_cast<QQuickItem *>(component.create());
        if (!item) {
            qWarning().noquote() << component.errorString();
            return nullptr;
        }
        // The two parents do different jobs: this one owns the object, the next puts it in the
        // visual tree, where it gets drawn and where cleanup finds it through childItems().
        item->setParent(m_window.get());
        item->setParentItem(m_window->contentItem());
        return item;
    }

    // The window's picture once no image under it is still loading.
    QImage grab()
    {
        const auto settled = [this] {
            const auto items = m_window->contentItem()->findChildren<QQuickItem *>();
            return std::none_of(items.begin(), items.end(), [](QQuickItem *item) {
                return item->inherits("QQuickImageBase") && item->property("status").toInt() == 2; // Image.Loading
            });
        };
        // Running out of time only warns; the picture is taken regardless, and the caller's pixel
        // checks decide the result.
        if (!QTest::qWaitFor(settled, 5000))
            qWarning("An image was still loading after five seconds");
        return m_window->grabWindow();
    }

private slots:
    // Builds the files and the window that all tests share. A failure here makes Qt Test skip the
    // remaining tests.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_root = m_dir.filePath(QStringLiteral("Photos.quonta"));
        m_outside = m_dir.filePath(QStringLiteral("outside"));
        // mkpath also creates the missing parents, so this brings the library root itself into
        // being before files are written to it.
        QVERIFY(QDir().mkpath(icons() + QStringLiteral("/sub")));
        QVERIFY(QDir().mkpath(m_outside));
        writeMask(icons() + QStringLiteral("/mask.png"));
        writeMask(icons() + QStringLiteral("/sub/deep.png"));
        // Holds PNG data under a .gif name, so the "GIF animates" row expects the animated flag
        // without any GIF content behind it.
        writeMask(icons() + QStringLiteral("/spin.gif"));
        // Draws the same picture as the mask, blue on the left 8 of 16 units and nothing on the
        // right, so the pixel test can use the same expectations for both. The upper-case suffix
        // is deliberate test input.
        writeText(icons() + QStringLiteral("/logo.SVG"),
                  "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
                  "<rect width='8' height='16' fill='#0000ff'/></svg>");
        writeMask(m_root + QStringLiteral("/secret.png"));         // in the library, not its icon folder
        writeMask(m_outside + QStringLiteral("/elsewhere.png"));   // outside the library
        // QFile::link takes the target first and the new link's name second.
        QVERIFY(QFile::link(icons() + QStringLiteral("/mask.png"), icons() + QStringLiteral("/alias.png")));
        QVERIFY(QFile::link(m_root + QStringLiteral("/secret.png"), icons() + QStringLiteral("/leak.png")));
        QVERIFY(QFile::link(m_outside + QStringLiteral("/elsewhere.png"), icons() + QStringLiteral("/away.png")));
        // Links a whole folder, so that a path with an ordinary file name at its end can still
        // leave the library through a parent.
        QVERIFY(QFile::link(m_outside, icons() + QStringLiteral("/outdir")));
        // gone.png is not created, so this link has no real file to lead to.
        QVERIFY(QFile::link(icons() + QStringLiteral("/gone.png"), icons() + QStringLiteral("/dangling.png")));

        // The import path and the three provided objects are in place before the engine loads its
        // first component.
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        quonta::provideToQml(m_engine, &m_resolver);
        quonta::provideToQml(m_engine, &m_motion);
        quonta::provideToQml(m_engine, &m_theme);
        QQmlComponent host(&m_engine);
        host.setData("import QtQuick\nWindow { width: 64; height: 64; color: 'white'; visible: true }",
                     QUrl(QStringLiteral("qrc:/test/Host.qml")));
        // If loading fails, create() gives null and the cast keeps it null, so the next check
        // reports the component's own error text.
        m_window.reset(qobject_cast<QQuickWindow *>(host.create()));
        QVERIFY2(m_window, qPrintable(host.errorString()));
        // Grabbing pixels needs a window that is really being shown.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Some tests clear or change the root on the shared resolver; setting it here keeps them
    // independent of the order they run in.
    void init() { m_resolver.setLibraryRoot(m_root); }

    // Also clears up after a test that stopped at a failed check. childItems() returns its own
    // list, so deleting items does not disturb the loop.
    void cleanup()
    {
        for (QQuickItem *child : m_window->contentItem()->childItems())
            delete child;
    }

    // Each row gives an id, a separate customPath, and the path and colour mode expected from
    // them. Only text is decoded, so the files named need not exist.
    void decodeCustomId_data()
    {
        QTest::addColumn<QString>("iconId");
        QTest::addColumn<QString>("customPath");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("fullColor");
        QTest::newRow("full colour") << "custom:c:assets/icons/a.svg" << kAbsent << "assets/icons/a.svg" << true;
        QTest::newRow("mask") << "custom:m:assets/icons/a.png" << kAbsent << "assets/icons/a.png" << false;
        QTest::newRow("legacy empty mode") << "custom::assets/icons/a.png" << kAbsent << "assets/icons/a.png" << false;
        // Only a lower-case "c" asks for full colour; "C" still yields the path, but as a mask.
        QTest::newRow("mode is case-sensitive") << "custom:C:a.png" << kAbsent << "a.png" << false;
        // The path is everything after the second colon: "custom:m:a:b.png" gives "a:b.png".
        QTest::newRow("colons in the path kept") << "custom:m:a:b.png" << kAbsent << "a:b.png" << false;
        QTest::newRow("id's path replaces customPath") << "custom:c:x.png" << "y.png" << "x.png" << true;
        // Without a second colon the "c" does not count as a mode, so the result is customPath
        // with full colour off.
        QTest::newRow("no second colon: customPath") << "custom:c" << "assets/icons/l.png" << "assets/icons/l.png" << false;
        QTest::newRow("no second colon, no customPath") << "custom:c" << kAbsent << kAbsent << false;
        QTest::newRow("legacy customPath form") << kAbsent << "assets/icons/l.png" << "assets/icons/l.png" << false;
        QTest::newRow("built-in id") << "material:star" << kAbsent << kAbsent << false;
        QTest::newRow("prefix not at the start") << "x-custom:m:a.png" << kAbsent << kAbsent << false;
    }

    void decodeCustomId()
    {
        QFETCH(QString, iconId);
        QFETCH(QString, customPath);
        QFETCH(QString, path);
        QFETCH(bool, fullColor);
        const CustomIconRef ref = IconResolver::decodeCustomId(textOf(iconId), textOf(customPath));
        QCOMPARE(ref.path, textOf(path));
        QCOMPARE(ref.fullColor, fullColor);
    }

    // The folder and paths here are plain text that the test does not create on disk. Inside means
    // strictly below the folder, with case respected.
    void staysInside_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("inside");
        const QString f = QStringLiteral("/lib/assets/icons");
        QTest::newRow("file in the folder") << f << "/lib/assets/icons/a.png" << true;
        QTest::newRow("nested") << f << "/lib/assets/icons/sub/a.png" << true;
        QTest::newRow("folder with a trailing slash") << f + "/" << "/lib/assets/icons/a.png" << true;
        QTest::newRow("the folder itself") << f << "/lib/assets/icons" << false;
        QTest::newRow("the folder with a slash") << f << "/lib/assets/icons/" << false;
        // A bare prefix test would accept this path, since it begins with "/lib/assets/icons"; a
        // slash must follow the folder's name.
        QTest::newRow("sibling sharing the prefix") << f << "/lib/assets/icons-evil/a.png" << false;
        QTest::newRow("parent folder") << f << "/lib/assets/a.png" << false;
        QTest::newRow("elsewhere") << f << "/etc/passwd" << false;
        QTest::newRow("other case") << f << "/lib/assets/ICONS/a.png" << false;
        // An empty folder contains nothing. If it were treated as "/", every absolute path would
        // count as inside.
        QTest::newRow("no folder") << "" << "/lib/assets/icons/a.png" << false;
        QTest::newRow("no path") << f << "" << false;
    }

    void staysInside()
    {
        QFETCH(QString, folder);
        QFETCH(QString, path);
        QFETCH(bool, inside);
        QCOMPARE(IconResolver::staysInside(folder, path), inside);
    }

    // What a custom id draws, with the library known: its file only while the file really lies
    // in the library's icon folder; the outlined folder in the passed colour otherwise.
    void customFiles_data()
    {
        // Rows with an empty "drawn" expect the fallback. Their three flags are fillers, as
        // customFiles returns before comparing them.
        QTest::addColumn<QString>("iconId");
        QTest::addColumn<QString>("customPath");
        QTest::addColumn<QString>("drawn");   // file below the icon folder, or "" for the fallback
        QTest::addColumn<bool>("svg");
        QTest::addColumn<bool>("animated");
        QTest::addColumn<bool>("tinted");
        QTest::newRow("mask") << "custom:m:assets/icons/mask.png" << kAbsent << "mask.png" << false << false << true;
        QTest::newRow("full colour drops the colour") << "custom:c:assets/icons/mask.png" << kAbsent << "mask.png" << false << false << false;
        QTest::newRow("upper-case .SVG is SVG") << "custom:c:assets/icons/logo.SVG" << kAbsent << "logo.SVG" << true << false << false;
        QTest::newRow("GIF animates") << "custom:m:assets/icons/spin.gif" << kAbsent << "spin.gif" << false << true << true;
        QTest::newRow("nested folder") << "custom:m:assets/icons/sub/deep.png" << kAbsent << "sub/deep.png" << false << false << true;
        QTest::newRow("legacy custom:: id") << "custom::assets/icons/mask.png" << kAbsent << "mask.png" << false << false << true;
        QTest::newRow("legacy customPath") << kAbsent << "assets/icons/mask.png" << "mask.png" << false << false << true;
        // The expected file is the link's target, because the drawing carries the resolved path,
        // not the one written in the id.
        QTest::newRow("link staying inside") << "custom:m:assets/icons/alias.png" << kAbsent << "mask.png" << false << false << true;
        QTest::newRow(".. that comes back in") << "custom:m:assets/icons/sub/../mask.png" << kAbsent << "mask.png" << false << false << true;
        QTest::newRow("missing file") << "custom:m:assets/icons/deleted.png" << kAbsent << "" << false << false << false;
        QTest::newRow("dangling link") << "custom:m:assets/icons/dangling.png" << kAbsent << "" << false << false << false;
        QTest::newRow("the folder itself") << "custom:m:assets/icons" << kAbsent << "" << false << false << false;
        // This path does lie inside the icon folder, so containment alone is not enough: it must
        // also name a file.
        QTest::newRow("a subfolder") << "custom:m:assets/icons/sub" << kAbsent << "" << false << false << false;
        QTest::newRow(".. out of the library") << "custom:c:../../etc/passwd" << kAbsent << "" << false << false << false;
        // The two ".." cancel "icons" and "assets", leaving secret.png in the library root. That
        // file exists, so the fallback is due to its location and not to a missing file.
        QTest::newRow(".. out of the icon folder") << "custom:m:assets/icons/../../secret.png" << kAbsent << "" << false << false << false;
        QTest::newRow("library file outside the icon folder") << "custom:m:secret.png" << kAbsent << "" << false << false << false;
        QTest::newRow("link to the library root") << "custom:m:assets/icons/leak.png" << kAbsent << "" << false << false << false;
        QTest::newRow("link out of the library") << "custom:m:assets/icons/away.png" << kAbsent << "" << false << false << false;
        // By its text the path is below the icon folder, and the file exists; only following the
        // linked folder shows that it lies outside.
        QTest::newRow("through a linked folder") << "custom:m:assets/icons/outdir/elsewhere.png" << kAbsent << "" << false << false << false;
        QTest::newRow("legacy customPath with ..") << kAbsent << "../outside/elsewhere.png" << "" << false << false << false;
        QTest::newRow("legacy customPath outside the icon folder") << kAbsent << "secret.png" << "" << false << false << false;
    }

    // Resolves each row against the library on disk and compares either the fallback or the full
    // file drawing.
    void customFiles()
    {
        QFETCH(QString, iconId);
        QFETCH(QString, customPath);
        QFETCH(QString, drawn);
        QFETCH(bool, svg);
        QFETCH(bool, animated);
        QFETCH(bool, tinted);
        const QColor red(Qt::red);
        const IconDrawing drawing = m_resolver.buildIcon(textOf(iconId), red, textOf(customPath));
        if (drawn.isEmpty()) {
            QCOMPARE(kindName(drawing.kind), QStringLiteral("glyph"));
            QCOMPARE(drawing.glyph, IconResolver::folderOutlined());
            // The fallback keeps the passed colour even for a "custom:c:" id, where a file that is
            // found would drop it.
            QCOMPARE(drawing.color, std::optional<QColor>(red));
            return;
        }
        QCOMPARE(kindName(drawing.kind), QStringLiteral("file"));
        // Compared in canonical form because the temporary folder may itself be reached through a
        // link, which would make the plain path differ.
        QCOMPARE(drawing.file, QFileInfo(icons() + QLatin1Char('/') + drawn).canonicalFilePath());
        QCOMPARE(drawing.svg, svg);
        QCOMPARE(drawing.animated, animated);
        QCOMPARE(drawing.color.has_value(), tinted);
    }

    void absolutePaths()
    {
        // An absolute path is judged like any other: by where it really leads.
        const QColor red(Qt::red);
        const IconDrawing out = m_resolver.buildIcon(QStringLiteral("custom:m:") + m_outside + "/elsewhere.png", red);
        QCOMPARE(out.glyph, IconResolver::folderOutlined());
        const IconDrawing etc = m_resolver.buildIcon(QStringLiteral("custom:c:/etc/passwd"), red);
        QCOMPARE(kindName(etc.kind), QStringLiteral("glyph"));
        QCOMPARE(etc.glyph, IconResolver::folderOutlined());
        const IconDrawing in = m_resolver.buildIcon(QStringLiteral("custom:m:") + icons() + "/mask.png", red);
        QCOMPARE(kindName(in.kind), QStringLiteral("file"));
    }

    // With no library known, an id that carries a custom path draws nothing, whether or not the
    // file exists. That differs from a known library with a missing file, which draws the outlined
    // folder.
    void withoutLibrary()
    {
        m_resolver.setLibraryRoot(std::nullopt);
        const QColor red(Qt::red);
        for (const QString &id : {QStringLiteral("custom:m:assets/icons/mask.png"), QStringLiteral("custom:c:assets/icons/missing.svg"),
                                  QStringLiteral("custom::assets/icons/mask.png")})
            QCOMPARE(kindName(m_resolver.buildIcon(id, red).kind), QStringLiteral("nothing"));
        QCOMPARE(kindName(m_resolver.buildIcon(std::nullopt, red, QStringLiteral("assets/icons/mask.png")).kind),
                 QStringLiteral("nothing"));
        // Built-in ids and a custom id without its second colon do not need the library.
        QCOMPARE(kindName(m_resolver.buildIcon(QStringLiteral("material:star"), red).kind), QStringLiteral("glyph"));
        QCOMPARE(kindName(m_resolver.buildIcon(QStringLiteral("fa:heart"), red).kind), QStringLiteral("fontAwesome"));
        // With no second colon and no customPath there is no path to look up, so the folder is
        // drawn at once.
        QCOMPARE(m_resolver.buildIcon(QStringLiteral("custom:m"), red).glyph, IconResolver::folderOutlined());
        // An empty text is no library either.
        m_resolver.setLibraryRoot(QString());
        QCOMPARE(m_resolver.libraryRoot(), std::nullopt);
    }

    // Ids must match exactly: no set is assumed for a bare name and case is not folded. Anything
    // unmatched draws the outlined folder.
    void builtIns_data()
    {
        QTest::addColumn<QString>("iconId");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<uint>("codePoint"); // 0: the outlined folder
        QTest::newRow("Font Awesome heart") << "fa:heart" << "fontAwesome" << 0xF004u;
        QTest::newRow("Material star") << "material:star" << "glyph" << 0xE838u;
        QTest::newRow("Ionicons heart") << "ion:heart" << "glyph" << 0xEC86u;
        QTest::newRow("slack, a brands glyph outside fa:") << "simple:slack" << "glyph" << 0xF198u;
        QTest::newRow("bare name is not completed") << "star" << "glyph" << 0u;
        QTest::newRow("no case folding") << "MATERIAL:STAR" << "glyph" << 0u;
        QTest::newRow("unknown id") << "material:nosuchicon" << "glyph" << 0u;
        QTest::newRow("custom id without its path") << "custom:c" << "glyph" << 0u;
        QTest::newRow("empty id") << "" << "glyph" << 0u;
        QTest::newRow("absent id") << kAbsent << "glyph" << 0u;
    }

    // Runs each id without a colour.
    void builtIns()
    {
        QFETCH(QString, iconId);
        QFETCH(QString, kind);
        QFETCH(uint, codePoint);
        const IconDrawing drawing = m_resolver.buildIcon(textOf(iconId), std::nullopt);
        QCOMPARE(kindName(drawing.kind), kind);
        // Checked against the number in the table, since the next comparison takes its expected
        // glyph from the resolver itself and could not notice a wrong code point.
        QCOMPARE(drawing.glyph.codePoint, codePoint == 0 ? IconResolver::folderOutlined().codePoint : codePoint);
        QCOMPARE(drawing.glyph, codePoint == 0 ? IconResolver::folderOutlined() : IconResolver::resolve(textOf(iconId)));
        // No colour was passed in, so none may appear in the result, for the fallback as well.
        QVERIFY(!drawing.color);
    }

    // The change signal must fire once for a new root and not at all when the same root is set
    // again.
    void libraryRootProperty()
    {
        QSignalSpy changed(&m_resolver, &IconResolver::libraryRootChanged);
        m_resolver.setLibraryRoot(m_root); // already set by init()
        QCOMPARE(changed.count(), 0);
        // setProperty returns true only if the class declares this property and accepts the value,
        // so this covers the route by name that QML relies on.
        QVERIFY(m_resolver.setProperty("libraryRoot", m_outside));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m_resolver.libraryRoot(), std::optional<QString>(m_outside));
        // Another window's resolver knows its own library only.
        IconResolver other(nullptr);
        QCOMPARE(other.libraryRoot(), std::nullopt);
    }

    // The item's pixels: a red mask over a half-blue PNG gives a red left half and nothing on
    // the right; full colour keeps the blue; no colour keeps the blue too.
    void tintedPixels_data()
    {
        // "left" is the colour expected in the picture's left half; the right half is expected to
        // be the window's white in every row.
        QTest::addColumn<QByteArray>("properties");
        QTest::addColumn<QColor>("left");
        QTest::newRow("mask with red") << QByteArray("iconId: 'custom:m:assets/icons/mask.png'; color: 'red'") << QColor(Qt::red);
        QTest::newRow("mask without colour") << QByteArray("iconId: 'custom:m:assets/icons/mask.png'") << QColor(Qt::blue);
        QTest::newRow("full colour with red") << QByteArray("iconId: 'custom:c:assets/icons/mask.png'; color: 'red'") << QColor(Qt::blue);
        QTest::newRow("legacy customPath with red") << QByteArray("customPath: 'assets/icons/mask.png'; color: 'red'") << QColor(Qt::red);
        QTest::newRow("SVG mask with red") << QByteArray("iconId: 'custom:m:assets/icons/logo.SVG'; color: 'red'") << QColor(Qt::red);
    }

    void tintedPixels()
    {
        QFETCH(QByteArray, properties);
        QFETCH(QColor, left);
        QQuickItem *icon = placeIcon(properties);
        QVERIFY(icon);
        // Checked before the pixels, so a path that failed to resolve is reported as a wrong kind
        // and not as a puzzling colour.
        QCOMPARE(icon->property("kind").toString(), QStringLiteral("file"));
        const QImage image = grab();
        // The 16-pixel picture fills a 32-unit item, so its painted half spans x 0 to 15 and its
        // empty half 16 to 31. Sampling at 8 and 24 hits the middle of each, well away from the
        // blended edge.
        const QColor leftPixel = image.pixelColor(8, 16);
        const QColor rightPixel = image.pixelColor(24, 16);
        QVERIFY2(near(leftPixel, left), qPrintable(leftPixel.name()));
        // Shows that tinting follows the picture's transparency: a tint filling the whole square
        // would turn this pixel red.
        QVERIFY2(near(rightPixel, Qt::white), qPrintable(rightPixel.name()));
    }

    // Follows a glyph icon down to its text item, then checks that a custom icon reacts when the
    // library goes away.
    void glyphAndNothing()
    {
        QQuickItem *glyph = placeIcon("iconId: 'material:folder'; color: 'red'");
        QVERIFY(glyph);
        QCOMPARE(glyph->property("kind").toString(), QStringLiteral("glyph"));
        auto *text = glyph->findChild<QQuickItem *>(QStringLiteral("iconGlyph"));
        QVERIFY(text && text->isVisible());
        QCOMPARE(text->property("text").toString(), QString(QChar(0xE2C7)));

        // Forgetting the library redraws: the custom icon then draws nothing at all.
        delete glyph;
        // The first icon had to go because both sit in the same corner, and its red would spoil
        // the white check below.
        QQuickItem *custom = placeIcon("iconId: 'custom:m:assets/icons/mask.png'; color: 'red'");
        QVERIFY(custom);
        QCOMPARE(custom->property("kind").toString(), QStringLiteral("file"));
        // The item is not recreated: its "kind" must follow the shared resolver immediately, with
        // no event loop turn in between.
        m_resolver.setLibraryRoot(std::nullopt);
        QCOMPARE(custom->property("kind").toString(), QStringLiteral("nothing"));
        const QImage image = grab();
        QVERIFY(near(image.pixelColor(8, 16), Qt::white));
    }

    // A set without a font draws its SVG glyph in the asked colour, and the font form stays
    // hidden; a Material glyph draws as text. Both through the one glyph item.
    void svgGlyphTakesTheColour()
    {
        QQuickItem *icon = placeIcon("iconId: 'simple:github'; color: 'red'");
        QVERIFY(icon);
        QCOMPARE(icon->property("kind").toString(), QStringLiteral("glyph"));
        auto *svg = icon->findChild<QQuickItem *>(QStringLiteral("iconGlyphSvg"));
        auto *text = icon->findChild<QQuickItem *>(QStringLiteral("iconGlyph"));
        QVERIFY(svg && text);
        QVERIFY(svg->isVisible());
        QVERIFY(!text->isVisible());
        // The SVG form may become ready after the item is created, so this polls for up to five
        // seconds before the picture is taken.
        QTRY_VERIFY_WITH_TIMEOUT(svg->property("ready").toBool(), 5000);
        const QImage image = grab();
        // Counts nearly pure red pixels over the item's 32 by 32 area, so the test does not depend
        // on the glyph's exact outline. Edge pixels blended half with white, about (255,128,128),
        // do not count; 40 of the 1024 are enough.
        int red = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x)
                red += near(image.pixelColor(x, y), Qt::red) ? 1 : 0;
        }
        QVERIFY2(red >= 40, qPrintable(QString::number(red)));
    }
};

// Creates the application object before the test object, whose engine member and window depend on
// it.
QTEST_MAIN(IconResolverTest)
#include "resolver_test.moc"
