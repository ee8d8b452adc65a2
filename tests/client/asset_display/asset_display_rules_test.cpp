// The detail viewer's rules: the image transform, the zoom maths, the dispatch table, the
// image file choice, the heads-up bar's sizes, jumps and steps, the audio waveform's drawing,
// the clip range, the derived-asset states, where a font is read and the web links' data.
#include "archive_zoom.h"
#include "derived_preview.h"
#include "font_loading.h"
#include "hud_rules.h"
#include "image_display_state.h"
#include "image_file_choice.h"
#include "palette_backdrop.h"
#include "preview_dispatch.h"
#include "saved_page.h"
#include "temporal_clip_range.h"
#include "waveform_geometry.h"
#include "url_asset_data.h"
#include "url_captures.h"
#include "zoom_math.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>
#include <cmath>
#include <numbers>

// Exercises the viewer's display rules as plain functions and small value types: literal inputs go
// in and whole results are compared. Where a rule needs a file lookup or an asset's address, the
// test passes a lambda that answers from its own data, so neither disk nor network is touched.
// Larger rule sets are tables, with a _data slot adding rows that its namesake fetches one at a
// time. The metatype declarations let enum and struct values travel as table cells, which Qt Test
// stores by metatype.
Q_DECLARE_METATYPE(PreviewKind)
Q_DECLARE_METATYPE(ImageFileChoice::Drawing)
Q_DECLARE_METATYPE(DerivedPreviewInputs)
Q_DECLARE_METATYPE(DerivedPreview::Mode)

namespace {

// JSON written with single quotes, which the test's texts read better with.
QString json(const char *text)
{
    // Every single quote is replaced, including one inside a value, so texts given to this helper
    // cannot contain an apostrophe.
    return QString::fromUtf8(text).replace(u'\'', u'"');
}
bool near(QPointF a, QPointF b)
{
    // The tolerance is absolute and applies to each axis. QMatrix4x4 stores floats, and a relative
    // comparison would be far too strict for coordinates near zero.
    return qAbs(a.x() - b.x()) < 1e-3 && qAbs(a.y() - b.y()) < 1e-3;
}
} // namespace

// There is no init or cleanup slot and no member data; each slot builds its own state, so slots
// can be run singly by name.
class AssetDisplayRulesTest : public QObject {
    Q_OBJECT
private slots:
    void imageTransform()
    {
        const ImageDisplayState start;
        // A left turn from 0 gives 270 and not -90: the angle stays within one turn, and four
        // right turns come back to exactly 0.
        QCOMPARE(start.rotatedLeft().rotation, 270.0);
        QCOMPARE(start.rotatedRight().rotatedRight().rotatedRight().rotatedRight().rotation, 0.0);
        const ImageDisplayState turned = start.rotatedRight().flippedX().flippedY().fitToggled();
        // A reset clears the rotation and both flips but keeps the fit setting, which fitToggled
        // had switched off. The next line shows that a fresh state has it on.
        QCOMPARE(turned.transformReset(), (ImageDisplayState{0, false, false, false}));
        QCOMPARE(ImageDisplayState{}, (ImageDisplayState{0, false, false, true}));
        QCOMPARE(startScaleFor(true), 0.93);
        QCOMPARE(startScaleFor(false), 1.0);
    }

    void quarterTurns_data()
    {
        QTest::addColumn<double>("rotation");
        QTest::addColumn<int>("turns");
        QTest::newRow("90") << 90.0 << 1;
        QTest::newRow("180") << 180.0 << 2;
        QTest::newRow("270") << 270.0 << 3;
        // Angles outside one turn wrap before they are counted: -90 is the same as 270, three
        // turns, and 450 is the same as 90, one turn.
        QTest::newRow("-90") << -90.0 << 3;
        QTest::newRow("450") << 450.0 << 1;
        QTest::newRow("44 rounds down") << 44.0 << 0;
    }
    void quarterTurns()
    {
        QFETCH(double, rotation);
        QFETCH(int, turns);
        // The leading colons are needed because the slot has the same name as the free function
        // and would hide it inside the class.
        QCOMPARE(::quarterTurns(rotation), turns);
    }

    // The point under the pointer stays put; the limits hold; a double tap toggles 3x about the
    // point and back to 1.0 (not 0.93).
    void zoomMaths()
    {
        const QSizeF view(800, 600);
        QMatrix4x4 m = ZoomMath::centredScale(0.93, view);
        // The centre of an 800 by 600 view must map to itself, whatever the scale.
        QVERIFY(near(m.map(QPointF(400, 300)), QPointF(400, 300)));
        const QPointF focal(100, 80);
        // The content point under the pointer is taken from the inverse before the zoom, because
        // the next line replaces the matrix.
        const QPointF contentUnder = m.inverted().map(focal);
        m = ZoomMath::zoomAbout(m, focal, 2.0, {});
        // The factor multiplies the current scale: 0.93 * 2 = 1.86.
        QVERIFY(qAbs(ZoomMath::largestScale(m) - 1.86) < 1e-4);
        QVERIFY(near(m.map(contentUnder), focal));
        // The limits apply to the resulting scale and not to the factor, so a factor of 1000 stops
        // at 20 and one of 0.0001 at 0.1.
        QVERIFY(qAbs(ZoomMath::largestScale(ZoomMath::zoomAbout(m, focal, 1000, {})) - 20.0) < 1e-4);
        QVERIFY(qAbs(ZoomMath::largestScale(ZoomMath::zoomAbout(m, focal, 0.0001, {})) - 0.1) < 1e-4);

        const QMatrix4x4 tapped = ZoomMath::doubleTapped(QMatrix4x4(), QPointF(200, 100));
        QVERIFY(qAbs(ZoomMath::largestScale(tapped) - 3.0) < 1e-5);
        QVERIFY(near(tapped.map(QPointF(200, 100)), QPointF(200, 100)));
        // The second tap is at another point and still yields the identity, so the earlier
        // translation is dropped along with the scale.
        QCOMPARE(ZoomMath::doubleTapped(tapped, QPointF(5, 5)), QMatrix4x4());
        // The fitted start scale of 0.93 counts as not zoomed in, and the tap leads to an absolute
        // 3.0 rather than 3 * 0.93 = 2.79.
        QVERIFY(qAbs(ZoomMath::largestScale(ZoomMath::doubleTapped(ZoomMath::centredScale(0.93, view), {})) - 3.0) < 1e-5);
        QVERIFY(near(ZoomMath::panned(QMatrix4x4(), QPointF(10, -4)).map(QPointF(0, 0)), QPointF(10, -4)));
        // 120 is the angle Qt reports for one notch of an ordinary wheel, so one notch zooms by a
        // fifth.
        QVERIFY(qAbs(ZoomMath::wheelFactor(120) - 1.2) < 1e-9);
    }

