// An engine whose import streams and calls the test drives: each stream is handed to the test,
// which feeds it items, an error or its end; every other call is written down.
#pragma once

#include "bridge/engine_errors.h"
#include "features/asset_import/import_queue.h"
#include "support/wire_values.h"

#include <QCoreApplication>
#include <QTest>

struct ScriptedEngine {
    struct Opened {
        api::ImportAssetsStreamArgs args;
        std::shared_ptr<EngineStream> stream;
    };
    QList<Opened> streams;
    QStringList calls;
    QHash<QString, QStringList> scans;            // folder → the files the engine finds
    QHash<QString, QList<FileProblem>> skips;     // folder → the files the engine's scan leaves out
    QHash<QString, QString> failures;             // call name → the error it fails with
    QList<std::pair<int, std::function<void()>>> timers;
    QString library; // the open library's folder

    ImportQueueNotifier::EngineCalls engine()
    {
        ImportQueueNotifier::EngineCalls c;
        c.importAssetsStream = [this](api::ImportAssetsStreamArgs args) {
            auto stream = std::make_shared<EngineStream>(0);
            streams.append({std::move(args), stream});
            return stream;
        };
        c.permanentlyDeleteAssets = [this](QList<QString> ids) -> QCoro::Task<void> {
            fail(QStringLiteral("delete"));
            calls << QStringLiteral("delete ") + ids.join(QLatin1Char(','));
            co_return;
        };
        c.addAssetToFolder = [this](QString asset, QString folder) -> QCoro::Task<void> {
            fail(QStringLiteral("add"));
            calls << QStringLiteral("add ") + asset + QStringLiteral(" to ") + folder;
            co_return;
        };
        c.cancelCurrentImport = [this]() -> QCoro::Task<void> {
            calls << QStringLiteral("cancel");
            co_return;
        };
        c.scanFolderForAssets = [this](QString folder) -> QCoro::Task<FolderScan> {
            fail(QStringLiteral("scan"));
            co_return FolderScan{scans.value(folder), skips.value(folder)};
        };
        return c;
    }

    ImportQueueNotifier::Dependencies dependencies(DuplicateResolverNotifier *duplicates = nullptr)
    {
        ImportQueueNotifier::Dependencies d;
        d.duplicates = duplicates;
        d.engine = engine();
        d.folderPassword = [](const QString &folderId) -> std::optional<QString> {
            if (folderId == QLatin1String("locked"))
                return QStringLiteral("secret");
            return std::nullopt;
        };
        d.libraryEpoch = [] { return quint64(1); };
        d.libraryPath = [this] { return library; };
        d.later = [this](int ms, std::function<void()> fn) { timers.append({ms, std::move(fn)}); };
        return d;
    }

    // The test clock: runs every timer set so far.
    void elapse()
    {
        const auto due = std::exchange(timers, {});
        for (const auto &[ms, fn] : due)
            fn();
    }

    void fail(const QString &call)
    {
        if (failures.contains(call))
            throw EngineTextError(failures.value(call));
    }
};

// Runs what the engine's replies and the runs' resumptions posted; no clock is involved, so
// afterwards every run waits for the test's next step.
inline void settle()
{
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();
}

namespace items {

// The engine's import stream items, encoded as it sends them.
inline QByteArray encoded(const ImportStreamItem &item) { return quonta_test::encodedValue(item); }
inline QByteArray progress(double value, const std::optional<QString> &message)
{
    return encoded(ImportStreamItem::ImportProgress("lib", "importing", value, message.value_or(QString())));
}
inline QByteArray imported() { return encoded(ImportStreamItem::AssetImported("lib", "a1", "/in/a.png")); }
inline QByteArray importError(const QString &file, EngineErrorCode code = EngineErrorCode::unreadableFile)
{
    return encoded(ImportStreamItem::ImportError("lib", file, QStringLiteral("the engine's own words about ") + file, code));
}
inline QByteArray duplicate(const QString &existing, const QString &newFile, const QString &hash,
                            QList<DuplicateCandidate> candidates = {}, QStringList folderIds = {})
{
    return encoded(ImportStreamItem::DuplicateDetected("lib", existing, newFile, hash, std::move(candidates), std::move(folderIds), {}));
}

} // namespace items
