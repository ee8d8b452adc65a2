// The client of the engine's batch edit routes: it resolves the open library's id once from the
// library's folder (a plain request), then posts each batch to its route through a library
// scoped request (the library's id and desktop session), and turns every failure into one
// English sentence a dialog shows (`localizeBatchEditError` gives its French form).
#pragma once

#include "core/services/library_scoped_request.h"
#include "core/utils/app_exception.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

class LoopbackTransfer;

// A batch edit's failure; its text is the sentence alone.
class BatchEditException : public AppException {
public:
    using AppException::AppException;
};

// A reply whose values are not of the kinds the client reads (a malformed reply).
class BatchEditTypeError : public AppException {
public:
    using AppException::AppException;
};

struct BatchRenamePreviewItem {
    QString assetId;
    QString originalFilename;
    QString newFilename;
    bool changed = false;
    std::optional<QString> error;
    static BatchRenamePreviewItem fromJson(const QJsonObject &json);
    bool operator==(const BatchRenamePreviewItem &) const = default;
};

struct BatchRenamePreview {
    QList<BatchRenamePreviewItem> items;
    bool hasErrors = false;
    int changed = 0;
    static BatchRenamePreview fromJson(const QJsonObject &json);
    bool operator==(const BatchRenamePreview &) const = default;
};

namespace batch_edit_text {
inline const QString kStarting = QStringLiteral("The current library is still starting. Try again in a moment.");
inline const QString kUnreachable = QStringLiteral("Could not reach the Quonta library service: ");
inline const QString kUnresolved = QStringLiteral("Quonta could not resolve the current library for this operation.");
inline const QString kInvalid = QStringLiteral("The Quonta library service returned an invalid response.");
inline const QString kTimedOut = QStringLiteral("The Quonta library service did not answer in time.");
} // namespace batch_edit_text

class BatchEditApi {
public:
    struct Limits {
        std::chrono::milliseconds connect{3000};
        std::chrono::milliseconds previewHead{30000};
        // A rename or text edit: this plus `perAsset` for every id it names.
        std::chrono::milliseconds applyHead{60000};
        std::chrono::milliseconds perAsset{10};
        std::chrono::milliseconds silence{30000};
    };
    struct Dependencies {
        // The library headers of a batch request (the engine's desktop session when empty).
        LibraryHeadersSource headers;
        Limits limits;
    };

    BatchEditApi(QString baseUrl, QString libraryPath);
    BatchEditApi(QString baseUrl, QString libraryPath, Dependencies dependencies);
    ~BatchEditApi();
    BatchEditApi(const BatchEditApi &) = delete;
    BatchEditApi &operator=(const BatchEditApi &) = delete;

    QCoro::Task<BatchRenamePreview> previewRename(QJsonObject payload);
    // The number of assets renamed.
    QCoro::Task<int> applyRename(QJsonObject payload);
    // The number of assets whose value changed.
    QCoro::Task<int> applyText(QJsonObject payload);
    // Aborts whatever still runs; its requests fail.
    void close();

    // A trimmed body: empty or "null" gives none, as does any JSON that is not an object.
    static std::optional<QJsonObject> tryDecodeObject(const QString &body);
    // The sentence for a reply outside 200 to 299.
    static QString errorMessage(const QString &body, const std::optional<QJsonObject> &decoded, int status);

private:
    struct Resolution;
    QCoro::Task<QString> resolveLibraryId();
    QCoro::Task<void> resolveLibraryIdUncached(std::shared_ptr<Resolution> resolution);
    QCoro::Task<QJsonObject> post(QString path, QJsonObject payload, std::chrono::milliseconds head);
    std::chrono::milliseconds applyHead(const QJsonObject &payload) const;

    QString m_baseUrl;
    QString m_libraryPath;
    Dependencies m_deps;
    std::shared_ptr<Resolution> m_libraryId;
    std::unique_ptr<LoopbackTransfer> m_transfer;
};