    void dispatch_data()
    {
        QTest::addColumn<QString>("mime");
        QTest::addColumn<PreviewKind>("kind");
        QTest::newRow("board before any other") << "application/x-quonta-board" << PreviewKind::board;
        QTest::newRow("pdf") << "application/pdf" << PreviewKind::pdf;
        QTest::newRow("html is a web link") << "text/html" << PreviewKind::webLink;
        QTest::newRow("url") << "application/x-url" << PreviewKind::webLink;
        QTest::newRow("epub") << "application/epub+zip" << PreviewKind::epub;
        QTest::newRow("font") << "font/ttf" << PreviewKind::font;
        // This type also begins with "image/", so it has to be recognised before the general image
        // test or it would be treated as a bitmap.
        QTest::newRow("svg before images") << "image/svg+xml" << PreviewKind::svg;
        QTest::newRow("model") << "model/gltf-binary" << PreviewKind::model3d;
        QTest::newRow("jpeg") << "image/jpeg" << PreviewKind::image;
        QTest::newRow("photoshop") << "image/vnd.adobe.photoshop" << PreviewKind::image;
        QTest::newRow("postscript") << "application/postscript" << PreviewKind::image;
        QTest::newRow("raw photo") << "image/x-raw" << PreviewKind::image;
        // Only the image/ spelling of the raw type counts as a photo; the application/ one falls
        // through to the tile, though isDraggableType accepts it in kindTests.
        QTest::newRow("application raw is no photo") << "application/x-raw" << PreviewKind::fileTile;
        QTest::newRow("video") << "video/mp4" << PreviewKind::video;
        QTest::newRow("audio") << "audio/mpeg" << PreviewKind::audio;
        // isUrlAsset accepts this type in linkValues, yet it has no web preview, so the two checks
        // cannot stand in for each other.
        QTest::newRow("uri list") << "text/uri-list" << PreviewKind::fileTile;
        // Types are compared as they are spelled; a caller holding a type in mixed case gets the
        // file tile.
        QTest::newRow("case matters") << "Image/JPEG" << PreviewKind::fileTile;
    }
    void dispatch()
    {
        QFETCH(QString, mime);
        QFETCH(PreviewKind, kind);
        QCOMPARE(previewKindFor(mime), kind);
    }

    void kindTests()
    {
        // Every kind has its preview now; what matches none shows the file tile.
        QCOMPARE(shownPreviewKind(QStringLiteral("model/gltf-binary")), PreviewKind::model3d);
        QCOMPARE(shownPreviewKind(QStringLiteral("application/x-quonta-board")), PreviewKind::board);
        QCOMPARE(shownPreviewKind(QStringLiteral("application/zip")), PreviewKind::fileTile);
        QCOMPARE(shownPreviewKind(QStringLiteral("font/otf")), PreviewKind::font);
        QCOMPARE(shownPreviewKind(QStringLiteral("image/png")), PreviewKind::image);
        // The tile does not open these two types on a double tap although it is what shows them;
        // the zip below has no such exception.
        QVERIFY(!fileTileOpensOnDoubleTap(QStringLiteral("text/uri-list")));
        QVERIFY(!fileTileOpensOnDoubleTap(QStringLiteral("application/markdown")));
        QVERIFY(fileTileOpensOnDoubleTap(QStringLiteral("application/zip")));
        // PDFs and web links bring their own menu; text files shown by the tile keep the asset menu.
        QVERIFY(!contentShowsAssetMenu(QStringLiteral("application/pdf"), QStringLiteral("a.pdf")));
        // The file name decides here, in any letter case, because the type says nothing about the
        // content.
        QVERIFY(!contentShowsAssetMenu(QStringLiteral("application/octet-stream"), QStringLiteral("A.PDF")));
        QVERIFY(contentShowsAssetMenu(QStringLiteral("text/plain"), QStringLiteral("notes.txt")));
        QVERIFY(!contentShowsAssetMenu(QStringLiteral("text/html"), QStringLiteral("page.html")));
        QVERIFY(isDraggableType(QStringLiteral("application/x-raw")));
        QVERIFY(!isDraggableType(QStringLiteral("video/mp4")));
        // Without a dot the whole name serves as the label; with several dots only the last part
        // does, in capitals.
        QCOMPARE(fileTypeLabel(QStringLiteral("README")), QStringLiteral("README"));
        QCOMPARE(fileTypeLabel(QStringLiteral("archive.tar.gz")), QStringLiteral("GZ"));
    }

    // Where a font is read from: ".qrx" in any letter case is the engine's; a relative path is
    // inside the library; the file route's answers.
    void fontSources()
    {
        const std::optional<QString> lib = QStringLiteral("/lib");
        QCOMPARE(fontSourceFor(QStringLiteral("assets/f.ttf"), lib).path, QStringLiteral("/lib/assets/f.ttf"));
        QCOMPARE(fontSourceFor(QStringLiteral("/fonts/f.ttf"), lib).path, QStringLiteral("/fonts/f.ttf"));
        // With no library path there is nothing to join, so the relative path is passed on as it
        // is.
        QCOMPARE(fontSourceFor(QStringLiteral("assets/f.ttf"), std::nullopt).path, QStringLiteral("assets/f.ttf"));
        QVERIFY(!fontSourceFor(QStringLiteral("assets/f.ttf"), lib).encrypted);
        for (const char *name : {"assets/f.ttf.qrx", "assets/F.TTF.QRX"}) {
            const FontSource source = fontSourceFor(QString::fromLatin1(name), lib);
            // An encrypted font must come back without a path, so that a caller cannot read the
            // file directly by mistake. The name is printed to show which spelling failed.
            QVERIFY2(source.encrypted && source.path.isEmpty(), name);
        }
        // A default outcome stands for success. 403 has its own failure kind and carries no
        // detail, while other error statuses are kept as text for the message.
        QCOMPARE(fontOutcomeForStatus(200), FontOutcome{});
        QCOMPARE(fontOutcomeForStatus(403), (FontOutcome{FontFailure::folderLocked, {}}));
        QCOMPARE(fontOutcomeForStatus(500), (FontOutcome{FontFailure::fetchFailed, QStringLiteral("500")}));
        QCOMPARE(fontOutcomeForStatus(404), (FontOutcome{FontFailure::fetchFailed, QStringLiteral("404")}));
    }

    // The links text: lists, one object, a bare address; the source skips embeds and thumbnails.
    void linksAndSource_data()
    {
        QTest::addColumn<QString>("links");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("source");
        // Both entries are counted, but the source passes over the embed. In the next row nothing
        // else exists, so the embed is used after all.
        QTest::newRow("embed then plain") << json("[{'label':'Embed','url':'https://e.com/x'},{'url':'https://a.com/'}]") << 2 << "https://a.com/";
        QTest::newRow("embed alone") << json("[{'label':'Embed','url':'https://e.com/x'}]") << 1 << "https://e.com/x";
        // Thumbnails differ from embeds in that they are not used even as a last resort. They are
        // known by the media type or, as in the next row, by the word in the label in any letter
        // case.
        QTest::newRow("thumbnail by type") << json("[{'media_type':'thumbnail','url':'https://t.com/a.jpg'}]") << 1 << "";
        QTest::newRow("thumbnail by label") << json("[{'label':'Big THUMBNAIL','url':'https://t.com/a.jpg'}]") << 1 << "";
        // A single object is taken as a list of one, and the spaces around its address are
        // trimmed.
        QTest::newRow("one object") << json("{'url':' https://o.com/p '}") << 1 << "https://o.com/p";
        // This is valid JSON but neither a list nor an object. It is not unwrapped and read as a
        // bare address, even though the text inside looks like one.
        QTest::newRow("a JSON text") << json("'https://s.com/'") << 0 << "";
        QTest::newRow("bare address") << "https://bare.com/page" << 1 << "https://bare.com/page";
        QTest::newRow("bare ftp") << "ftp://files.com/x" << 0 << "";
        // The entry survives, since null is only a value; linkValues shows that it reads as the
        // text "null", which is no web address and so gives no source.
        QTest::newRow("null url") << json("[{'url':null}]") << 1 << "";
        QTest::newRow("numbers as text") << json("[{'url':'https://n.com/','rank':7}]") << 1 << "https://n.com/";
        // The number and the string are skipped, and the object after them is still read.
        QTest::newRow("not a list of objects") << json("[1, 'x', {'url':'https://k.com/'}]") << 1 << "https://k.com/";
        QTest::newRow("empty") << "   " << 0 << "";
    }
    void linksAndSource()
    {
        QFETCH(QString, links);
        QFETCH(int, entries);
        QFETCH(QString, source);
        QCOMPARE(parseUrlAssetLinks(links).size(), entries);
        // No source is written as an empty string in the table, so the optional is flattened
        // before the comparison.
        QCOMPARE(urlAssetSource(links).value_or(QString()), source);
    }

