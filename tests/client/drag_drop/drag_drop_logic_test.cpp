// What a drag of cards carries and how it reads back, which drops a sidebar row takes, and how a
// paste or a drop from a browser becomes a web item and the import API's body.
#include "browser_import.h"
#include "browser_transfer.h"
#include "draggable_asset_data.h"
#include "drag_drop_notifier.h"
#include "droppable_folder_wrapper.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Goes through an in-memory buffer, so no file is needed. The result of save() is not checked: a
// format Qt has no writer for gives an empty array, and the GIF fixture below relies on that to
// choose its fallback.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// 12 by 8 pixels, a size the tests compare against after a round trip through another format.
// RGB32 has no transparency, so JPEG can hold it too.
QImage picture()
{
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    return image;
}

// Returns void because ASSERT_TRUE needs it; a failed open ends this helper but not the calling
// test. WriteOnly truncates, so a second call replaces the old content, and the QFile closes on
// return, so the bytes are on disk before a drag reads them.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Builds a transfer from format and bytes pairs. QMimeData cannot be copied, hence the unique_ptr.
// A temporary written as *mime(...) lives until the end of the full expression, so it may be
// passed straight to a function that returns its result by value.
std::unique_ptr<QMimeData> mime(std::initializer_list<std::pair<const char *, QByteArray>> formats)
{
    auto data = std::make_unique<QMimeData>();
    for (const auto &[format, bytes] : formats)
        data->setData(QString::fromLatin1(format), bytes);
    return data;
}

// For transfers that must yield a web item. It returns a value, so it can use only EXPECT and not
// ASSERT. On failure it hands back an empty item, so the caller's comparisons fail instead of
// dereferencing an empty optional.
BrowserImportItem itemOf(const QMimeData &data)
{
    const std::optional<BrowserTransfer> transfer = readBrowserTransfer(data);
    EXPECT_TRUE(transfer && transfer->item);
    return transfer && transfer->item ? *transfer->item : BrowserImportItem{};
}

} // namespace

TEST(DraggableAssetData, RoundTripsThroughItsMapAndRefusesOtherTypes)
{
    const DraggableAssetData data = DraggableAssetData::of({"a", "b"}, QStringLiteral("f1"));
    EXPECT_EQ(DraggableAssetData::fromMap(data.toMap()), data);
    // The plain text form carries only the ids, joined by commas; the source folder f1 does not
    // show in it.
    EXPECT_EQ(data.toPlainText(), QStringLiteral("asset_ids:a,b"));
    const DraggableAssetData loose = DraggableAssetData::of({"x"}, std::nullopt);
    EXPECT_EQ(DraggableAssetData::fromMap(loose.toMap()), loose);
    // Through JSON as a drop reads it: the count comes back an integer, null stays nothing.
    const QVariantMap viaJson = QJsonDocument::fromJson(QJsonDocument::fromVariant(loose.toMap()).toJson()).toVariant().toMap();
    EXPECT_EQ(DraggableAssetData::fromMap(viaJson), loose);

    // Each row breaks one rule: ids as a bare string, an id that is a number, a count as text, a
    // fractional count, a folder id that is a number, and no ids at all. Every one must throw
    // rather than give a partly filled drag.
    const QList<QVariantMap> bad = {
        {{"assetIds", "a"}, {"count", 1}},
        {{"assetIds", QVariantList{1}}, {"count", 1}},
        {{"assetIds", QStringList{"a"}}, {"count", "1"}},
        {{"assetIds", QStringList{"a"}}, {"count", 1.5}},
        {{"assetIds", QStringList{"a"}}, {"count", 1}, {"sourceFolderId", 3}},
        {{"count", 1}},
    };
    for (const QVariantMap &map : bad)
        EXPECT_THROW(DraggableAssetData::fromMap(map), std::invalid_argument) << QJsonDocument::fromVariant(map).toJson().constData();
}

