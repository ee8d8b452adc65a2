// The details panel's rules without a view: file names, sizes, durations, the hero picture's
// box, the accent's legibility, star taps, the hidden parts that rules choose, the relationship
// summary and the links text.
#pragma once

#include "engine_types_automations.h"
#include "engine_types_assets.h"

#include <QColor>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace asset_details {

// ---- names, sizes, durations

// The extension is the part from the last "." on, unless that dot is the first character:
// "photo.final.jpg" is "photo.final" + ".jpg"; ".env" and "README" have none.
struct FilenameParts {
    QString stem;
    QString extension; // with its dot, or empty
};
FilenameParts splitFilename(const QString &filename);

struct SizeUnits {
    QString bytes, kilobytes, megabytes, gigabytes; // with their leading space: " B", " KB"...
};
// Powers of 1024 with one decimal above bytes: 1023 B, 1.0 KB, 1.5 MB.
QString formatFileSize(qint64 bytes, const SizeUnits &units);
// 1h 2m 5s, 1m 0s, or the seconds with one decimal under a minute (4.2s).
QString formatDuration(double seconds);

// ---- the header and the action row

// The framed picture of the hero header: the ratio (1 without a usable size) clamped to
// 0.4..2.5, 300 wide or, when that would be taller than 250, 250 high.
QSizeF heroPictureSize(std::optional<int> width, std::optional<int> height);
// The accent made legible on the theme: lightness raised to 0.65 on dark, lowered to 0.4 on light.
QColor legibleAccent(const QColor &accent, bool darkTheme);
// Tapping star `index` (0..4): that rating, or none when it is the current one.
std::optional<quint8> ratingAfterTap(std::optional<quint8> current, int index);
// The action row puts everything on one line from 210 px on.
inline bool actionRowIsWide(double width) { return width >= 210.0; }
// The info card's label column: 66 px when the card's inside (its width less 20) is under 250.
inline double infoLabelColumnWidth(double cardWidth) { return cardWidth - 20.0 < 250.0 ? 66.0 : 82.0; }
// "#1A2B3C (12.5%)", or the hex alone for a share of 0.
QString swatchTooltip(const QString &hex, double percentage);

// ---- what rules hide

// Whether a rule's condition holds for the asset (ConditionEvaluator::evaluate in the panel).
using ConditionTest = std::function<bool(const SmartFolderQuery &, const Asset &)>;
// The parts hidden for the asset: "ai_prompt" while the prompt setting is off, then, rule by
// rule in list order, every enabled rule fired on view whose condition holds: hideField adds
// its field, showField takes it away, a later action winning.
QSet<QString> hiddenKeys(const QList<AutomationRule> &rules, const Asset &asset, bool showPrompt,
                         const ConditionTest &holds);

// The tag groups that get a field of their own, in display order.
QList<TagGroup> superTagGroups(const QList<TagGroup> &groups, const Asset &asset, bool showSuperTags);

// ---- relationships

// A JSON value's text form: a string as it is, a whole number without a fraction (12, not 12.0),
// true and false, "null", arrays and objects as compact JSON; "" for an absent value.
QString jsonText(const QJsonValue &v);

struct RelationshipItem {
    QString id;
    QString type = QStringLiteral("child");
    std::optional<QString> role;
};
// One answer of the relationships routes: a JSON list of {"relationship", "asset"} objects.
// Anything else is an empty list; elements without both objects or with an empty asset id are
// skipped; values are read as text whatever their JSON type.
QList<RelationshipItem> parseRelationshipItems(const QByteArray &body);

struct RelationshipSummary {
    int sources = 0;
    int derived = 0;
    int references = 0;
    int archives = 0;
    QStringList previewIds; // at most 3, no repeats, incoming first
    int total() const { return sources + derived + references + archives; }
    int hiddenPreviewCount() const { return std::max(0, total() - int(previewIds.size())); }
    bool operator==(const RelationshipSummary &) const = default;
};
RelationshipSummary summarizeRelationships(const QList<RelationshipItem> &incoming, const QList<RelationshipItem> &outgoing);

// ---- links

// One link: its keys in stored order, values as stored (a number stays a number).
using Link = QList<QPair<QString, QJsonValue>>;
QString linkText(const Link &link, const QString &key); // the value's text form, "" when absent
Link makeLink(const QString &label, const QString &url, const QString &downloadUrl);

struct ParsedLinks {
    QList<Link> links;
    // The stored text is neither JSON nor a web address: shown as an error, never rewritten.
    bool unreadable = false;
};
// A JSON list or object of links (any value type), else a bare http address as one link with
// its derived label, else unreadable. Empty text: no links.
ParsedLinks parseLinks(const std::optional<QString> &text);
// Compact JSON, keys "label", "url", "download_url" first, the rest in their order; "[]" empty.
QString writeLinks(const QList<Link> &links);
// A bare address's label: the host without "www.", its second-to-last part capitalised; the
// host itself with one part; "Source" when there is no host.
QString labelForBareUrl(const QString &url);
// The label the editor fills in while the user has not typed one: the host's first part other
// than "www", capitalised; none when the text names no host.
std::optional<QString> autoLabel(const QString &typedUrl);
// Only http and https links are opened or downloaded again.
bool isOpenableUrl(const QString &url);
// The host whose site icon a link shows ("" when there is none).
QString iconHost(const QString &url);
// The editor's top-left corner (320 × 300, 12 from the edges) beside its anchor.
QPointF linkEditorPosition(const QRectF &anchor, const QSizeF &window);

} // namespace asset_details
