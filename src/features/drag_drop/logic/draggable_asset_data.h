// What a drag of asset cards carries: the ids as the window's own drop targets read them, a
// line of ids for any program, and the card's file (its reference and, for pictures, its bytes)
// for other applications. The file is read only when a target asks for it.
#pragma once

#include <QByteArray>
#include <QMimeData>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace AssetDrag {

// The map form of the dragged assets (JSON), seen by this application's drop targets.
inline constexpr auto kAssetsMimeType = "application/x-quonta-assets+json";
// This process's token: a drag whose token differs came from another process and is not ours.
inline constexpr auto kOriginMimeType = "application/x-quonta-drag-origin";
// The largest file offered as image bytes.
inline constexpr qint64 kMaxImageBytes = 64LL * 1024 * 1024;

QByteArray processToken();

} // namespace AssetDrag

struct DraggableAssetData {
    QStringList assetIds;
    int count = 0;
    std::optional<QString> sourceFolderId;

    static DraggableAssetData of(QStringList ids, std::optional<QString> sourceFolderId);
    QVariantMap toMap() const;
    // Fails (std::invalid_argument) on a missing key or a value of another type.
    static DraggableAssetData fromMap(const QVariantMap &map);
    // "asset_ids:" and the ids joined by ",".
    QString toPlainText() const;
    bool operator==(const DraggableAssetData &) const = default;
};

// The card's file as other applications may take it.
struct DragFile {
    QString path;     // absolute
    QString mimeType; // the asset's
};

// The drag's data. Image bytes and the file reference come from the file when a target asks:
// PNG and JPEG as they are, other pictures re-encoded as PNG, nothing above 64 MiB.
class AssetDragMimeData : public QMimeData {
    Q_OBJECT
public:
    AssetDragMimeData(const DraggableAssetData &data, std::optional<DragFile> file);

    QStringList formats() const override;
    bool hasFormat(const QString &mimeType) const override;

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    QByteArray imageBytes() const;
    QByteArray m_json;
    QString m_text;
    std::optional<DragFile> m_file;
    QString m_imageFormat; // "image/png", "image/jpeg" or empty
};

namespace AssetDrag {

// The dragged assets when `mime` is a drag of this process's cards; nothing otherwise.
std::optional<DraggableAssetData> readOwn(const QMimeData &mime);
bool isOwnDrag(const QMimeData &mime);
// The image format a file of `mimeType` is offered in: PNG for pictures other than JPEG.
QString imageFormatFor(const QString &mimeType);
// A drag from outside that may be imported: files, links, HTML or text, and nothing of the
// application's own assets.
bool hasExternalFileItems(const QStringList &formats);

} // namespace AssetDrag