    void linkValues()
    {
        // Values are strings whatever their JSON type, so consumers need no type checks but cannot
        // tell null from the word "null".
        const auto entries = parseUrlAssetLinks((json("[{'url':null,'rank':7,'on':true}]")));
        QCOMPARE(entries.first().value("url"), QStringLiteral("null"));
        QCOMPARE(entries.first().value("rank"), QStringLiteral("7"));
        QCOMPARE(entries.first().value("on"), QStringLiteral("true"));
        QVERIFY(isWebUrl(QStringLiteral("HTTPS://Example.com/a")));
        // A scheme alone is not enough; a host is needed as well.
        QVERIFY(!isWebUrl(QStringLiteral("https://")));
        QVERIFY(!isWebUrl(QStringLiteral("mailto:a@b.c")));
        QVERIFY(isUrlAsset(QStringLiteral("application/x-url")) && isUrlAsset(QStringLiteral("text/uri-list")));
        // An HTML file is shown by the web link preview but is no URL asset, and here too the
        // letter case of the type matters.
        QVERIFY(!isUrlAsset(QStringLiteral("text/html")) && !isUrlAsset(QStringLiteral("Application/x-url")));
        QCOMPARE(urlHostLabel(QStringLiteral("https://WWW.Example.com/x")), QStringLiteral("example.com"));
        QCOMPARE(urlHostLabel(QStringLiteral("not a url")), QStringLiteral("not a url"));
    }

    // The viewer's target: the screenshot route only as an asset's file route, with credentials.
    void targetResolution_data()
    {
        QTest::addColumn<QString>("links");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("embed");
        QTest::addColumn<QString>("archive");
        // A plain page that most rows append through %1, to show that a refused route leaves the
        // page itself usable.
        const QString page = (json("{'url':'https://a.com/'}"));
        // The id s1 is cut out of the route and handed to the callback, and the callback's answer
        // becomes the archive address. The stored route itself is never used as an address.
        QTest::newRow("screenshot route and a page")
            << (json("[{'media_type':'full_page_screenshot','route':'/api/assets/s1/file'},%1]")).arg(page) << true
            << "https://a.com/" << "https://a.com/" << false << "FILE(s1)";
        // Without the leading slash the route is not accepted, and the archive stays empty.
        QTest::newRow("route not from the root") << (json("[{'media_type':'full_page_screenshot','route':'api/assets/s1/file'},%1]")).arg(page)
                                                 << true << "https://a.com/" << "https://a.com/" << false << "";
        QTest::newRow("another loopback route") << (json("[{'media_type':'full_page_screenshot','route':'/api/security/lock'},%1]")).arg(page)
                                                << true << "https://a.com/" << "https://a.com/" << false << "";
        // This route begins with /api/assets/ and ends in /file, so checking only both ends would
        // accept it. What lies between must be a single id.
        QTest::newRow("a route climbing out") << (json("[{'media_type':'full_page_screenshot','route':'/api/assets/../security/file'},%1]")).arg(page)
                                              << true << "https://a.com/" << "https://a.com/" << false << "";
        // With both present the embed is what gets shown, while the page is kept as the source
        // address.
        QTest::newRow("embed and page") << (json("[{'media_type':'embed','url':'https://e.com/v'},%1]")).arg(page) << true
                                        << "https://e.com/v" << "https://a.com/" << true << "";
        // Only the first embed is treated as one. The second takes the place of the page, so the
        // source differs from the address shown.
        QTest::newRow("two embeds: the second is a page")
            << (json("[{'label':'embed','url':'https://e.com/1'},{'label':'embed','url':'https://e.com/2'}]")) << true
            << "https://e.com/1" << "https://e.com/2" << true << "";
        QTest::newRow("only a thumbnail") << (json("[{'media_type':'thumbnail','url':'https://t.com/a.jpg'}]")) << false << "" << ""
                                          << false << "";
    }
    void targetResolution()
    {
        QFETCH(QString, links);
        QFETCH(bool, found);
        QFETCH(QString, url);
        QFETCH(QString, source);
        QFETCH(bool, embed);
        QFETCH(QString, archive);
        // The callback wraps the id in a recognisable text, so the table can tell which id was
        // asked for and that the answer was used.
        const auto target = resolveUrlTarget(links, [](const QString &id) { return std::optional<QString>(QStringLiteral("FILE(%1)").arg(id)); });
        QCOMPARE(target.has_value(), found);
        // For a row without a target the remaining columns mean nothing, and reading through the
        // empty optional would be undefined.
        if (!target)
            return;
        QCOMPARE(target->url, url);
        QCOMPARE(target->sourceUrl, source);
        QCOMPARE(target->isEmbed, embed);
        QCOMPARE(target->archiveUrl.value_or(QString()), archive);
        // In these rows an archive can only come from a screenshot route, so being an image and
        // having an archive coincide.
        QCOMPARE(isArchiveImage(*target), !archive.isEmpty());
    }

