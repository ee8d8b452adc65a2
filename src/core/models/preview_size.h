// The three renditions of the library's preview cache. Their names are the cache's folder names
// ("<library>/cache/previews/<name>/<asset id>.jpg") and the engine's "size" parameter.
#pragma once

#include <QString>
#include <optional>

enum class PreviewSize { small, medium, large };

inline QString previewSizeName(PreviewSize size)
{
    switch (size) {
    case PreviewSize::small:
        return QStringLiteral("small");
    case PreviewSize::medium:
        return QStringLiteral("medium");
    case PreviewSize::large:
        break;
    }
    return QStringLiteral("large");
}

inline std::optional<PreviewSize> previewSizeFromName(const QString &name)
{
    if (name == QLatin1String("small"))
        return PreviewSize::small;
    if (name == QLatin1String("medium"))
        return PreviewSize::medium;
    if (name == QLatin1String("large"))
        return PreviewSize::large;
    return std::nullopt;
}
