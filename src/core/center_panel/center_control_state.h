// How the library view is presented: sort field and direction, layout, zoom, the 3D gallery, the
// tag group page's mode and the random order's seed, and how each is kept in the library's
// settings as text.
#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <variant>

namespace StandardSortFieldNs {
Q_NAMESPACE
QML_NAMED_ELEMENT(StandardSortField)
enum class StandardSortField { dateAdded, dateModified, name, fileSize, rating, dateDeleted, random };
Q_ENUM_NS(StandardSortField)
// QML reaches enumeration values by capitalised names only: StandardSortField.DateAdded is
// StandardSortField::dateAdded.
enum class Key { DateAdded, DateModified, Name, FileSize, Rating, DateDeleted, Random };
Q_ENUM_NS(Key)
} // namespace StandardSortFieldNs
using StandardSortFieldNs::StandardSortField;

namespace LayoutModeNs {
Q_NAMESPACE
QML_NAMED_ELEMENT(LayoutMode)
enum class LayoutMode { masonry, grid, justified, list, graph };
Q_ENUM_NS(LayoutMode)
// LayoutMode.Masonry in QML is LayoutMode::masonry.
enum class Key { Masonry, Grid, Justified, List, Graph };
Q_ENUM_NS(Key)
} // namespace LayoutModeNs
using LayoutModeNs::LayoutMode;

static_assert(int(StandardSortFieldNs::Key::Random) == int(StandardSortField::random));
static_assert(int(LayoutModeNs::Key::Graph) == int(LayoutMode::graph));

QString valueName(StandardSortField field); // "dateAdded"
QString valueName(LayoutMode mode);         // "masonry"
QString toString(StandardSortField field);  // "StandardSortField.dateAdded"
QString toString(LayoutMode mode);          // "LayoutMode.masonry"

struct SortFieldStandard {
    StandardSortField field = StandardSortField::dateAdded;
    bool operator==(const SortFieldStandard &) const = default;
};

// A custom property of a tag group's schema. Its label is only shown: two with one id are the
// same field.
struct SortFieldCustom {
    QString id;
    QString name;
    bool operator==(const SortFieldCustom &other) const { return id == other.id; }
};

// What the grid sorts by: a standard field or a custom property.
class SortField {
public:
    SortField() = default;
    SortField(SortFieldStandard standard) : m_value(standard) {}
    SortField(SortFieldCustom custom) : m_value(std::move(custom)) {}
    static SortField standard(StandardSortField field) { return SortField(SortFieldStandard{field}); }
    static SortField custom(QString id, QString name) { return SortField(SortFieldCustom{std::move(id), std::move(name)}); }

    const SortFieldStandard *asStandard() const { return std::get_if<SortFieldStandard>(&m_value); }
    const SortFieldCustom *asCustom() const { return std::get_if<SortFieldCustom>(&m_value); }
    bool is(StandardSortField field) const { return asStandard() && asStandard()->field == field; }
    bool operator==(const SortField &) const = default;
    QString toString() const; // "SortFieldStandard(dateAdded)", "SortFieldCustom(id, name)"

private:
    std::variant<SortFieldStandard, SortFieldCustom> m_value;
};

// One immutable state; change it with `withField`. It has no equality of its own: readers
// compare the fields they care about.
struct CenterControlState {
    double zoomLevel = 0.45;
    SortField sortField;
    bool sortAscending = false;
    LayoutMode layoutMode = LayoutMode::masonry;
    bool is3dGalleryEnabled = false;
    bool isTagGroupAssetView = false; // a tag group page shows its assets, not its tags
    int randomSeed = 0;
};

namespace CenterControlKeys {
inline constexpr auto zoomLevel = "grid.zoom_level";
inline constexpr auto layoutMode = "grid.layout_mode";
inline constexpr auto galleryEnabled = "grid.3d_gallery_enabled";
inline constexpr auto sortField = "grid.sort_field";
inline constexpr auto sortAscending = "grid.sort_ascending";
} // namespace CenterControlKeys

// The stored texts and what they read as. Absent and unreadable texts give the defaults; a
// legacy "scatter3d" layout reads as masonry with the 3D gallery on.
namespace CenterControlText {
double parseZoomLevel(const std::optional<QString> &text);
LayoutMode parseLayoutMode(const std::optional<QString> &text);
bool parse3dGalleryEnabled(const std::optional<QString> &text, const std::optional<QString> &layoutText);
SortField parseSortField(const std::optional<QString> &text);
bool parseSortAscending(const std::optional<QString> &text);

QString serializeSortField(const SortField &field); // "s:dateAdded", "c:<id>|<name>"
// The shortest decimal text that reads back as the same value, always with a point: "0.45", "1.0".
QString serializeZoomLevel(double zoom);
} // namespace CenterControlText

Q_DECLARE_METATYPE(CenterControlState)