TEST(AssetDragMimeData, OffersTheFileOnlyWhenAskedAndInTheFormatsTargetsRead)
{
    QTemporaryDir dir;
    const QString png = dir.filePath("plain picture #1.png");
    const QString jpeg = dir.filePath("photo.jpg");
    const QString gif = dir.filePath("moving.gif");
    const QByteArray pngBytes = encoded(picture(), "PNG");
    write(png, pngBytes);
    write(jpeg, encoded(picture(), "JPEG"));
    // If Qt cannot write GIF, BMP bytes go under the .gif name. The check further down then still
    // passes only if the picture is decoded by its content, since neither the name nor the
    // declared type matches it.
    write(gif, encoded(picture(), "GIF").isEmpty() ? encoded(picture(), "BMP") : encoded(picture(), "GIF"));
    const DraggableAssetData data = DraggableAssetData::of({"a1", "a2"}, std::nullopt);

    AssetDragMimeData pngDrag(data, DragFile{png, "image/png"});
    // QStringList compares in order, so this also pins the order in which formats are offered: the
    // ids and the origin first, the picture and the file's address last.
    EXPECT_EQ(pngDrag.formats(), (QStringList{AssetDrag::kAssetsMimeType, AssetDrag::kOriginMimeType, "text/plain", "image/png", "text/uri-list"}));
    // Nothing is read before a target asks: a change after the drag began is what it gets.
    const QByteArray later = encoded(picture().scaled(30, 20), "PNG");
    // Replaces the 12 by 8 picture with a 30 by 20 one after the drag was built. Bytes cached in
    // the constructor would still be the old ones and fail the next check.
    write(png, later);
    EXPECT_EQ(pngDrag.data("image/png"), later);
    EXPECT_EQ(pngDrag.text(), QStringLiteral("asset_ids:a1,a2"));
    // A space and "#" stay part of the path.
    ASSERT_EQ(pngDrag.urls().size(), 1);
    EXPECT_EQ(pngDrag.urls().constFirst().toLocalFile(), png);
    // The space is written as %20 and the "#" as %23. A bare "#" would begin a URL fragment and
    // cut the path off after "plain picture ".
    EXPECT_TRUE(pngDrag.data("text/uri-list").contains("plain%20picture%20%231.png"));

    AssetDragMimeData jpegDrag(data, DragFile{jpeg, "image/jpeg"});
    EXPECT_TRUE(jpegDrag.hasFormat("image/jpeg"));
    EXPECT_FALSE(jpegDrag.hasFormat("image/png"));
    QFile jpegFile(jpeg);
    ASSERT_TRUE(jpegFile.open(QIODevice::ReadOnly));
    // Compared byte for byte with the file: a JPEG is passed on as it is, since encoding it again
    // would change the bytes.
    EXPECT_EQ(jpegDrag.data("image/jpeg"), jpegFile.readAll());

    // Other pictures are offered as PNG, decoded from their own bytes.
    AssetDragMimeData gifDrag(data, DragFile{gif, "image/gif"});
    EXPECT_TRUE(gifDrag.hasFormat("image/png"));
    const QByteArray asPng = gifDrag.data("image/png");
    // The escape \x89 stops at "P", which is no hex digit, so the literal is the first four bytes
    // of the PNG signature.
    EXPECT_TRUE(asPng.startsWith("\x89PNG"));
    EXPECT_EQ(QImage::fromData(asPng).size(), picture().size());

    // A file gone by the time a target asks gives nothing; a video gives its reference only.
    AssetDragMimeData gone(data, DragFile{dir.filePath("gone.png"), "image/png"});
    // The path is never created, and the drag can still be built from it. The lookup happens when
    // data is asked for, and both formats then come back empty instead of failing.
    EXPECT_TRUE(gone.data("image/png").isEmpty());
    EXPECT_TRUE(gone.data("text/uri-list").isEmpty());
    // The path is a real PNG, but the declared type decides: video/mp4 adds no image format, only
    // the file's address.
    AssetDragMimeData video(data, DragFile{png, "video/mp4"});
    EXPECT_EQ(video.formats(), (QStringList{AssetDrag::kAssetsMimeType, AssetDrag::kOriginMimeType, "text/plain", "text/uri-list"}));
    AssetDragMimeData idsOnly(data, std::nullopt);
    // Without a file the address list is not offered either, so a target sees only the ids, the
    // origin and the text.
    EXPECT_EQ(idsOnly.formats(), (QStringList{AssetDrag::kAssetsMimeType, AssetDrag::kOriginMimeType, "text/plain"}));

    // Over 64 MiB no bytes are offered.
    const QString big = dir.filePath("big.png");
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pngBytes);
        // Grows the file to one byte over the limit while the valid PNG stays at its head. Keep
        // that head: the empty result then comes from the size and not from a picture that cannot
        // be read.
        ASSERT_TRUE(file.resize(AssetDrag::kMaxImageBytes + 1));
    }
    AssetDragMimeData tooBig(data, DragFile{big, "image/png"});
    EXPECT_TRUE(tooBig.data("image/png").isEmpty());
}

