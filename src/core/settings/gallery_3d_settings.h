// The 3D gallery layout's scene settings, kept as one JSON text in the library's settings.
// Sliders change them continuously: every value is published at once, while the writes are
// coalesced so that only the newest pending value reaches the store.
#pragma once

#include "core/providers/provider.h"
#include "core/settings/settings_store.h"

#include <QColor>
#include <QJsonObject>

enum class Gallery3DType { spiral };
enum class Gallery3DBackgroundType { color, image, video };

struct Spiral3DSettings {
    double tightness = 1.0;
    double rotationDrift = 0.55;

    // Throws std::invalid_argument for a field of the wrong kind.
    static Spiral3DSettings fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const Spiral3DSettings &) const = default;
};

struct Gallery3DBackgroundSettings {
    Gallery3DBackgroundType type = Gallery3DBackgroundType::color;
    QString colorHex;
    QString source;
    double overlayOpacity = 0.55;

    static Gallery3DBackgroundSettings fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const Gallery3DBackgroundSettings &) const = default;
};

struct Gallery3DSettings {
    Gallery3DType type = Gallery3DType::spiral;
    double focalPointX = 0.0;
    double focalPointY = 0.0;
    double spread = 1.0;
    double depthSpacing = 180.0;
    double perspectiveStrength = 950.0;
    double scaleFalloff = 1.55;
    double parallaxStrength = 0.32;
    double tiltStrength = 1.0;
    double blurStrength = 1.0;
    double focusRange = 400.0;
    double fadeDistance = 2500.0;
    double density = 1.0;
    Spiral3DSettings spiral;
    Gallery3DBackgroundSettings background;

    // A missing, empty or unreadable text (malformed, not an object, a field of the wrong kind
    // anywhere) gives the defaults.
    static Gallery3DSettings fromStorage(const std::optional<QString> &text);
    // The fields in declaration order; reals keep a fractional part.
    QString toStorage() const;
    bool operator==(const Gallery3DSettings &) const = default;
};

// "#" and six (opaque RGB) or eight (AARRGGBB) hexadecimal digits; anything else is transparent.
QColor gallery3DColorFromHex(const QString &text);
QString gallery3DHexFromColor(const QColor &color);

class Gallery3DSettingsController : public AsyncProvider<Gallery3DSettings> {
    Q_OBJECT

public:
    static constexpr auto kStorageKey = "grid.gallery_3d_settings_v1";

    explicit Gallery3DSettingsController(std::shared_ptr<SettingsStore> store = librarySettingsStore(), QObject *parent = nullptr);

    // Applies `update` to the loaded value and saves the result; throws when nothing is loaded.
    void updateSettings(const std::function<Gallery3DSettings(const Gallery3DSettings &)> &update);
    // Publishes at once and schedules the write; returns before it happens.
    void save(const Gallery3DSettings &settings);
    // Reads the store again with a new, empty write chain (settings reset, library switch):
    // writes still queued for the previous library are dropped.
    void rebuild();
    // Settles when no write is queued or running.
    QCoro::Task<void> idle();

signals:
    // A write failed; later saves are still written.
    void writeFailed(const QString &message);
    void chainIdle();

private:
    QCoro::Task<void> runChain(quint64 chain);
    QCoro::Task<void> writeStep(QString text, quint64 chain);

    std::shared_ptr<SettingsStore> m_store;
    QStringList m_steps;
    std::optional<QString> m_latestPending;
    quint64 m_chain = 0;
    bool m_running = false;
};
