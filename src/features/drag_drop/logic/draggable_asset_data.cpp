/*
 * Builds the data a drag of asset cards offers and reads it back when the drop lands in the same
 * process. The sending side turns the ids into a map, then into JSON and a text line, and answers
 * each requested format through retrieveData, opening the card's file at that moment. The
 * receiving side checks the process token before it parses the JSON, so a foreign drag gives
 * nothing, while malformed data under the right token throws std::invalid_argument.
 */
#include "draggable_asset_data.h"

#include "asset_action_rules.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <stdexcept>

namespace AssetDrag {

// Made on the first call and kept until the process ends, so the sending and the receiving side
// compare the same value.
QByteArray processToken()
{
    static const QByteArray token = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    return token;
}

// Empty for anything that is not a picture, which keeps image data out of formats(): image/webp
// gives image/png, video/mp4 gives an empty text.
QString imageFormatFor(const QString &mimeType)
{
    if (!mimeType.startsWith(QLatin1String("image/")))
        return {};
    return mimeType == QLatin1String("image/jpeg") ? QStringLiteral("image/jpeg") : QStringLiteral("image/png");
}

bool isOwnDrag(const QMimeData &mime)
{
    return mime.hasFormat(QLatin1String(kAssetsMimeType)) && mime.data(QLatin1String(kOriginMimeType)) == processToken();
}

std::optional<DraggableAssetData> readOwn(const QMimeData &mime)
{
    if (!isOwnDrag(mime))
        return std::nullopt;
    // Bytes that are not JSON parse to a null document, so they fail the object check below just
    // as an array would.
    const QJsonDocument document = QJsonDocument::fromJson(mime.data(QLatin1String(kAssetsMimeType)));
    if (!document.isObject())
        throw std::invalid_argument("The dragged assets are not a map");
    return DraggableAssetData::fromMap(document.object().toVariantMap());
}

bool hasExternalFileItems(const QStringList &formats)
{
    // Comes first because the application's own drags also carry text/plain and, with a file,
    // text/uri-list, and would match the list below.
    if (formats.contains(QLatin1String(kAssetsMimeType)))
        return false;
    static const QStringList importable = {QStringLiteral("text/uri-list"), QStringLiteral("text/html"),
                                           QStringLiteral("text/plain"), QStringLiteral("text/x-moz-url"),
                                           QStringLiteral("_NETSCAPE_URL")};
    for (const QString &format : formats)
        if (importable.contains(format) || format.startsWith(QLatin1String("text/plain;")))
            return true;
    return false;
}

} // namespace AssetDrag

DraggableAssetData DraggableAssetData::of(QStringList ids, std::optional<QString> sourceFolderId)
{
    DraggableAssetData data;
    // Read before the ids are moved away; afterwards their size could no longer be relied on.
    data.count = int(ids.size());
    data.assetIds = std::move(ids);
    data.sourceFolderId = std::move(sourceFolderId);
    return data;
}

QVariantMap DraggableAssetData::toMap() const
{
    return {{QStringLiteral("assetIds"), assetIds},
            {QStringLiteral("count"), count},
            {QStringLiteral("sourceFolderId"), sourceFolderId ? QVariant(*sourceFolderId) : QVariant::fromValue(nullptr)}};
}

DraggableAssetData DraggableAssetData::fromMap(const QVariantMap &map)
{
    const QVariant ids = map.value(QStringLiteral("assetIds"));
    if (!ids.canConvert<QVariantList>() || ids.typeId() == QMetaType::QString)
        throw std::invalid_argument("assetIds is not a list");
    DraggableAssetData data;
    for (const QVariant &id : ids.value<QVariantList>()) {
        if (id.typeId() != QMetaType::QString)
            throw std::invalid_argument("assetIds holds a value that is not a text");
        data.assetIds.append(id.toString());
    }
    const QVariant count = map.value(QStringLiteral("count"));
    const int countType = count.typeId();
    // A whole number in JSON arrives as LongLong, so 3 passes, while 2.5, a quoted "3" and a
    // missing key are refused. The value is not compared with the number of ids.
    if (countType != QMetaType::Int && countType != QMetaType::LongLong && countType != QMetaType::UInt
        && countType != QMetaType::ULongLong)
        throw std::invalid_argument("count is not an integer");
    data.count = count.toInt();
    const QVariant folder = map.value(QStringLiteral("sourceFolderId"));
    // A missing key and null both leave the folder unset; another type, such as a number, throws.
    if (folder.typeId() == QMetaType::QString)
        data.sourceFolderId = folder.toString();
    else if (folder.isValid() && !folder.isNull() && folder.typeId() != QMetaType::Nullptr)
        throw std::invalid_argument("sourceFolderId is neither a text nor null");
    return data;
}

QString DraggableAssetData::toPlainText() const
{
    return QStringLiteral("asset_ids:") + assetIds.join(QLatin1Char(','));
}

// m_file is declared before m_imageFormat, so the file is already moved in when its format is
// worked out; swapping the two declarations would read an unset member.
AssetDragMimeData::AssetDragMimeData(const DraggableAssetData &data, std::optional<DragFile> file)
    : m_json(QJsonDocument(QJsonObject::fromVariantMap(data.toMap())).toJson(QJsonDocument::Compact))
    , m_text(data.toPlainText())
    , m_file(std::move(file))
    , m_imageFormat(m_file ? AssetDrag::imageFormatFor(m_file->mimeType) : QString())
{
}

QStringList AssetDragMimeData::formats() const
{
    QStringList out{QLatin1String(AssetDrag::kAssetsMimeType), QLatin1String(AssetDrag::kOriginMimeType), QStringLiteral("text/plain")};
    if (!m_imageFormat.isEmpty())
        out.append(m_imageFormat);
    if (m_file)
        out.append(QStringLiteral("text/uri-list"));
    return out;
}

bool AssetDragMimeData::hasFormat(const QString &mimeType) const
{
    return formats().contains(mimeType);
}

// Needs m_file to be set; retrieveData checks that before it calls.
QByteArray AssetDragMimeData::imageBytes() const
{
    QFile file(m_file->path);
    if (file.size() > AssetDrag::kMaxImageBytes || !file.open(QIODevice::ReadOnly))
        return {};
    // Asks for one byte more than the cap, so a file that grew after the size check gives a result
    // over the limit and is refused, not cut short.
    const QByteArray bytes = file.read(AssetDrag::kMaxImageBytes + 1);
    if (bytes.size() > AssetDrag::kMaxImageBytes)
        return {};
    // PNG and JPEG go as they are; any other picture is decoded and offered as PNG.
    if (m_file->mimeType == QLatin1String("image/png") || m_file->mimeType == QLatin1String("image/jpeg"))
        return bytes;
    QImage image;
    if (!image.loadFromData(bytes))
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QVariant AssetDragMimeData::retrieveData(const QString &mimeType, QMetaType type) const
{
    Q_UNUSED(type)
    if (mimeType == QLatin1String(AssetDrag::kAssetsMimeType))
        return m_json;
    if (mimeType == QLatin1String(AssetDrag::kOriginMimeType))
        return AssetDrag::processToken();
    if (mimeType == QLatin1String("text/plain"))
        return m_text.toUtf8();
    if (!m_file)
        return {};
    // Existence is tested at the moment of the request, since the file may have gone after the
    // drag began.
    if (mimeType == QLatin1String("text/uri-list"))
        return QFileInfo::exists(m_file->path) ? fileReference(m_file->path) + "\r\n" : QByteArray();
    if (!m_imageFormat.isEmpty() && mimeType == m_imageFormat)
        return imageBytes();
    return {};
}
