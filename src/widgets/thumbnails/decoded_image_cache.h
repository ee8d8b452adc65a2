// The decoded pictures of one process, bounded in bytes and in entries.
//
// One per process on purpose: what bounds memory is the sum over every view of the process, so
// two caches would each hold their own budget. The composition root makes it and hands it to each
// QML engine through `ThumbnailImageProvider`; nothing reaches it through a static.
//
// A picture is kept under its source (file path or address), its version key (whoever rewrites a
// picture raises the asset's version, so an unchanged path is read again) and the size it was
// decoded to. The least recently used pictures leave first when a limit is reached or lowered.
// Decoding runs on the cache's own thread pool.
#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <list>
#include <optional>

class QNetworkAccessManager;

class DecodedImageCache : public QObject {
    Q_OBJECT

public:
    struct Key {
        QString source;
        QString versionKey;
        QSize decodeSize;
        bool operator==(const Key &) const = default;
    };
    struct Limits {
        qint64 bytes = 0;
        int entries = 0;
        bool operator==(const Limits &) const = default;
    };
    struct Dependencies {
        Limits limits{300LL * 1024 * 1024, 1000};
        // Decoding threads; 0: one per core.
        int threads = 0;
    };

    explicit DecodedImageCache(Dependencies deps, QObject *parent = nullptr);
    ~DecodedImageCache() override;

    // Lowering a limit drops the least recently used pictures at once.
    void setLimits(Limits limits);
    Limits limits() const;

    // The picture kept under `key`, now the most recently used; none when it is not kept.
    std::optional<QImage> find(const Key &key);
    // Keeps `image` under `key`; a picture larger than the whole byte budget is not kept.
    void insert(const Key &key, const QImage &image);

    // Drops every picture decoded from the file at `path` (at any size or version), so the next
    // view of it reads the file again; pictures of other files stay.
    void evictSource(const QString &path);

    qint64 bytes() const;
    int count() const;

    // Empties the cache, pictures on screen included: they read their files again
    // (`generation` rises and `cleared` is emitted on the cache's thread).
    void clear();
    int generation() const;

    QThreadPool *pool() { return &m_pool; }
    // Pictures fetched over http go through this manager; it lives on the cache's thread.
    QNetworkAccessManager *network() const { return m_network; }

signals:
    void cleared();

private:
    struct Entry {
        Key key;
        QImage image;
        qint64 bytes = 0;
    };
    void evictLocked();

    mutable QMutex m_mutex;
    Limits m_limits;
    std::list<Entry> m_order; // most recently used first
    QHash<QString, std::list<Entry>::iterator> m_index;
    qint64 m_bytes = 0;
    QAtomicInt m_generation = 0;
    QThreadPool m_pool;
    QNetworkAccessManager *m_network = nullptr;
};
