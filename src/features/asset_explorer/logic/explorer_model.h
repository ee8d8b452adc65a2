// The explorer's own reading of an anchor's relationships: each relationship as the loopback API
// gives it, how its far end stands to the anchor (six kinds, ranked), the three views and the
// ranked neighbours a view shows, and the texts and sizes its window derives from them. Pure.
#pragma once

#include "engine_types_assets.h"

#include <QJsonObject>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

class AppLocalizations;

enum class ExplorerRelationKind { primaryParent, parent, derivationSource, child, derivationOutput, related };
enum class ExplorerView { children, family, related };

QString textForm(ExplorerRelationKind kind); // "ExplorerRelationKind.primaryParent"
QString textForm(ExplorerView view);         // "ExplorerView.children"
QString viewName(ExplorerView view);         // "children"
int rankOf(ExplorerRelationKind kind);
bool viewShows(ExplorerView view, ExplorerRelationKind kind);

struct ExplorerRelationship {
    QString id;
    QString sourceAssetId;
    QString targetAssetId;
    QString relationshipType;
    bool isPrimary = false; // only the JSON value true
    std::optional<QString> role;

    // Fails (LoopbackFailure, format) with "Missing relationship <key>" for the first key that
    // is missing or empty, or for a role that is neither text nor null.
    static ExplorerRelationship fromJson(const QJsonObject &object);
    // None for a self-link, an anchor at neither end, or a type of no kind.
    std::optional<ExplorerRelationKind> kindFor(const QString &anchorId) const;
    QString farEnd(const QString &anchorId) const { return sourceAssetId == anchorId ? targetAssetId : sourceAssetId; }
};

struct ExplorerNeighbor {
    QString assetId;
    QList<ExplorerRelationship> relationships; // of the view, at least one
};

struct ExplorerResult {
    Asset asset;
    ExplorerNeighbor neighbor;
};

// The neighbours the view shows, grouped by far end in the order first met, ranked by their best
// kind (a stable sort: equal ranks keep that order).
QList<ExplorerNeighbor> explorerNeighbors(const QString &anchorId, ExplorerView view, const QList<ExplorerRelationship> &relationships);

// The kind's label, after the role preset's label and " · " when the role is a preset's; a
// relationship of no kind is labelled with its raw type.
QString explorerRelationLabel(const ExplorerRelationship &relationship, const QString &anchorId, const AppLocalizations &texts);
// The texts of `message` "assetExplorer".
QString explorerText(const AppLocalizations &texts, const char *key);

// "video/mp4 · 1920×1080 · 13 s": the MIME type, the size when both sides are known, the
// duration rounded to whole seconds when known.
QString explorerMediaSummary(const Asset &asset);
// The host of the first "url" or "download_url" of the links that parses with a scheme (the
// trimmed text when its host is empty); none otherwise.
std::optional<QString> explorerSourceSummary(const std::optional<QString> &links);
// The title when it is not blank, else the file name.
QString explorerAnchorName(const Asset &asset);

// The window's surface: the library window less 32 across (360 to 1180) and 0.9 of its height
// (360 to 820); the window itself when maximised.
QSizeF explorerSurfaceSize(QSizeF window, bool maximized);

struct ExplorerBodyLayout {
    enum class Kind { column, row, scrolling } kind = Kind::column;
    double anchorExtent = 0; // the anchor box's height (column), width (row); 0 when scrolling
    bool compact = false;
};
ExplorerBodyLayout explorerBodyLayout(QSizeF body);
// Columns of the results grid: width / 250, 1 to 4, at most the number of results.
int explorerGridColumns(double width, int results);

enum class FocusDirection { left, right, up, down };
// The index of the candidate nearest to `from` whose centre lies in the direction (by the
// distance between centres, the cross axis weighed double); -1 when none does.
int nearestInDirection(const QRectF &from, const QList<QRectF> &candidates, FocusDirection direction);