    // The children list as captures: roles, keys in either spelling, flags, order and choice.
    void captureParsingAndOrder()
    {
        // The entries mix snake and camel case keys, flags given as booleans, text and numbers,
        // and sort orders given as numbers and text, because the parser has to accept all of these
        // forms. The last four must not become captures.
        const QByteArray reply = json("["
          "{'relationship':{'role':'url_html_archive','is_primary':false,'sort_order':0},'asset':{'id':'html','mime_type':'text/html','filename':'p.html'}},"
          "{'relationship':{'role':'url_full_page_screenshot','is_primary':'TRUE','sort_order':'5'},'asset':{'id':'shot','mimeType':'image/png','title':'Shot','importedAt':'2026-12-15T14:05:00.000Z'}},"
          "{'relationship':{'role':'url_pdf_archive','is_primary':'yes','sort_order':'10'},'asset':{'id':'pdf2','mime_type':'application/pdf'}},"
          "{'relationship':{'role':'url_pdf_archive','is_primary':0,'sort_order':2},'asset':{'id':'pdf1','mime_type':'application/pdf'}},"
          "{'relationship':{'role':'url_offline_archive','sort_order':'x'},'asset':{'id':'video','mime_type':'video/mp4'}},"
          "{'relationship':{'role':'reference'},'asset':{'id':'ref','mime_type':'image/png'}},"
          "{'relationship':{'role':'url_webarchive'},'asset':{'id':''}},"
          "{'relationship':{'role':'url_webarchive'},'asset':{'id':'nofile'}},"
          "{'relationship':'broken','asset':{'id':'b'}}"
          "]").toUtf8();
        const QJsonValue list = QJsonDocument::fromJson(reply).array();
        // An asset without a file address yields nothing here, and its entry is expected to be
        // left out rather than kept with an empty address.
        const auto fileUrl = [](const QString &id) {
            return id == u"nofile" ? std::nullopt : std::optional<QString>(QStringLiteral("http://127.0.0.1:1/api/assets/%1/file?q").arg(id));
        };
        const QList<UrlCapture> captures = parseUrlCaptures(list, fileUrl);
        QStringList order;
        for (const UrlCapture &c : captures)
            order << c.id;
        // The primary capture leads in spite of its sort order of 5. html and video both have sort
        // order 0, and the two PDFs follow by number, 2 before 10; compared as text, "10" would
        // come first.
        QCOMPARE(order, QStringList({"shot", "html", "video", "pdf1", "pdf2"}));
        const UrlCapture &shot = captures.first();
        // Being an image shows that the type was read from the camel case key, and being primary
        // that "TRUE" was accepted.
        QVERIFY(shot.isPrimary && shot.isImage());
        QCOMPARE(shot.sortOrder, 5);
        QCOMPARE(shot.title.value_or(QString()), QStringLiteral("Shot"));
        QCOMPARE(shot.importedAt.value_or(QString()), QStringLiteral("2026-12-15T14:05:00.000Z"));
        QCOMPARE(shot.fileUrl, QStringLiteral("http://127.0.0.1:1/api/assets/shot/file?q"));
        QCOMPARE(shot.labelKey(), QStringLiteral("screenshot"));
        const UrlCapture &video = captures.at(2);
        // The label follows the video type, while the key follows the role it was saved under, so
        // one capture can carry two different descriptions.
        QCOMPARE(video.label(), QStringLiteral("Video archive"));
        QCOMPARE(video.labelKey(), QStringLiteral("offline"));
        QCOMPARE(video.priority(), 0);
        // "x" is no number and falls back to 0 instead of discarding the entry.
        QCOMPARE(video.sortOrder, 0);
        // This entry has no title, so the file name is used.
        QCOMPARE(captures.at(1).title.value_or(QString()), QStringLiteral("p.html"));
        QVERIFY(!captures.at(4).isPrimary); // "yes" is no truth

        QCOMPARE(selectUrlCapture(captures, QStringLiteral("pdf1"))->id, QStringLiteral("pdf1"));
        // An id that is no longer in the list falls back to the first capture in order. With an
        // empty list there is nothing to fall back to.
        QCOMPARE(selectUrlCapture(captures, QStringLiteral("gone"))->id, QStringLiteral("shot"));
        QVERIFY(!selectUrlCapture({}, std::nullopt));
        // An object in place of a list throws, so a malformed reply is not mistaken for an asset
        // without captures. The flag makes the test fail if nothing is thrown.
        bool threw = false;
        try {
            parseUrlCaptures(QJsonValue(QJsonObject()), fileUrl);
        } catch (const InvalidCaptureList &) {
            threw = true;
        }
        QVERIFY(threw);

        // Without the primary flag the HTML archive leads (priority 0 against 3).
        UrlCapture a = captures.first(), b = captures.at(1);
        // Only the copy is changed, so the parsed list stays as it was.
        a.isPrimary = false;
        QVERIFY(captureOrderLess(b, a));
        // Unlike previewKindFor, this lookup ignores letter case.
        QCOMPARE(archiveLabelForMimeType(QStringLiteral("Application/JSON")).value_or(QString()), QStringLiteral("JSON archive"));
        QCOMPARE(archiveLabelForMimeType(QStringLiteral("application/vnd.ms-excel")).value_or(QString()), QStringLiteral("Document archive"));
        QVERIFY(!archiveLabelForMimeType(QStringLiteral("application/zip")));
        // Together with the list above this fixes what counts as true: 1, "1" and "TRUE" do, while
        // 0 and "yes" do not.
        QVERIFY(parseBoolish(QJsonValue(1)) && parseBoolish(QJsonValue(QStringLiteral("1"))) && !parseBoolish(QJsonValue(0)));
    }

    // The capture view's zoom: the pill's steps and bounds, the clamps, the focal wheel zoom.
    void captureZoom()
    {
        ArchiveZoom z;
        z.viewport = QSizeF(800, 600);
        // The measured size is the content as laid out at the current zoom, so it must be reported
        // again after a zoom change before sizes are read from it.
        z.measured(QSizeF(800, 3000));
        QCOMPARE(z.percent(), 100);
        z.panBy(QPointF(-100, -5000)); // no horizontal room at 100 %; down to the bottom edge
        // The lowest offset is 600 - 3000 = -2400, which puts the end of the content at the bottom
        // of the area. A pull the other way stops at 0.
        QCOMPARE(z.pan, QPointF(0, -2400));
        z.panBy(QPointF(50, 9000));
        QCOMPARE(z.pan, QPointF(0, 0));
        QList<int> steps;
        for (int i = 0; i < 5; ++i) {
            z.setZoom(z.zoom - ArchiveZoom::kButtonStep);
            steps << z.percent();
        }
        // Each step takes off 15 points. The fifth would reach 25, and the lower bound holds it at
        // 35.
        QCOMPARE(steps, QList<int>({85, 70, 55, 40, 35}));
        // At 35 % the content is still 1050 high in an area of 600, so room to scroll vertically
        // is not enough for drags to be taken.
        QVERIFY(!z.takesDrags());
        // Narrower than the area: centred.
        z.measured(QSizeF(280, 1050));
        // The free width is shared between both sides: (800 - 280) / 2 = 260.
        QCOMPARE(ArchiveZoom::baseLeft(z.scaledContent(z.zoom), z.viewport), 260.0);
        z.setZoom(1.0);
        for (int i = 0; i < 20; ++i)
            z.setZoom(z.zoom + ArchiveZoom::kButtonStep);
        // Twenty steps of 15 points from 100 add 300 and end at 400.
        QCOMPARE(z.percent(), 400);

        // Control and the wheel up over the right part: 8 points in, the point under it stays.
        ArchiveZoom w;
        w.viewport = QSizeF(800, 600);
        w.measured(QSizeF(800, 3000));
        w.setZoom(2.0);
        w.measured(QSizeF(1600, 6000));
        // The offset is set directly, so it has to lie within bounds already: at this size x may
        // go down to -800 and y to -5400.
        w.pan = QPointF(-400, -1000);
        const QPointF focal(700, 300);
        // The point is kept as a fraction of the content, since its pixel position changes with
        // the zoom: 1100 / 1600 = 0.6875 across and 1300 / 6000, about 0.217, down.
        const QPointF under((focal.x() - w.pan.x()) / w.content.width(), (focal.y() - w.pan.y()) / w.content.height());
        w.wheel(QPointF(0, 120), true, focal);
        QCOMPARE(w.percent(), 208);
        // 1664 and 6240 are the 100 % size times 2.08. They must be reported before the fraction
        // is taken again, because it divides by the content size.
        w.measured(QSizeF(1664, 6240));
        const QPointF after((focal.x() - w.pan.x()) / w.content.width(), (focal.y() - w.pan.y()) / w.content.height());
        QVERIFY(qAbs(after.x() - under.x()) < 1e-6 && qAbs(after.y() - under.y()) < 1e-6);
        QVERIFY(w.takesDrags());
        w.wheel(QPointF(120, 0), true, focal); // a horizontal turn zooms out
        QCOMPARE(w.percent(), 200);

        // Before any measurement the content is assumed as high as the area: no vertical scroll.
        ArchiveZoom fresh;
        fresh.viewport = QSizeF(800, 600);
        // The false stands for no Control key, so the wheel scrolls here and leaves the zoom
        // alone.
        fresh.wheel(QPointF(0, -300), false, {});
        QCOMPARE(fresh.pan, QPointF(0, 0));
    }

