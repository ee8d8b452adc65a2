// The asset picker's list: the whole library, or the whole result of a search, as one list with
// loading and error states. Every load carries a generation: a reply that comes back after a
// later load began is dropped, so a slow earlier search (or the first full listing) can never
// replace what the user asked for last.
#pragma once

#include "engine_types_assets.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class AssetPickerSource : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        // Empty: the engine's getAllAssets and searchLibrary.
        std::function<QCoro::Task<QList<Asset>>()> getAllAssets;
        std::function<QCoro::Task<QList<Asset>>(QString)> searchLibrary;
    };

    explicit AssetPickerSource(Dependencies dependencies = {}, QObject *parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool hasError() const { return !m_error.isEmpty(); }
    QString errorMessage() const { return m_error; }
    const QList<Asset> &assets() const { return m_assets; }
    // How many loads began; the newest one's result is the only one kept.
    quint64 generation() const { return m_generation; }

    // A non-empty query searches the library, an empty one lists every asset. Completes when
    // this load's reply came back, whether it was kept or dropped.
    QCoro::Task<void> search(QString query);

signals:
    void changed();

private:
    Dependencies m_deps;
    bool m_loading = false;
    QString m_error;
    QList<Asset> m_assets;
    quint64 m_generation = 0;
};