TEST(DroppableFolderWrapper, TakesOurOwnDragsAndWhatOtherProgramsOffer)
{
    using Route = DroppableFolderWrapper::Route;
    const DraggableAssetData data = DraggableAssetData::of({"a"}, std::nullopt);
    AssetDragMimeData own(data, std::nullopt);
    // The second argument matters only for drags from outside. Our own drag gets the same route
    // with true and false, while the file drag below turns from external to refuse.
    EXPECT_EQ(DroppableFolderWrapper::routeFor(own, true), Route::ownAssets);
    EXPECT_EQ(DroppableFolderWrapper::routeFor(own, false), Route::ownAssets);
    EXPECT_EQ(AssetDrag::readOwn(own), data);

    // Another process's drag naming our type, with or without a token, is refused.
    const auto foreign = mime({{AssetDrag::kAssetsMimeType, QJsonDocument::fromVariant(data.toMap()).toJson()},
                               {AssetDrag::kOriginMimeType, "not-this-process"},
                               {"text/plain", "asset_ids:a"}});
    // The origin token does not match this process, so the ids are not read. The drag also does
    // not fall back to the external route, even with that route allowed and plain text on offer.
    EXPECT_EQ(DroppableFolderWrapper::routeFor(*foreign, true), Route::refuse);
    EXPECT_FALSE(AssetDrag::readOwn(*foreign));

    auto files = std::make_unique<QMimeData>();
    // The test creates neither path. Both addresses are handed on as they stand, which is why the
    // drop's list has two entries.
    files->setUrls({QUrl::fromLocalFile("/tmp/a.png"), QUrl::fromLocalFile("/tmp/folder")});
    EXPECT_EQ(DroppableFolderWrapper::routeFor(*files, true), Route::external);
    EXPECT_EQ(DroppableFolderWrapper::routeFor(*files, false), Route::refuse);
    const QVariantMap drop = DroppableFolderWrapper::externalDrop(*files);
    EXPECT_EQ(drop.value("urls").toList().size(), 2);

    const auto web = mime({{BrowserImport::kWebImportMimeType, R"({"quonta_web_import":1,"url":"https://example.org/a"})"}});
    EXPECT_EQ(DroppableFolderWrapper::routeFor(*web, true), Route::external);
    EXPECT_EQ(DroppableFolderWrapper::externalDrop(*web).value("webItem").toMap().value("url").toString(), QStringLiteral("https://example.org/a"));
    // Bare image bytes are refused on a sidebar row even with outside drags allowed, although
    // readBrowserTransfer accepts image bytes from a paste. A change to one need not hold for the
    // other.
    EXPECT_EQ(DroppableFolderWrapper::routeFor(*mime({{"image/png", "x"}}), true), Route::refuse);
}

TEST(DragDropNotifier, PseudoFolderIdsNameNoFolder)
{
    // The id is trimmed before it is compared, so " all " counts as "all". The comparison is
    // case-sensitive and takes whole words, so "All" and "nulls" in the next loop are ordinary
    // folder ids.
    for (const char *none : {"", "all", " all ", "root", "null", "undefined"})
        EXPECT_TRUE(DragDropNotifier::namesNoFolder(QString::fromLatin1(none))) << none;
    for (const char *folder : {"f1", "All", "nulls"})
        EXPECT_FALSE(DragDropNotifier::namesNoFolder(QString::fromLatin1(folder))) << folder;
}

TEST(BrowserImport, WebUrlsAndMediaUrls)
{
    using namespace BrowserImport;
    // The prefix is 20 characters long, so 8192 - 20 = 8172 letters bring the address to exactly
    // the limit. That length is accepted and one more letter is refused.
    const QString longest = QStringLiteral("https://example.org/") + QString(kMaxUrlLength - 20, QLatin1Char('a'));
    ASSERT_EQ(longest.size(), 8192);
    EXPECT_TRUE(isBrowserImportUrl(longest));
    EXPECT_FALSE(isBrowserImportUrl(longest + QLatin1Char('a')));
    // A line break inside the address refuses it, CR as well as LF; it is not stripped out.
    EXPECT_FALSE(isBrowserImportUrl("https://example.org/a\rb"));
    EXPECT_FALSE(isBrowserImportUrl("https://example.org/a\nb"));
    EXPECT_FALSE(isBrowserImportUrl("ftp://example.org/a.png"));
    EXPECT_FALSE(isBrowserImportUrl("https:///nohost"));
    // Only the extension at the end of the path counts, in either case. The query and fragment are
    // ignored, so a .png inside a query does not make a page a media address, and neither does
    // .jpg followed by .html.
    EXPECT_TRUE(looksLikeMediaUrl("https://example.org/PHOTO.JPG?size=large#top"));
    EXPECT_FALSE(looksLikeMediaUrl("https://example.org/photo.jpg.html"));
    EXPECT_FALSE(looksLikeMediaUrl("https://example.org/page?file=a.png"));
    EXPECT_FALSE(looksLikeMediaUrl("not a url at all .png"));
}

TEST(BrowserImport, ReadsEachKindOfTransfer)
{
    // A local file: its path and nothing else.
    auto file = std::make_unique<QMimeData>();
    file->setUrls({QUrl::fromLocalFile("/tmp/with space#1.png")});
    // The text is a valid media address, so it would give an item if the local file did not take
    // precedence.
    file->setText("https://example.org/ignored.png");
    const std::optional<BrowserTransfer> local = readBrowserTransfer(*file);
    ASSERT_TRUE(local && local->filePath);
    EXPECT_EQ(*local->filePath, QStringLiteral("/tmp/with space#1.png"));
    EXPECT_FALSE(local->item);

    // Text that is a media address, a page address, or no web address.
    const BrowserImportItem media = itemOf(*mime({{"text/plain", "  https://example.org/cat.png  "}}));
    EXPECT_EQ(media.url, QStringLiteral("https://example.org/cat.png"));
    EXPECT_TRUE(media.isMedia);
    EXPECT_FALSE(media.title);
    const BrowserImportItem page = itemOf(*mime({{"text/plain", "https://example.org/article"}}));
    EXPECT_FALSE(page.isMedia);
    // None of these gives a transfer: plain words, two addresses on two lines, another scheme, and
    // 20 + 8173 = 8193 characters, one over the limit.
    for (const QByteArray &text : {QByteArray("hello world"), QByteArray("https://example.org/a\nhttps://example.org/b"),
                                   QByteArray("ftp://example.org/a.png"), "https://example.org/" + QByteArray(8173, 'a')})
        EXPECT_FALSE(readBrowserTransfer(*mime({{"text/plain", text}}))) << text.left(40).constData();

    // HTML: an image inside a link, a root-relative source against the page, a base element,
    // a source element, a plain link.
    const BrowserImportItem linked = itemOf(*mime({{"text/html", R"(<a href="https://example.org/post"><img src="https://cdn.example.org/i.webp" alt="A cat"></a>)"}}));
    // The image itself is imported, the link around it becomes the source page and the alt text
    // the title.
    EXPECT_EQ(linked.url, QStringLiteral("https://cdn.example.org/i.webp"));
    EXPECT_EQ(linked.sourceUrl, QStringLiteral("https://example.org/post"));
    EXPECT_EQ(linked.title, QStringLiteral("A cat"));
    EXPECT_TRUE(linked.isMedia);
    auto rooted = mime({{"text/html", R"(<p><img src="/media/x.png" title="T"></p>)"}});
    // The address list names the page the HTML came from. It resolves the root-relative path,
    // which replaces /gallery/page with /media/x.png, and it becomes the source as no link
    // surrounds the image.
    rooted->setUrls({QUrl("https://example.org/gallery/page")});
    const BrowserImportItem root = itemOf(*rooted);
    EXPECT_EQ(root.url, QStringLiteral("https://example.org/media/x.png"));
    EXPECT_EQ(root.sourceUrl, QStringLiteral("https://example.org/gallery/page"));
    EXPECT_EQ(root.title, QStringLiteral("T"));
    auto based = mime({{"text/html", R"(<base href="https://other.example/dir/"><img src="y.gif">)"}});
    based->setUrls({QUrl("https://example.org/gallery/page")});
    // The base element wins over the page's address, so y.gif lands under the other host's /dir/.
    EXPECT_EQ(itemOf(*based).url, QStringLiteral("https://other.example/dir/y.gif"));
    const auto sourced = browserItemFromHtml(QStringLiteral(R"(<video><source src="https://example.org/v.mp4"></video>)"), std::nullopt);
    ASSERT_TRUE(sourced);
    EXPECT_EQ(sourced->url, QStringLiteral("https://example.org/v.mp4"));
    // With no link around it and no page address passed in, the source stays unset instead of
    // repeating the media's own address.
    EXPECT_FALSE(sourced->sourceUrl);
    const auto link = browserItemFromHtml(QStringLiteral(R"(<div><a href="https://example.org/read">  Read this  </a></div>)"), std::nullopt);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->title, QStringLiteral("Read this"));
    EXPECT_FALSE(link->isMedia);
    // A page address alone is not enough: empty HTML gives no item.
    EXPECT_FALSE(browserItemFromHtml(QString(), QStringLiteral("https://example.org")));
    // The link would be valid, but the padding alone fills the limit, so link and padding together
    // exceed it. Over-long HTML is refused whole, not cut.
    EXPECT_FALSE(browserItemFromHtml(QStringLiteral("<a href=\"https://example.org/x\">x</a>") + QString(BrowserImport::kMaxHtmlLength, QLatin1Char(' ')), std::nullopt));

    // Image bytes with the HTML of that image; exactly 64 MiB is taken, one more byte is not,
    // and empty data falls through to the next format.
    auto copied = mime({{"image/png", ""}, {"image/jpeg", "JPEGDATA"}, {"text/html", R"(<a href="https://example.org/p"><img src="https://example.org/i.jpg" alt="Alt"></a>)"}});
    // The PNG entry is present but empty, so the JPEG bytes are used and the file name takes its
    // ending from that format. The address, source and title come from the HTML beside them.
    const BrowserImportItem image = itemOf(*copied);
    EXPECT_EQ(image.bytes, QByteArray("JPEGDATA"));
    EXPECT_EQ(image.filename, QStringLiteral("clipboard.jpg"));
    EXPECT_EQ(image.url, QStringLiteral("https://example.org/i.jpg"));
    EXPECT_EQ(image.sourceUrl, QStringLiteral("https://example.org/p"));
    EXPECT_EQ(image.title, QStringLiteral("Alt"));
    const QByteArray most(BrowserImport::kMaxImageBytes, 'x');
    EXPECT_EQ(itemOf(*mime({{"image/gif", most}})).bytes->size(), BrowserImport::kMaxImageBytes);
    EXPECT_FALSE(readBrowserTransfer(*mime({{"image/gif", most + 'x'}})));
}

TEST(BrowserImport, TakesOnlyWellFormedInAppPayloads)
{
    // One bad field does not sink the payload: the javascript: source is dropped, the
    // 600-character title is cut to 500, and the item itself is kept.
    QVariantMap payload{{"quonta_web_import", 1}, {"url", "https://example.org/a.png"}, {"sourceUrl", "javascript:alert(1)"},
                        {"title", QString(600, QLatin1Char('t'))}, {"isMedia", true}};
    const std::optional<BrowserImportItem> item = BrowserImportItem::fromTransfer(payload);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->title->size(), 500);
    EXPECT_FALSE(item->sourceUrl);
    EXPECT_TRUE(item->isMedia);
    // Replaces the boolean under the same key with text. Only a real boolean marks media, so
    // "true" as a string reads as false and the item is still accepted.
    payload.insert("isMedia", "true");
    EXPECT_FALSE(BrowserImportItem::fromTransfer(payload)->isMedia);
    // The marker must be the number 1. Another number, the text "1" and a missing marker each
    // refuse the whole payload.
    for (const QVariant &marker : {QVariant(2), QVariant("1"), QVariant()}) {
        QVariantMap wrong = payload;
        wrong.insert("quonta_web_import", marker);
        // Inserting an invalid QVariant leaves the key in the map, so it is removed to test a
        // payload without any marker.
        if (!marker.isValid())
            wrong.remove("quonta_web_import");
        EXPECT_FALSE(BrowserImportItem::fromTransfer(wrong));
    }
    EXPECT_FALSE(BrowserImportItem::fromTransfer(QVariant("https://example.org")));
}

TEST(BrowserImport, BuildsTheImportBodyKeyByKey)
{
    BrowserImportItem link;
    link.url = QStringLiteral("https://example.org/read");
    // A title that is set but null, unlike one never set. The expected body has no title key, so
    // an empty title is left out.
    link.title = QString();
    // A link that is not media is sent as the bytes of a small shortcut file. The link_override
    // value is JSON inside a JSON string, hence the escaped quotes. Bodies are compared as bytes,
    // so the order of the keys is part of the check.
    EXPECT_EQ(encodeOrderedJson(link.importPayload()),
              QByteArray(R"({"base64":"W0ludGVybmV0U2hvcnRjdXRdDQpVUkw9aHR0cHM6Ly9leGFtcGxlLm9yZy9yZWFkDQo=",)"
                         R"("filename":"web-reference.url","source_url":"https://example.org/read",)"
                         R"("link_override":"[{\"label\":\"Source\",\"url\":\"https://example.org/read\"}]"})"));
    // Decodes the constant used above, so its content can be read here. Its lines end in CRLF;
    // changing the shortcut text means changing both places.
    EXPECT_EQ(QByteArray::fromBase64("W0ludGVybmV0U2hvcnRjdXRdDQpVUkw9aHR0cHM6Ly9leGFtcGxlLm9yZy9yZWFkDQo="),
              QByteArray("[InternetShortcut]\r\nURL=https://example.org/read\r\n"));

    BrowserImportItem media;
    media.url = QStringLiteral("https://example.org/a.png");
    media.sourceUrl = QStringLiteral("https://example.org/p");
    media.title = QStringLiteral("A");
    media.isMedia = true;
    // Media with an address sends no base64: the same address goes out as url and download_url,
    // with the page as the source.
    EXPECT_EQ(encodeOrderedJson(media.importPayload()),
              QByteArray(R"({"url":"https://example.org/a.png","download_url":"https://example.org/a.png","source_url":"https://example.org/p","title":"A"})"));

    BrowserImportItem bytes;
    bytes.bytes = QByteArray("abc");
    bytes.isMedia = true;
    // With no file name set, the bytes are named clipboard.png, and with no address there is no
    // source_url key.
    EXPECT_EQ(encodeOrderedJson(bytes.importPayload()), QByteArray(R"({"base64":"YWJj","filename":"clipboard.png"})"));

    BrowserImportItem empty;
    // Bytes that are set but empty count as no content, so the call throws instead of building a
    // body around an empty file.
    empty.bytes = QByteArray();
    EXPECT_THROW(empty.importPayload(), std::invalid_argument);
    BrowserImportItem nothing;
    // A plain try block, because EXPECT_THROW checks the type and not the message. ADD_FAILURE
    // covers the case where nothing is thrown.
    try {
        nothing.importPayload();
        ADD_FAILURE();
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), "Invalid web source");
    }
}

TEST(BrowserImport, SplitsAClipboardIntoItemsUpToItsLimit)
{
    QMimeData many;
    QList<QUrl> urls;
    for (int i = 0; i < 40; ++i)
        urls.append(QUrl(QStringLiteral("https://example.org/%1.png").arg(i)));
    many.setUrls(urls);
    many.setHtml(QStringLiteral("<b>x</b>"));
    const auto items = transferItems(many);
    // The 40 addresses already use up the limit of 32, so the HTML gets no item either. Order is
    // kept: index 31 holds the 32nd address.
    ASSERT_EQ(items.size(), 32u);
    EXPECT_EQ(items[31]->urls(), QList<QUrl>{urls[31]});
    // A page link as a browser copies it: the URI and the same text are one item; other formats one more.
    QMimeData link;
    link.setUrls({QUrl("https://example.org/read")});
    link.setText(QStringLiteral("https://example.org/read"));
    EXPECT_EQ(transferItems(link).size(), 1u);
    link.setHtml(QStringLiteral("<a href=\"https://example.org/read\">Read</a>"));
    const auto withHtml = transferItems(link);
    ASSERT_EQ(withHtml.size(), 2u);
    // The address list stays with the first item and the HTML goes to the second, so no format is
    // offered twice.
    EXPECT_FALSE(withHtml[1]->hasFormat("text/uri-list"));
    EXPECT_TRUE(withHtml[1]->hasHtml());
}

TEST(BrowserImportEvents, FramesTheReplyAndBoundsIt)
{
    {
        BrowserImportEvents events;
        // Split anywhere, "data:" without a space, CR-only and CRLF lines, comments and names.
        QList<QJsonObject> got;
        // The first chunk stops in the middle of an event. The second starts with the CRLF that
        // ends its data line and closes on a lone CR; the third opens with CRLF, which is then the
        // empty line that completes the event. An event's data lines are joined before they are
        // parsed, so each object here is split over two of them.
        for (const QByteArray &chunk : {QByteArray(": hello\r\nevent: x\rdata:{\"state\":"), QByteArray("\r\ndata: \"started\"}\r"),
                                         QByteArray("\r\ndata: {\"state\":\"done\",\n"), QByteArray("data: \"asset_id\":\"a1\"}\n\n")})
            got += events.feed(chunk);
        ASSERT_EQ(got.size(), 2);
        EXPECT_EQ(got[0].value("state").toString(), QStringLiteral("started"));
        EXPECT_EQ(got[1].value("asset_id").toString(), QStringLiteral("a1"));
        // Data without its closing empty line is not an event.
        EXPECT_TRUE(events.feed("data: {\"state\":\"done\"}\n").isEmpty());
    }
    // Uses a new parser for each body, so nothing left over from one case reaches the next.
    // Returns the error's message, or an empty string if nothing was thrown; an exception that is
    // not a runtime_error escapes and fails the test.
    const auto fails = [](const QByteArray &body) {
        BrowserImportEvents events;
        try {
            events.feed(body);
        } catch (const std::runtime_error &e) {
            return std::string(e.what());
        }
        return std::string();
    };
    // Valid JSON, but an array: an event must be an object.
    EXPECT_EQ(fails("data: [1,2]\n\n"), "Invalid import event");
    EXPECT_FALSE(fails("data: {nope\n\n").empty());
    // The bytes FF FE are not valid UTF-8, so the event must fail instead of passing with replaced
    // characters.
    EXPECT_FALSE(fails("data: {\"a\":\"\xff\xfe\"}\n\n").empty());
    // The characters of one event's data lines, each counted with its prefix.
    const QByteArray most = "data:" + QByteArray(BrowserImportEvents::kMaxEventCharacters - 5 - 8, 'x') + "\ndata:12\n";
    // The first line has the limit minus 8 characters and "data:12" adds 7, which stays within it.
    // No empty line follows, so the event is never parsed and its not being JSON does not matter.
    EXPECT_EQ(fails(most), "");
    // A data line without content still adds the 5 characters of its prefix, and those push the
    // event over the limit.
    EXPECT_EQ(fails(most + "data:\n"), "Import event too large");
    // This line never ends, so the bound must also hold for text still waiting for its line break;
    // otherwise a reply without breaks could grow the buffer without end.
    EXPECT_EQ(fails("data:" + QByteArray(4 * BrowserImportEvents::kMaxEventCharacters, 'x')), "Import event too large");
}

TEST(BrowserImportClient, TheRequestBodyFollowsTheItemsKeys)
{
    BrowserImportItem media;
    media.url = QStringLiteral("https://example.org/a.png");
    media.isMedia = true;
    const QByteArray inFolder = BrowserImportClient::requestBody(media, QStringLiteral("f1"));
    // The body is checked from both ends, which leaves the value of request_id open between them.
    // The last check of this test shows that without a folder the key is absent, not null.
    EXPECT_TRUE(inFolder.startsWith(R"({"url":"https://example.org/a.png","download_url":"https://example.org/a.png","request_id":")"));
    EXPECT_TRUE(inFolder.endsWith(R"(","import_source_strategy":"desktop_web_import","folder_id":"f1"})"));
    EXPECT_FALSE(BrowserImportClient::requestBody(media, std::nullopt).contains("folder_id"));
}

int main(int argc, char **argv)
{
    // Must come before the application object, which loads the platform plugin in its constructor.
    // With offscreen the tests run on a machine without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