    void fileChoice_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<bool>("encrypted");
        QTest::addColumn<QString>("url");
        QTest::addColumn<ImageFileChoice::Drawing>("drawing");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("natural");
        QTest::addColumn<bool>("openInSystem");
        using D = ImageFileChoice::Drawing;
        const QString lib = QStringLiteral("/lib");
        const QString preview = QStringLiteral("/lib/cache/previews/large/a1.jpg");
        // The original wins although a preview exists as well.
        QTest::newRow("jpeg original") << "p.jpg" << QStringList{"/lib/assets/p.jpg", preview} << false << "" << D::image
                                       << "/lib/assets/p.jpg" << false << true;
        QTest::newRow("missing jpeg shows its preview") << "p.jpg" << QStringList{preview} << false << "" << D::image << preview
                                                        << false << true;
        // Here the preview wins over an existing original, because this format is not drawn
        // directly. With neither way open, as in the next row, the fallback is drawn and has no
        // source.
        QTest::newRow("tiff with a preview") << "p.tiff" << QStringList{"/lib/assets/p.tiff", preview} << false << "" << D::image
                                             << preview << false << true;
        QTest::newRow("tiff without one") << "p.tiff" << QStringList{"/lib/assets/p.tiff"} << false << "" << D::fallback << ""
                                          << false << true;
        // Three files exist, and the large PNG is preferred to the JPEG preview.
        QTest::newRow("ai with its large png") << "p.ai" << QStringList{"/lib/assets/p.ai", preview, "/lib/cache/previews/a1_lg.png"}
                                               << false << "" << D::image << "/lib/cache/previews/a1_lg.png" << false << true;
        // The extension is matched in any letter case, and the original is used without needing a
        // preview.
        QTest::newRow("heic is drawn from the original") << "p.HEIC" << QStringList{"/lib/assets/p.HEIC"} << false << "" << D::image
                                                         << "/lib/assets/p.HEIC" << false << true;
        // Never the ciphertext on disk, never handed to the system.
        QTest::newRow("encrypted before its address") << "p.jpg" << QStringList{"/lib/assets/p.jpg.qrx", preview} << true << ""
                                                      << D::waitingForUrl << "" << false << false;
        // Once the address is known it becomes the source, but opening in the system stays refused
        // because the file on disk is not readable as an image.
        QTest::newRow("encrypted after") << "p.jpg" << QStringList{"/lib/assets/p.jpg.qrx"} << true << "http://127.0.0.1:9/api/assets/a1/file"
                                         << D::image << "http://127.0.0.1:9/api/assets/a1/file" << false << false;
        // No files are listed since the disk plays no part for encrypted originals. This is the
        // one row that asks for the natural size.
        QTest::newRow("encrypted avif at its size") << "p.avif" << QStringList{} << true << "http://127.0.0.1:9/f" << D::image
                                                    << "http://127.0.0.1:9/f" << true << false;
    }
    void fileChoice()
    {
        QFETCH(QString, fileName);
        QFETCH(QStringList, existing);
        QFETCH(bool, encrypted);
        QFETCH(QString, url);
        QFETCH(ImageFileChoice::Drawing, drawing);
        QFETCH(QString, source);
        QFETCH(bool, natural);
        QFETCH(bool, openInSystem);
        // This set plays the part of the disk: a path exists exactly when the row lists it.
        const QSet<QString> files(existing.begin(), existing.end());
        ImageFileInputs in;
        in.assetId = QStringLiteral("a1");
        in.fileName = fileName;
        // The path is relative to the library, so the rule has to join it with "/lib" before it
        // matches an entry of the set.
        in.filePath = QStringLiteral("assets/") + fileName + (encrypted ? QStringLiteral(".qrx") : QString());
        in.libraryPath = QStringLiteral("/lib");
        const QString preview = QStringLiteral("/lib/cache/previews/large/a1.jpg");
        if (files.contains(preview))
            in.previewPath = preview;
        in.encrypted = encrypted;
        // The address is left unset rather than set to an empty string, which is how the rule
        // tells "not known yet" from a usable address.
        if (!url.isEmpty())
            in.encryptedUrl = url;
        // The disk is only asked about plain files.
        in.exists = [&](const QString &path) {
            // A QVERIFY would expand to a bare return, which does not compile in a lambda
            // returning bool. qFatal stops the whole run instead.
            if (path.endsWith(u".qrx"))
                qFatal("an encrypted original was looked up on disk");
            return files.contains(path);
        };
        const ImageFileChoice choice = chooseImageFile(in);
        QCOMPARE(choice.drawing, drawing);
        QCOMPARE(choice.source, source);
        QCOMPARE(choice.naturalSize, natural);
        QCOMPARE(choice.canOpenInSystem, openInSystem);
    }

    void hudMetrics_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("content");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<bool>("narrow");
        QTest::addColumn<double>("gap");
        QTest::addColumn<int>("icon");
        QTest::newRow("1400") << 1400.0 << 700.0 << false << false << 12.0 << 22;
        // 800 is still the full layout and 799 is already compact, so the limit itself belongs to
        // the wider side.
        QTest::newRow("800") << 800.0 << 700.0 << false << false << 12.0 << 22;
        QTest::newRow("799") << 799.0 << 700.0 << true << false << 6.0 << 20;
        // The content leaves 64 free: 649 - 64 = 585. It is capped at 700 above and held at 320
        // below, so in the last row it is wider than the bar's own 300.
        QTest::newRow("649") << 649.0 << 585.0 << true << true << 4.0 << 18;
        QTest::newRow("300") << 300.0 << 320.0 << true << true << 4.0 << 18;
    }
    void hudMetrics()
    {
        QFETCH(double, width);
        QFETCH(double, content);
        QFETCH(bool, compact);
        QFETCH(bool, narrow);
        QFETCH(double, gap);
        QFETCH(int, icon);
        // The braces fill the struct by position, so the fields must keep the order of the
        // columns.
        QCOMPARE(hudMetricsFor(width), (HudMetrics{content, compact, narrow, gap, icon}));
    }

    void hudJumps()
    {
        // People type positions from 1, and the result counts from 0. With 10 items only 1 to 10
        // are accepted, and " 10 " gives 9 after trimming.
        QCOMPARE(typedJumpIndex(QStringLiteral("0"), 10), std::nullopt);
        QCOMPARE(typedJumpIndex(QStringLiteral("11"), 10), std::nullopt);
        QCOMPARE(typedJumpIndex(QStringLiteral("abc"), 10), std::nullopt);
        QCOMPARE(typedJumpIndex(QStringLiteral(" 10 "), 10), std::optional<int>(9));
        using K = HudJump::Kind;
        // The arguments are the target, the total, the start of the loaded window and its length.
        // A target outside the total gives the default jump, which does nothing.
        QCOMPARE(hudJumpFor(-1, 10, 0, 5), HudJump{});
        QCOMPARE(hudJumpFor(10, 10, 0, 5), HudJump{});
        // A window of 5 from 0 holds the indexes 0 to 4. Index 4 is found in it, and 5 needs
        // another page, for which no local index exists yet.
        QCOMPARE(hudJumpFor(4, 10, 0, 5), (HudJump{K::inWindow, 4}));
        QCOMPARE(hudJumpFor(5, 10, 0, 5), (HudJump{K::loadPage, -1}));
        QCOMPARE(hudJumpFor(2, 10, 3, 5), (HudJump{K::loadPage, -1}));
        // The index returned counts from the start of the window: 7 - 3 = 4. In the line above, 2
        // lies before the window and so needs a page.
        QCOMPARE(hudJumpFor(7, 10, 3, 5), (HudJump{K::inWindow, 4}));
    }

    void hudSteps()
    {
        QCOMPARE(filmstripOffset(0, 700, 10000), 0.0);
        QCOMPARE(filmstripOffset(50, 700, 10000), 4090.0);
        // The offset is held between 0 and the last argument: index 50 would want 4090 but can
        // only scroll as far as 3000.
        QCOMPARE(filmstripOffset(50, 700, 3000), 3000.0);
        QList<double> speeds;
        double speed = 1.0;
        // Each result is fed back in, so four calls walk the full cycle, wrapping from 2.0 to 0.5
        // and ending where it began.
        for (int i = 0; i < 4; ++i)
            speeds << (speed = nextPlaybackSpeed(speed));
        QCOMPARE(speeds, (QList<double>{1.5, 2.0, 0.5, 1.0}));
        QCOMPARE(speedLabel(1.5), QStringLiteral("1.5x"));
        // Only the sign of the wheel angle matters: 100 and -120 both move the volume by 10, a
        // positive one downwards. Results are held to 0..100.
        QCOMPARE(volumeAfterWheel(80, 100), 70.0);
        QCOMPARE(volumeAfterWheel(5, 100), 0.0);
        QCOMPARE(volumeAfterWheel(95, -120), 100.0);
        // Muting does not remember the old level, so a tap on the icon at 0 goes to full volume.
        QCOMPARE(volumeAfterIconTap(0), 100.0);
        QCOMPARE(volumeAfterIconTap(35), 0.0);
        QCOMPARE(formatMediaTime(65), QStringLiteral("01:05"));
        // Hours appear only when there are some: 3725 s is one hour, two minutes and five seconds.
        QCOMPARE(formatMediaTime(3725), QStringLiteral("1:02:05"));
        QCOMPARE(pdfPageText(1, 12), QStringLiteral("1 / 12"));
        // A page count of 0 means that the document has not reported it yet, so a question mark is
        // shown.
        QCOMPARE(pdfPageText(1, 0), QStringLiteral("1 / ?"));
    }
    // One bar per byte in its slot, the stroke clamped to 1.5..4, heights clamped to 3..H-4,
    // played up to the progress; the knob only over bars.
    void waveformGeometry_data()
    {
        QTest::addColumn<int>("bars");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("stroke");
        // The stroke is 0.6 of the slot before the limits: slots of 2, 10 and 3 px give 1.2, 6 and
        // 1.8, of which the first two are clamped.
        QTest::newRow("300 bars on 600 px: raised to the minimum") << 300 << 600.0 << 1.5;
        QTest::newRow("60 bars on 600 px: cut to the maximum") << 60 << 600.0 << 4.0;
        QTest::newRow("200 bars on 600 px: 0.6 of the slot") << 200 << 600.0 << 1.8;
    }
    void waveformGeometry()
    {
        QFETCH(int, bars);
        QFETCH(double, width);
        QFETCH(double, stroke);
        const WaveformGeometry g = ::waveformGeometry(QByteArray(bars, char(128)), width, 32, 0.25);
        QCOMPARE(g.bars.size(), bars);
        QVERIFY(qAbs(g.strokeWidth - stroke) < 1e-9);
        const double slot = width / bars;
        // A bar stands in the middle of its slot, so the first and the last keep half a slot from
        // the edges.
        QCOMPARE(g.bars.first().line.x1(), slot / 2);
        QCOMPARE(g.bars.last().line.x1(), (bars - 1) * slot + slot / 2);
        QCOMPARE(g.knob, std::optional<QPointF>(QPointF(width * 0.25, 16)));
        // The track is 3 px high and centred: (32 - 3) / 2 = 14.5.
        QCOMPARE(g.track, QRectF(0, 14.5, width, 3));
        // When bars exist they carry the played state themselves, so no played track is given.
        QVERIFY(!g.playedTrack);
    }
    void waveformBars()
    {
        // The length must be given because the data begins with a zero byte; read as a C string it
        // would be empty.
        const QByteArray bytes("\x00\xff\x80\x00\x00\x00\x00\x00\x00\x00", 10);
        const WaveformGeometry g = ::waveformGeometry(bytes, 100, 32, 0.5);
        QCOMPARE(g.bars.at(0).line, QLineF(5, 14.5, 5, 17.5)); // 0 draws 3 px, centred
        QCOMPARE(g.bars.at(1).line.length(), 26.0);            // 255 draws H - 6
        // The height is linear in the byte: 128 / 255 * 26 is about 13.05. Bytes have to be read
        // as unsigned, since 0x80 and 0xff are negative in a signed char.
        QVERIFY(qAbs(g.bars.at(2).line.length() - 128.0 / 255 * 26) < 1e-9);
        QList<bool> played;
        for (const WaveformBar &bar : g.bars)
            played << bar.played;
        // Six of ten bars are played at one half: the sixth slot begins at x 50, exactly at the
        // progress, although its bar stands at 55.
        QCOMPARE(played, (QList<bool>{true, true, true, true, true, true, false, false, false, false}));
        // On an area too low for the limits, heights stay at least 3.
        QCOMPARE(::waveformGeometry(QByteArray(1, char(255)), 10, 4, 0).bars.first().line.length(), 3.0);
        // The knob stays on the area past the end.
        QCOMPARE(::waveformGeometry(bytes, 100, 32, 1.4).knob->x(), 100.0);

        // No bars stored: the flat track and its played part, no knob.
        const WaveformGeometry flat = ::waveformGeometry({}, 300, 32, 0.5);
        QVERIFY(flat.bars.isEmpty());
        QVERIFY(!flat.knob);
        // Half of 300 is 150. At progress 0 there is no played part at all rather than one of zero
        // width.
        QCOMPARE(flat.playedTrack, std::optional<QRectF>(QRectF(0, 14.5, 150, 3)));
        QVERIFY(!::waveformGeometry({}, 300, 32, 0).playedTrack);
    }
    void waveformPointer()
    {
        // The middle of a 300 px wave is half of 250 s, and 125 s reads as 02:05.
        QCOMPARE(waveformTimeText(250 * waveformFraction(150, 300)), QStringLiteral("02:05"));
        // Whole hours are dropped from this text, unlike in formatMediaTime, so one hour and five
        // minutes reads as 05:00.
        QCOMPARE(waveformTimeText(3600 + 5 * 60), QStringLiteral("05:00"));
        QCOMPARE(waveformTimeText(3600 + 2 * 60 + 3), QStringLiteral("02:03"));
        QCOMPARE(waveformFraction(-20, 300), 0.0);
        QCOMPARE(waveformFraction(400, 300), 1.0);
        // An area not yet laid out has width 0, and the answer must be 0 rather than a division by
        // zero.
        QCOMPARE(waveformFraction(10, 0), 0.0);
    }

    // Positions in the clip 2.0 s to 5.0 s: up to 250 ms before the start is tolerated, the
    // end sends back to the start; a range whose start is not before its end is no range.
    void clipPositions_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<bool>("seeks");
        // 1.7 s is 300 ms before the start and seeks; 1.8 s is only 200 ms before it and is left
        // alone.
        QTest::newRow("1.7 s") << 1.7 << true;
        QTest::newRow("1.8 s") << 1.8 << false;
        QTest::newRow("3.0 s") << 3.0 << false;
        QTest::newRow("4.99 s") << 4.99 << false;
        QTest::newRow("5.0 s") << 5.0 << true;
        QTest::newRow("past the end") << 7.5 << true;
    }
    void clipPositions()
    {
        QFETCH(double, position);
        QFETCH(bool, seeks);
        // The range is held in microseconds while positions are in seconds, so 2000000 here is the
        // 2.0 expected from seekFor.
        const TemporalClipRange clip{2000000, 5000000, QStringLiteral("Intro")};
        QCOMPARE(clip.seekFor(position), seeks ? std::optional<double>(2.0) : std::nullopt);
        const TemporalClipRange empty{2000000, 2000000, {}};
        QVERIFY(!empty.isValid());
        // An invalid range must not seek at any position; with start and end equal it would
        // otherwise send playback back without end.
        QCOMPARE(empty.seekFor(position), std::nullopt);
    }
    void clipBadges_data()
    {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("badge");
        // A label of spaces is empty after trimming, so no dash is put before the times. 65 s is
        // 1:05 and 150 s is 2:30.
        QTest::newRow("label of spaces") << qint64(65000000) << qint64(150000000) << "   " << "1:05-2:30";
        QTest::newRow("label") << qint64(65000000) << qint64(150000000) << " Intro " << "Intro - 1:05-2:30";
        // Minutes are not carried over into hours: 4500 s is 75:00, not 1:15:00.
        QTest::newRow("minutes past the hour") << qint64(3600000000) << qint64(4500000000) << "" << "60:00-75:00";
    }
    void clipBadges()
    {
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        QFETCH(QString, label);
        QFETCH(QString, badge);
        const TemporalClipRange range{start, end, label};
        QCOMPARE(range.badgeText(), badge);
        // The extra parentheses keep the commas inside the braces from being taken as separate
        // macro arguments.
        QVERIFY((range == TemporalClipRange{start, end, label}));
        // Equality is exact: one microsecond at the end or one character in the label makes the
        // ranges differ.
        QVERIFY((range != TemporalClipRange{start, end + 1, label}));
        QVERIFY((range != TemporalClipRange{start, end, label + QStringLiteral("x")}));
    }

    void derivedStates_data()
    {
        using In = DerivedPreviewInputs;
        using M = DerivedPreview::Mode;
        QTest::addColumn<DerivedPreviewInputs>("in");
        QTest::addColumn<DerivedPreview::Mode>("mode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        // Sets the five fields that decide between region, clip and their failures; the path and
        // failure fields keep their defaults.
        const auto with = [](In::Presentation p, In::Availability a, bool source, bool selection, bool image) {
            In in;
            in.presentation = p;
            in.availability = a;
            in.sourcePresent = source;
            in.hasSelection = selection;
            in.hasRegionImage = image;
            return in;
        };
        const auto ok = In::Availability::available;
        In failed;
        failed.presentation = In::Presentation::failed;
        failed.failure = QStringLiteral("disk gone");
        In derivedPath;
        derivedPath.pathIsDerived = true;
        In loadingPath = derivedPath;
        loadingPath.presentation = In::Presentation::loading;
        In loadingOrdinary;
        loadingOrdinary.presentation = In::Presentation::loading;
        QTest::newRow("ordinary asset") << In{} << M::ordinary << "" << "";
        // An asset not known to be derived is shown at once while the lookup runs. With a derived
        // path, as in loadingPath, the viewer waits instead.
        QTest::newRow("ordinary asset, not waited for") << loadingOrdinary << M::ordinary << "" << "";
        // The failure text is passed through as the message under a fixed title.
        QTest::newRow("failed") << failed << M::unavailable << "Derived asset unavailable" << "disk gone";
        QTest::newRow("derived path loading") << loadingPath << M::loading << "" << "";
        QTest::newRow("derived path without backing") << derivedPath << M::unavailable << "Region definition missing"
                                                      << "This derived asset has no saved source backing.";
        QTest::newRow("region") << with(In::Presentation::spatial, ok, true, true, true) << M::region << "" << "";
        // The selection is there, so the definition is complete and only the picture is at fault.
        // In the next row the picture exists without a selection, and the missing definition is
        // reported.
        QTest::newRow("region without image") << with(In::Presentation::spatial, ok, true, true, false) << M::unavailable
                                              << "Region preview unavailable" << "The source could not be prepared for this Region.";
        QTest::newRow("region without selection")
            << with(In::Presentation::spatial, ok, true, false, true) << M::unavailable << "Region definition missing"
            << "The derived Region asset exists, but its saved Region could not be resolved.";
        // A clip plays from its source and needs no region image, so the last argument is false in
        // these rows.
        QTest::newRow("clip") << with(In::Presentation::temporal, ok, true, true, false) << M::clip << "" << "";
        QTest::newRow("clip without range")
            << with(In::Presentation::temporal, ok, true, false, false) << M::unavailable << "Clip definition missing"
            << "The derived Clip asset exists, but its saved time range could not be resolved.";
        // The backing reports itself available, but the source is absent. This shares its title
        // with the last row and not its message, as there the availability itself reports the
        // loss.
        QTest::newRow("clip of a missing source")
            << with(In::Presentation::temporal, ok, false, true, false) << M::unavailable << "Source asset missing"
            << "The Region or Clip cannot be previewed until its source is available.";
        // Selection and source are both present, so it is the availability alone that blocks the
        // preview.
        QTest::newRow("source changed") << with(In::Presentation::temporal, In::Availability::staleSourceChanged, true, true, false)
                                        << M::unavailable << "Source changed" << "The derived asset metadata is still available.";
        QTest::newRow("backing says source missing")
            << with(In::Presentation::spatial, In::Availability::sourceMissing, true, true, true) << M::unavailable
            << "Source asset missing" << "The derived asset metadata is still available.";
    }
    void derivedStates()
    {
        QFETCH(DerivedPreviewInputs, in);
        QFETCH(DerivedPreview::Mode, mode);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QCOMPARE(derivedPreviewFor(in), (DerivedPreview{mode, title, message}));
    }

    // The sound's backdrop always has four colours from any non-empty palette.
    void paletteBackdropColours()
    {
        const QColor a(Qt::red), b(Qt::green), c(Qt::blue), d(Qt::yellow), e(Qt::cyan);
        QCOMPARE(paletteBackdropColors({}), QList<QColor>{});
        // Short palettes are repeated from the start and long ones cut after the fourth colour; an
        // empty one stays empty, as there is nothing to repeat.
        QCOMPARE(paletteBackdropColors({a}), (QList<QColor>{a, a, a, a}));
        QCOMPARE(paletteBackdropColors({a, b, c}), (QList<QColor>{a, b, c, a}));
        QCOMPARE(paletteBackdropColors({a, b, c, d, e}), (QList<QColor>{a, b, c, d}));
    }
    // The blobs at the start of the turn and a quarter through; the opacity stays in its band
    // all the way round.
    void paletteBlobs()
    {
        // Blobs are compared field by field with a tolerance, because both sides are computed from
        // sines and cosines.
        const auto same = [](const PaletteBlob &x, const PaletteBlob &y) {
            return near(x.center, y.center) && qAbs(x.radius - y.radius) < 1e-3 && qAbs(x.opacity - y.opacity) < 1e-3;
        };
        // At the start the sines are 0 and the cosines 1, which leaves a radius of 1.7 * 0.85 =
        // 1.445 and an opacity of 0.5 + 0.2 = 0.7.
        QVERIFY(same(paletteBlobAt(0, 0), PaletteBlob{QPointF(0.7, 0.3), 1.445, 0.7}));
        // Blob 2: phase 2.1, amplitude 0.9, radius 1.5.
        QVERIFY(same(paletteBlobAt(1, 0), PaletteBlob{QPointF((0.7 * std::cos(2.1) + 0.3 * std::sin(2.1)) * 0.9,
                                                              (0.7 * std::sin(3.15) + 0.3 * std::cos(1.05)) * 0.9),
                                                      1.5 * (0.85 + 0.15 * std::sin(2.1)), 0.5 + 0.2 * std::cos(2.1)}));
        const double quarter = std::numbers::pi / 2;
        // A quarter through, the 0.7 cosine term of x vanishes and the radius reaches its full 1.7
        // * (0.85 + 0.15) = 1.7.
        QVERIFY(same(paletteBlobAt(0, quarter), PaletteBlob{QPointF(0.3 * std::sin(quarter / 2), 0.7 + 0.3 * std::cos(quarter / 2)),
                                                            1.7, 0.5 + 0.2 * std::cos(0.6 * quarter)}));
        // Where 0.5 + 0.2 cos(0.6 t) would fall to 0.3, the band's floor holds.
        QCOMPARE(paletteBlobAt(0, std::numbers::pi / 0.6).opacity, 0.4);
        for (int i = 0; i < PaletteBackdrop::kBlobCount; ++i) {
            // Steps of 0.05 give 126 samples for each blob, dense enough to meet the peaks and
            // lows of the slow opacity wave.
            for (double t = 0; t < 2 * std::numbers::pi; t += 0.05) {
                const double o = paletteBlobAt(i, t).opacity;
                QVERIFY(o >= 0.4 && o <= 0.85);
            }
        }
    }

    // A saved archive made into one page: its parts inline wherever the page or a stylesheet
    // names them, whatever their transfer encoding; no archive, or no page in it, gives nothing.
    void savedPagesFlatten_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QByteArray>("page"); // empty: nothing
        // The boundary is "--b" and a delimiter line puts two more dashes before it, hence "----b"
        // in the parts and "----b--" at the end. The header is folded over two lines, so the
        // parser has to join them to find the boundary.
        const QByteArray head = "MIME-Version: 1.0\r\nContent-Type: multipart/related;\r\n\tboundary=\"--b\"; type=\"text/html\"\r\n\r\n";
        const QByteArray css = "----b\r\nContent-Type: text/css\r\nContent-Location: https://ex.test/a/s.css\r\n\r\n"
                               "p { background: url(\"dot.png\") }\r\n";
        const QByteArray png = "----b\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n"
                               "Content-Location: https://ex.test/a/dot.png\r\n\r\nUE5H\r\n";
        const QByteArray pngData = "data:image/png;base64," + QByteArray("PNG").toBase64();
        // The picture is put into the stylesheet before the stylesheet itself is encoded, so the
        // expected data holds one data address inside another.
        const QByteArray cssData = "data:text/css;base64," + QByteArray("p { background: url(\"" + pngData + "\") }").toBase64();
        // The page must be decoded first: =3D is an equals sign, a lone = at a line end joins two
        // lines, and =C3=A9 is one letter in UTF-8. The fragment #x is ignored when the picture is
        // looked up, and /gone.png, which no part provides, is left as written. The line break
        // before a delimiter belongs to the delimiter.
        QTest::newRow("quoted-printable page, relative and absolute references, stylesheet's own picture")
            << head + "----b\r\nContent-Type: text/html\r\nContent-Transfer-Encoding: quoted-printable\r\n"
                      "Content-Location: https://ex.test/a/page\r\n\r\n"
                      "<link href=3D\"s.css\"><img src=3D'https://ex.test/a/dot.png#x'><img src=3D\"/gone.png\">=\r\n"
                      "<p>caf=C3=A9</p>\r\n" + css + png + "----b--\r\n"
            << "<link href=\"" + cssData + "\"><img src='" + pngData + "'><img src=\"/gone.png\"><p>caf\xc3\xa9</p>";
        // The start parameter outranks the order of the parts, so the first HTML part is passed
        // over. Ids are matched without their angle brackets, plain line feeds are accepted, and
        // the unencoded GIF part is encoded for the data address.
        QTest::newRow("the start parameter chooses the page; content ids resolve")
            << QByteArray("Content-Type: multipart/related; boundary=q; start=\"<root>\"\n\n"
               "--q\nContent-Type: text/html\n\n<p>other</p>\n"
               "--q\nContent-Type: text/html\nContent-ID: <root>\n\n<img src=\"cid:pic\">\n"
               "--q\nContent-Type: image/gif\nContent-ID: <pic>\n\nGIF\n--q--\n")
            << "<img src=\"data:image/gif;base64," + QByteArray("GIF").toBase64() + "\">";
        QTest::newRow("a plain page is no archive") << QByteArray("<html><body>x</body></html>") << QByteArray();
        QTest::newRow("no boundary") << QByteArray("Content-Type: multipart/related\r\n\r\n<p>x</p>") << QByteArray();
        // The archive itself is well formed, but without an HTML part there is nothing to show.
        QTest::newRow("no page among the parts") << head + png + "----b--\r\n" << QByteArray();
    }
    void savedPagesFlatten()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QByteArray, page);
        const std::optional<QByteArray> flat = flattenSavedPage(archive);
        // An empty page column stands for no result, so the presence is compared before the
        // content is read.
        QCOMPARE(flat.has_value(), !page.isEmpty());
        if (flat)
            QCOMPARE(*flat, page);
    }
};

// No GUI application is needed: the colours, matrices and geometry used here are value types that
// work without a display.
QTEST_GUILESS_MAIN(AssetDisplayRulesTest)
#include "asset_display_rules_test.moc"
