// Turns any icon id into what to draw: a glyph of the registry, or a custom icon file the user
// imported into the open library's icon folder. One resolver per window knows that window's
// library; the composition root makes it, keeps its library root current and hands it to QML
// with quonta::provideToQml. QuontaIcon (QML) draws what buildIcon decides.
#pragma once

#include "core/utils/qml_facade.h"
#include "features/icons/icon_registry.h"

#include <QColor>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QJSEngine;
class QQmlEngine;

struct IconDrawing {
    enum class Kind {
        Nothing,     // a custom id while no library is known
        Glyph,       // `glyph` as plain text in its font
        FontAwesome, // `glyph` of an "fa:" entry
        File,        // the custom file `file`
    };
    Kind kind = Kind::Nothing;
    IconGlyph glyph;
    QString file;        // canonical path, inside the library's icon folder
    bool svg = false;
    bool animated = false;
    // Glyphs: their colour (none: the ambient icon colour). Files: the tint, laid over the
    // file's own pixels in "source in" mode (none: the file's own colours).
    std::optional<QColor> color;
};

// A custom id taken apart: "custom:<mode>:<path>", mode "c" for full colour; anything else
// (and the older "custom::<path>") is tinted.
struct CustomIconRef {
    std::optional<QString> path;
    bool fullColor = false;
};

class IconResolver : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The open library's folder; custom icons draw only while it is known.
    Q_PROPERTY(QString libraryRoot READ libraryRootText WRITE setLibraryRootText NOTIFY libraryRootChanged)

public:
    // No default argument: QML takes the window's resolver from create().
    explicit IconResolver(QObject *parent);
    static IconResolver *create(QQmlEngine *, QJSEngine *engine) { return quonta::qmlFacade<IconResolver>(engine); }

    const std::optional<QString> &libraryRoot() const { return m_libraryRoot; }
    // Called whenever the window learns its open library's folder. No value (or an empty text)
    // means no library is known: custom icons then draw nothing.
    void setLibraryRoot(const std::optional<QString> &path);

    // The folder below the library root that custom icon files must stay inside.
    static QString iconFolder(const QString &libraryRoot);

    // The registry glyph of exactly this id; the outlined folder for anything else.
    static IconGlyph resolve(const std::optional<QString> &iconId);
    static IconGlyph folderOutlined();

    // `customPath` is the library-relative path callers pass for the legacy "custom::" form;
    // a custom id's own path replaces it.
    static CustomIconRef decodeCustomId(const std::optional<QString> &iconId,
                                        const std::optional<QString> &customPath);

    // Whether `path` lies strictly inside `folder`. Both must already be canonical (absolute,
    // symlinks followed, no "." or ".."), so the test is on the text alone.
    static bool staysInside(const QString &folder, const QString &path);

    // The canonical file a library-relative path names, when it is a file that stays inside
    // the library's icon folder after following every link; nothing otherwise (missing file,
    // "..", an absolute path elsewhere, a link leading out). The legacy customPath form is held
    // to the same folder: custom icon files are only ever imported there.
    static std::optional<QString> customIconFile(const QString &libraryRoot, const QString &relativePath);

    // Custom files are looked up under `libraryRoot`; without one they draw nothing.
    static IconDrawing buildIcon(const std::optional<QString> &libraryRoot, const std::optional<QString> &iconId,
                                 const std::optional<QColor> &color, const std::optional<QString> &customPath = std::nullopt);
    // The same under this resolver's library root.
    IconDrawing buildIcon(const std::optional<QString> &iconId, const std::optional<QColor> &color,
                          const std::optional<QString> &customPath = std::nullopt) const
    {
        return buildIcon(m_libraryRoot, iconId, color, customPath);
    }

    // For QuontaIcon: kind ("nothing", "glyph", "fontAwesome", "file"), text, family, styleName,
    // glyphSvg (a glyph drawn from an SVG resource), file, svg, animated, tinted. `color` undefined or null means no colour.
    Q_INVOKABLE QVariantMap plan(const QString &iconId, const QString &customPath, const QVariant &color) const;

    QString libraryRootText() const { return m_libraryRoot.value_or(QString()); }
    void setLibraryRootText(const QString &path) { setLibraryRoot(path); }

signals:
    void libraryRootChanged();

private:
    std::optional<QString> m_libraryRoot;
};
