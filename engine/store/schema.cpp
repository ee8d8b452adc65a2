#include "store/schema.h"

#include "core/failure.h"

#include <nlohmann/json.hpp>

#include <string_view>
#include <vector>

namespace qe {

namespace {
// Assets carry an integer key (seq) next to their public id so membership tables and indexes
// stay small; times are ISO-8601 UTC texts with milliseconds, so text order is time order.
// kind is the file-type keyword derived from the MIME type and extension on insert.
constexpr const char *kLibraryStoreSchema = R"SQL(
CREATE TABLE assets (
  seq INTEGER PRIMARY KEY,
  id TEXT NOT NULL UNIQUE,
  filename TEXT NOT NULL,
  file_path TEXT NOT NULL,
  file_size INTEGER NOT NULL DEFAULT 0,
  mime_type TEXT NOT NULL DEFAULT '',
  file_hash TEXT NOT NULL DEFAULT '',
  imported_at TEXT NOT NULL,
  modified_at TEXT NOT NULL,
  description TEXT,
  reaction TEXT,
  rating INTEGER CHECK (rating BETWEEN 1 AND 5),
  thumbnail_path TEXT,
  width INTEGER,
  height INTEGER,
  duration REAL,
  is_animated INTEGER NOT NULL DEFAULT 0,
  is_managed INTEGER NOT NULL DEFAULT 1,
  is_missing INTEGER NOT NULL DEFAULT 0,
  title TEXT,
  notes TEXT,
  ai_prompt TEXT,
  negative_prompt TEXT,
  links TEXT,
  thumbnail_timestamp REAL,
  custom_thumbnail_path TEXT,
  deleted_at TEXT,
  is_favorite INTEGER NOT NULL DEFAULT 0,
  kind TEXT NOT NULL DEFAULT 'other',
  extension TEXT NOT NULL DEFAULT ''
);
CREATE INDEX assets_live_order ON assets (imported_at DESC, seq DESC) WHERE deleted_at IS NULL;
CREATE INDEX assets_live_kind ON assets (kind, imported_at DESC, seq DESC) WHERE deleted_at IS NULL;
CREATE INDEX assets_trash_order ON assets (deleted_at DESC, seq DESC) WHERE deleted_at IS NOT NULL;
CREATE INDEX assets_by_hash ON assets (file_hash);
CREATE INDEX assets_by_rating ON assets (rating) WHERE deleted_at IS NULL;

CREATE TABLE folders (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  parent_id TEXT REFERENCES folders (id) ON DELETE CASCADE,
  icon TEXT,
  color INTEGER,
  description TEXT,
  aux_text TEXT,
  status TEXT NOT NULL DEFAULT 'active',
  is_pinned INTEGER NOT NULL DEFAULT 0,
  is_locked INTEGER NOT NULL DEFAULT 0,
  security_level TEXT,
  default_view_mode TEXT,
  default_sort_mode TEXT,
  sort_order INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL DEFAULT 0,
  updated_at INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX folders_by_parent ON folders (parent_id);

CREATE TABLE folder_assets (
  folder_id TEXT NOT NULL REFERENCES folders (id) ON DELETE CASCADE,
  asset_seq INTEGER NOT NULL REFERENCES assets (seq) ON DELETE CASCADE,
  added_at TEXT NOT NULL,
  live INTEGER NOT NULL DEFAULT 1,
  asset_imported_at TEXT NOT NULL DEFAULT '',
  PRIMARY KEY (folder_id, asset_seq)
) WITHOUT ROWID;
CREATE INDEX folder_assets_by_asset ON folder_assets (asset_seq);
CREATE INDEX folder_assets_latest ON folder_assets (folder_id, live, asset_imported_at DESC, asset_seq DESC);

CREATE TABLE tag_groups (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  color TEXT,
  created_at TEXT NOT NULL,
  web_key TEXT,
  show_in_library INTEGER NOT NULL DEFAULT 1,
  show_in_details INTEGER NOT NULL DEFAULT 1,
  always_show_in_details INTEGER NOT NULL DEFAULT 0,
  mandatory_image INTEGER NOT NULL DEFAULT 0,
  mandatory_description INTEGER NOT NULL DEFAULT 0,
  mandatory_links INTEGER NOT NULL DEFAULT 0,
  display_order INTEGER NOT NULL DEFAULT 0,
  icon TEXT,
  custom_fields_schema TEXT,
  cover_asset_id TEXT
);

CREATE TABLE tags (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  color TEXT,
  description TEXT,
  created_at TEXT NOT NULL,
  is_starred INTEGER NOT NULL DEFAULT 0,
  aux_text TEXT,
  cover_asset_id TEXT,
  custom_data TEXT,
  asset_count INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX tags_by_name ON tags (name COLLATE NOCASE);

CREATE TABLE tag_group_members (
  tag_id TEXT NOT NULL REFERENCES tags (id) ON DELETE CASCADE,
  group_id TEXT NOT NULL REFERENCES tag_groups (id) ON DELETE CASCADE,
  position INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (tag_id, group_id)
) WITHOUT ROWID;
CREATE INDEX tag_group_members_by_group ON tag_group_members (group_id);

CREATE TABLE tag_aliases (
  tag_id TEXT NOT NULL REFERENCES tags (id) ON DELETE CASCADE,
  alias TEXT NOT NULL,
  position INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (tag_id, alias)
) WITHOUT ROWID;

CREATE TABLE tag_parents (
  child_id TEXT NOT NULL REFERENCES tags (id) ON DELETE CASCADE,
  parent_id TEXT NOT NULL REFERENCES tags (id) ON DELETE CASCADE,
  position INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (child_id, parent_id)
) WITHOUT ROWID;

CREATE TABLE tag_assets (
  tag_id TEXT NOT NULL REFERENCES tags (id) ON DELETE CASCADE,
  asset_seq INTEGER NOT NULL REFERENCES assets (seq) ON DELETE CASCADE,
  group_key TEXT NOT NULL,
  added_at TEXT NOT NULL,
  live INTEGER NOT NULL DEFAULT 1,
  PRIMARY KEY (tag_id, asset_seq)
) WITHOUT ROWID;
CREATE INDEX tag_assets_by_asset ON tag_assets (asset_seq);

-- Memberships carry whether their asset is out of the trash, and tags their number of such
-- assets, so counts need no join over the whole library.
CREATE TRIGGER assets_trash_state AFTER UPDATE OF deleted_at ON assets
WHEN (OLD.deleted_at IS NULL) <> (NEW.deleted_at IS NULL)
BEGIN
  UPDATE tag_assets SET live = (NEW.deleted_at IS NULL) WHERE asset_seq = NEW.seq;
  UPDATE folder_assets SET live = (NEW.deleted_at IS NULL) WHERE asset_seq = NEW.seq;
END;
CREATE TRIGGER tag_assets_added AFTER INSERT ON tag_assets
BEGIN
  UPDATE tags SET asset_count = asset_count + NEW.live WHERE id = NEW.tag_id;
END;
CREATE TRIGGER tag_assets_removed AFTER DELETE ON tag_assets
BEGIN
  UPDATE tags SET asset_count = asset_count - OLD.live WHERE id = OLD.tag_id;
END;
CREATE TRIGGER tag_assets_state AFTER UPDATE OF live ON tag_assets
BEGIN
  UPDATE tags SET asset_count = asset_count + NEW.live - OLD.live WHERE id = NEW.tag_id;
END;

CREATE TABLE asset_reactions (
  asset_seq INTEGER NOT NULL REFERENCES assets (seq) ON DELETE CASCADE,
  emoji TEXT NOT NULL,
  position INTEGER NOT NULL,
  PRIMARY KEY (asset_seq, emoji)
) WITHOUT ROWID;
CREATE INDEX asset_reactions_by_emoji ON asset_reactions (emoji);

CREATE TABLE asset_colors (
  asset_seq INTEGER NOT NULL REFERENCES assets (seq) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  hex TEXT NOT NULL,
  percentage REAL NOT NULL,
  red INTEGER NOT NULL,
  green INTEGER NOT NULL,
  blue INTEGER NOT NULL,
  PRIMARY KEY (asset_seq, position)
) WITHOUT ROWID;

CREATE TABLE recent_views (
  asset_seq INTEGER PRIMARY KEY REFERENCES assets (seq) ON DELETE CASCADE,
  opened_at TEXT NOT NULL,
  view_order INTEGER NOT NULL
);
CREATE INDEX recent_views_by_order ON recent_views (view_order DESC);

CREATE TABLE smart_folders (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  rules TEXT NOT NULL,
  icon TEXT,
  color INTEGER,
  parent_id TEXT,
  created_at INTEGER NOT NULL,
  position INTEGER NOT NULL
);

CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);

CREATE VIRTUAL TABLE asset_search USING fts5 (
  title, description, url, prompts, folder_descriptions, groups, reactions, rating, dimensions,
  file_size, dates, duration, filename, tags, aliases, folders, notes, tag_descriptions, metadata,
  tokenize = 'trigram'
);
)SQL";

// Counters kept in the same transaction as every write, so the sidebar, the rating and folder
// counts and a grid page's total never scan the library: per-asset numbers of tag and folder
// links, per-folder numbers of live members, and one row per counted class of asset. Tag
// memberships carry their asset's import time like folder memberships, so a tag's page walks
// its own order index.
constexpr const char *kCountersTables = R"SQL(
ALTER TABLE assets ADD COLUMN tag_links INTEGER NOT NULL DEFAULT 0;
ALTER TABLE assets ADD COLUMN folder_links INTEGER NOT NULL DEFAULT 0;
ALTER TABLE folders ADD COLUMN asset_count INTEGER NOT NULL DEFAULT 0;
ALTER TABLE tag_assets ADD COLUMN asset_imported_at TEXT NOT NULL DEFAULT '';
CREATE INDEX tag_assets_latest ON tag_assets (tag_id, live, asset_imported_at DESC, asset_seq DESC);
CREATE INDEX assets_live_modified ON assets (modified_at) WHERE deleted_at IS NULL;

CREATE TABLE asset_counters (name TEXT PRIMARY KEY, n INTEGER NOT NULL DEFAULT 0) WITHOUT ROWID;
INSERT INTO asset_counters (name) VALUES ('live'), ('trash'), ('favorite'), ('untagged'), ('uncategorized'),
  ('kind:image'), ('kind:video'), ('kind:audio'), ('kind:document'), ('kind:source'), ('kind:raw'), ('kind:font'),
  ('kind:model3d'), ('kind:other'), ('rating:0'), ('rating:1'), ('rating:2'), ('rating:3'), ('rating:4'), ('rating:5');
)SQL";

// The link counts, folder sizes and memberships' import times, kept by every membership write.
constexpr const char *kLinkTriggers = R"SQL(
CREATE TRIGGER assets_import_time AFTER UPDATE OF imported_at ON assets
BEGIN
  UPDATE tag_assets SET asset_imported_at = NEW.imported_at WHERE asset_seq = NEW.seq;
  UPDATE folder_assets SET asset_imported_at = NEW.imported_at WHERE asset_seq = NEW.seq;
END;

CREATE TRIGGER tag_assets_links_added AFTER INSERT ON tag_assets
BEGIN
  UPDATE assets SET tag_links = tag_links + 1 WHERE seq = NEW.asset_seq;
  UPDATE tag_assets SET asset_imported_at = (SELECT imported_at FROM assets WHERE seq = NEW.asset_seq)
  WHERE tag_id = NEW.tag_id AND asset_seq = NEW.asset_seq;
END;
CREATE TRIGGER tag_assets_links_removed AFTER DELETE ON tag_assets
BEGIN
  UPDATE assets SET tag_links = tag_links - 1 WHERE seq = OLD.asset_seq;
END;
CREATE TRIGGER folder_assets_links_added AFTER INSERT ON folder_assets
BEGIN
  UPDATE assets SET folder_links = folder_links + 1 WHERE seq = NEW.asset_seq;
  UPDATE folders SET asset_count = asset_count + NEW.live WHERE id = NEW.folder_id;
END;
CREATE TRIGGER folder_assets_links_removed AFTER DELETE ON folder_assets
BEGIN
  UPDATE assets SET folder_links = folder_links - 1 WHERE seq = OLD.asset_seq;
  UPDATE folders SET asset_count = asset_count - OLD.live WHERE id = OLD.folder_id;
END;
CREATE TRIGGER folder_assets_state AFTER UPDATE OF live ON folder_assets
BEGIN
  UPDATE folders SET asset_count = asset_count + NEW.live - OLD.live WHERE id = NEW.folder_id;
END;
)SQL";

// The link counts and the memberships' import times, set from the rows.
constexpr const char *kLinksFill = R"SQL(
UPDATE assets SET
  tag_links = (SELECT count(*) FROM tag_assets WHERE asset_seq = assets.seq),
  folder_links = (SELECT count(*) FROM folder_assets WHERE asset_seq = assets.seq);
UPDATE folders SET asset_count = (SELECT count(*) FROM folder_assets WHERE folder_id = folders.id AND live = 1);
UPDATE tag_assets SET asset_imported_at = coalesce((SELECT imported_at FROM assets WHERE seq = tag_assets.asset_seq), '');
UPDATE folder_assets SET asset_imported_at = coalesce((SELECT imported_at FROM assets WHERE seq = folder_assets.asset_seq), '');
)SQL";

// The counters' rules as they stood before assets could be hidden from the grid, and as they
// stand since: a hidden asset counts only in the Trash or, out of it, as "hidden".
enum class CounterRules { untilHiding, withHiding };

// Whether the asset row `row` (a, NEW or OLD) counts towards the counter `name`: the one rule of
// every counter, for the fill and for the triggers.
std::string countsToward(const std::string &row, const std::string &name, CounterRules rules)
{
    const std::string listed = rules == CounterRules::untilHiding
                                   ? row + ".deleted_at IS NULL"
                                   : "(" + row + ".deleted_at IS NULL AND " + row + ".hiding_links = 0)";
    const std::string hidden = rules == CounterRules::untilHiding
                                   ? std::string()
                                   : "\n    WHEN 'hidden' THEN " + row + ".deleted_at IS NULL AND " + row + ".hiding_links > 0";
    return "CASE " + name + "\n    WHEN 'live' THEN " + listed + "\n    WHEN 'trash' THEN " + row
           + ".deleted_at IS NOT NULL" + hidden + "\n    WHEN 'favorite' THEN " + listed + " AND " + row
           + ".is_favorite\n    WHEN 'untagged' THEN " + listed + " AND " + row
           + ".tag_links = 0\n    WHEN 'uncategorized' THEN " + listed + " AND " + row
           + ".folder_links = 0\n    ELSE " + listed + " AND (" + name + " = 'kind:' || " + row + ".kind OR "
           + name + " = 'rating:' || coalesce(" + row + ".rating, 0)) END";
}

// Sets every counter from the rows: when the counters arrive, and to mend them.
std::string countersFillText(CounterRules rules)
{
    return std::string(kLinksFill) + "UPDATE asset_counters SET n = (SELECT count(*) FROM assets a WHERE "
           + countsToward("a", "asset_counters.name", rules) + ");\n";
}

const std::string &countersFill()
{
    static const std::string text = countersFillText(CounterRules::withHiding);
    return text;
}

// The counters of the row's own classes move with each insert, delete and counted change.
std::string counterTriggersText(CounterRules rules)
{
    const bool hiding = rules == CounterRules::withHiding;
    const std::string classes = hiding ? "'live', 'trash', 'hidden', 'favorite', 'untagged', 'uncategorized', "
                                       : "'live', 'trash', 'favorite', 'untagged', 'uncategorized', ";
    return std::string("\nCREATE TRIGGER asset_counters_insert AFTER INSERT ON assets\nBEGIN\n  UPDATE asset_counters SET n = n + (")
           + countsToward("NEW", "name", rules) + ")\n  WHERE name IN (" + classes
           + "'kind:' || NEW.kind,\n"
             "                 'rating:' || coalesce(NEW.rating, 0));\nEND;\n"
             "CREATE TRIGGER asset_counters_delete AFTER DELETE ON assets\nBEGIN\n  UPDATE asset_counters SET n = n - ("
           + countsToward("OLD", "name", rules) + ")\n  WHERE name IN (" + classes
           + "'kind:' || OLD.kind,\n"
             "                 'rating:' || coalesce(OLD.rating, 0));\nEND;\n"
             "CREATE TRIGGER asset_counters_update AFTER UPDATE OF deleted_at, kind, is_favorite, rating, tag_links, folder_links"
           + (hiding ? ", hiding_links" : "") + " ON assets\nBEGIN\n  UPDATE asset_counters SET n = n + ("
           + countsToward("NEW", "name", rules) + ")\n    - (" + countsToward("OLD", "name", rules) + ")\n  WHERE name IN ("
           + classes
           + "'kind:' || OLD.kind, 'kind:' || NEW.kind,\n"
             "                 'rating:' || coalesce(OLD.rating, 0), 'rating:' || coalesce(NEW.rating, 0));\nEND;\n";
}

const std::string &countersMigration()
{
    static const std::string text = std::string(kCountersTables) + countersFillText(CounterRules::untilHiding)
                                    + counterTriggersText(CounterRules::untilHiding) + kLinkTriggers;
    return text;
}

// An asset a "child" link targets with show_target_in_grid off leaves the grid's listings: the
// number of such links is kept on the asset, its memberships count as live only while it is
// listed, so folder and tag counts follow, and the counters keep it apart as "hidden". The live
// order indexes carry the number, so pages and range counts read it from the index.
const std::string &gridHidingMigration()
{
    static const std::string text =
        std::string("INSERT OR IGNORE INTO asset_counters (name) VALUES ('hidden');"
                    "DROP TRIGGER IF EXISTS assets_trash_state;"
                    "CREATE TRIGGER IF NOT EXISTS assets_listed_state AFTER UPDATE OF deleted_at, hiding_links ON assets "
                    "WHEN (OLD.deleted_at IS NULL AND OLD.hiding_links = 0) <> (NEW.deleted_at IS NULL AND NEW.hiding_links = 0) "
                    "BEGIN"
                    "  UPDATE tag_assets SET live = (NEW.deleted_at IS NULL AND NEW.hiding_links = 0) WHERE asset_seq = NEW.seq;"
                    "  UPDATE folder_assets SET live = (NEW.deleted_at IS NULL AND NEW.hiding_links = 0) WHERE asset_seq = NEW.seq;"
                    "END;"
                    "CREATE TRIGGER IF NOT EXISTS asset_relationships_hiding_added AFTER INSERT ON asset_relationships "
                    "WHEN NEW.relationship_type = 'child' AND NEW.show_target_in_grid = 0 BEGIN"
                    "  UPDATE assets SET hiding_links = hiding_links + 1 WHERE seq = NEW.target_seq; END;"
                    "CREATE TRIGGER IF NOT EXISTS asset_relationships_hiding_removed AFTER DELETE ON asset_relationships "
                    "WHEN OLD.relationship_type = 'child' AND OLD.show_target_in_grid = 0 BEGIN"
                    "  UPDATE assets SET hiding_links = hiding_links - 1 WHERE seq = OLD.target_seq; END;"
                    "CREATE TRIGGER IF NOT EXISTS asset_relationships_hiding_changed AFTER UPDATE OF relationship_type, show_target_in_grid, "
                    "target_seq ON asset_relationships "
                    "WHEN (OLD.relationship_type = 'child' AND OLD.show_target_in_grid = 0) <> "
                    "(NEW.relationship_type = 'child' AND NEW.show_target_in_grid = 0) OR OLD.target_seq <> NEW.target_seq BEGIN"
                    "  UPDATE assets SET hiding_links = hiding_links - (OLD.relationship_type = 'child' AND OLD.show_target_in_grid = 0)"
                    "  WHERE seq = OLD.target_seq;"
                    "  UPDATE assets SET hiding_links = hiding_links + (NEW.relationship_type = 'child' AND NEW.show_target_in_grid = 0)"
                    "  WHERE seq = NEW.target_seq; END;"
                    "UPDATE assets SET hiding_links = (SELECT count(*) FROM asset_relationships r WHERE r.target_seq = assets.seq"
                    "  AND r.relationship_type = 'child' AND r.show_target_in_grid = 0)"
                    "  WHERE seq IN (SELECT target_seq FROM asset_relationships WHERE relationship_type = 'child'"
                    "  AND show_target_in_grid = 0);"
                    "DROP TRIGGER IF EXISTS asset_counters_insert;"
                    "DROP TRIGGER IF EXISTS asset_counters_delete;"
                    "DROP TRIGGER IF EXISTS asset_counters_update;"
                    "DROP INDEX IF EXISTS assets_live_order;"
                    "CREATE INDEX IF NOT EXISTS assets_live_order ON assets (imported_at DESC, seq DESC, hiding_links) WHERE deleted_at IS NULL;"
                    "DROP INDEX IF EXISTS assets_live_kind;"
                    "CREATE INDEX IF NOT EXISTS assets_live_kind ON assets (kind, imported_at DESC, seq DESC, hiding_links) WHERE deleted_at IS NULL;"
                    "DROP INDEX IF EXISTS assets_live_modified_order;"
                    "CREATE INDEX IF NOT EXISTS assets_live_modified_order ON assets (modified_at, imported_at, deleted_at, hiding_links) "
                    "WHERE deleted_at IS NULL;")
        + counterTriggersText(CounterRules::withHiding) + countersFillText(CounterRules::withHiding);
    return text;
}

// Smart-folder rules once stored their conjunction, field and operator as numbers, the
// positions of these names at that time. The lists are frozen: they say what those numbers meant.
constexpr const char *kLegacyRuleConjunctions = R"(["and","or"])";
constexpr const char *kLegacyRuleFields =
    R"(["rating","isFavorite","reaction","mediaType","tag","filename","extension_","folder","color",)"
    R"("dateImported","dateModified","width","height","fileSize","shape","duration","description","title",)"
    R"("notes","tagCount","folderCount","colorCount","searchText"])";
constexpr const char *kLegacyRuleOperators =
    R"(["eq","neq","gt","lt","gte","lte","contains","notContains","startsWith","endsWith","listAny","listAll",)"
    R"("listNone","isEmpty","isNotEmpty"])";

const char *legacyRuleList(const std::string &key)
{
    if (key == "conjunction")
        return kLegacyRuleConjunctions;
    if (key == "field")
        return kLegacyRuleFields;
    if (key == "operator")
        return kLegacyRuleOperators;
    return nullptr;
}

// Rewrites each stored rule's numbers as names (a missing key means the first name, as it was
// read); numbers outside the lists stay as they are, for the reader to refuse.
const std::string &ruleNamesMigration()
{
    static const std::string text = [] {
        std::string set;
        for (const char *key : {"conjunction", "field", "operator"}) {
            const std::string list = std::string("json('") + legacyRuleList(key) + "')";
            const std::string path = std::string("'$.") + key + "'";
            set += ", " + path + ", CASE WHEN json_type(r.value, " + path + ") IS NULL THEN json_extract(" + list +
                   ", '$[0]') WHEN json_type(r.value, " + path + ") = 'integer' AND json_extract(r.value, " + path +
                   ") BETWEEN 0 AND json_array_length(" + list + ") - 1 THEN json_extract(" + list +
                   ", '$[' || json_extract(r.value, " + path + ") || ']') ELSE json_extract(r.value, " + path + ") END";
        }
        return "UPDATE smart_folders SET rules = (SELECT json_group_array(json_set(r.value" + set +
               ")) FROM json_each(smart_folders.rules) AS r) "
               "WHERE json_valid(rules) AND json_type(rules) = 'array';";
    }();
    return text;
}

// A derived asset (a region or a clip kept as an asset of its own) remembers the content hash its
// source had when it was made, so a later change of the source shows as a stale representation.
// Geometry and provenance are JSON texts: they are read whole and never queried into.
constexpr const char *kDerivedAssetsSchema = R"SQL(
CREATE TABLE IF NOT EXISTS spatial_selections (
  id TEXT PRIMARY KEY,
  asset_id TEXT NOT NULL,
  geometry TEXT NOT NULL,
  authority INTEGER NOT NULL,
  provenance TEXT NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  revision INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX IF NOT EXISTS spatial_selections_by_asset ON spatial_selections (asset_id);
CREATE TABLE IF NOT EXISTS temporal_selections (
  id TEXT PRIMARY KEY,
  asset_id TEXT NOT NULL,
  start_us INTEGER NOT NULL,
  end_us INTEGER NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  revision INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX IF NOT EXISTS temporal_selections_by_asset ON temporal_selections (asset_id);
CREATE TABLE IF NOT EXISTS derived_asset_backings (
  asset_id TEXT PRIMARY KEY,
  kind INTEGER NOT NULL,
  source_asset_id TEXT NOT NULL,
  selection_kind INTEGER NOT NULL,
  selection_id TEXT NOT NULL,
  detail TEXT,
  extra_value1 INTEGER NOT NULL DEFAULT 0,
  extra_value2 INTEGER NOT NULL DEFAULT 0,
  signature TEXT NOT NULL,
  availability INTEGER NOT NULL DEFAULT 0,
  materialization INTEGER NOT NULL DEFAULT 0,
  source_content_hash TEXT NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS derived_asset_backings_by_source ON derived_asset_backings (source_asset_id);
)SQL";

// An asset's moments, analysis curves and the tags given to one of its regions or moments.
// Landmarks keep their event's asset so a change set can name it; samples are keyed by their
// signal and time, so a window of a long signal is one range of the key. Whatever belongs to an
// asset, an event or a selection goes with it (triggers), except a selection a derived asset is
// still cut from. A region's request key (one per backing) makes a retried creation find what the
// first one made; every step here can run again over its own result.
constexpr const char *kSemanticRecordsSchema = R"SQL(
CREATE TABLE IF NOT EXISTS temporal_events (
  id TEXT PRIMARY KEY,
  asset_id TEXT NOT NULL,
  extent_kind INTEGER NOT NULL,
  start_us INTEGER NOT NULL,
  end_us INTEGER NOT NULL,
  kind TEXT NOT NULL,
  label TEXT,
  parent_event_id TEXT,
  preferred_landmark_id TEXT,
  confidence REAL,
  authority INTEGER NOT NULL,
  provenance TEXT NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  revision INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX IF NOT EXISTS temporal_events_by_asset ON temporal_events (asset_id, start_us);
CREATE TABLE IF NOT EXISTS temporal_landmarks (
  id TEXT PRIMARY KEY,
  event_id TEXT NOT NULL REFERENCES temporal_events (id) ON DELETE CASCADE,
  asset_id TEXT NOT NULL,
  timestamp_us INTEGER NOT NULL,
  role TEXT NOT NULL,
  label TEXT,
  sort_order INTEGER NOT NULL CHECK (sort_order >= 0),
  provenance TEXT NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  revision INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX IF NOT EXISTS temporal_landmarks_by_event ON temporal_landmarks (event_id, sort_order, timestamp_us);
CREATE TABLE IF NOT EXISTS temporal_signals (
  id TEXT PRIMARY KEY,
  asset_id TEXT NOT NULL,
  kind TEXT NOT NULL,
  label TEXT,
  extra1 INTEGER,
  extra2 INTEGER,
  provenance TEXT NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  revision INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX IF NOT EXISTS temporal_signals_by_asset ON temporal_signals (asset_id);
CREATE TABLE IF NOT EXISTS temporal_signal_samples (
  signal_id TEXT NOT NULL REFERENCES temporal_signals (id) ON DELETE CASCADE,
  time_us INTEGER NOT NULL,
  value REAL NOT NULL,
  PRIMARY KEY (signal_id, time_us)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS scoped_tag_assignments (
  id TEXT PRIMARY KEY,
  asset_id TEXT NOT NULL,
  tag_id TEXT NOT NULL REFERENCES tags (id) ON DELETE CASCADE,
  scope_kind INTEGER NOT NULL,
  scope_id TEXT NOT NULL,
  extra_value INTEGER NOT NULL DEFAULT 0,
  authority INTEGER NOT NULL,
  provenance TEXT NOT NULL,
  secondary_provenance TEXT NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  UNIQUE (scope_kind, scope_id, tag_id)
);
CREATE INDEX IF NOT EXISTS scoped_tag_assignments_by_asset ON scoped_tag_assignments (asset_id);
CREATE TABLE IF NOT EXISTS derived_asset_requests (
  request_key TEXT PRIMARY KEY,
  asset_id TEXT NOT NULL UNIQUE REFERENCES derived_asset_backings (asset_id) ON DELETE CASCADE
) WITHOUT ROWID;
CREATE TRIGGER IF NOT EXISTS semantic_records_of_deleted_asset AFTER DELETE ON assets BEGIN
  DELETE FROM derived_asset_backings WHERE asset_id = OLD.id;
  DELETE FROM temporal_events WHERE asset_id = OLD.id;
  DELETE FROM temporal_signals WHERE asset_id = OLD.id;
  DELETE FROM scoped_tag_assignments WHERE asset_id = OLD.id;
  DELETE FROM spatial_selections WHERE asset_id = OLD.id
    AND id NOT IN (SELECT selection_id FROM derived_asset_backings WHERE selection_kind = 0);
  DELETE FROM temporal_selections WHERE asset_id = OLD.id
    AND id NOT IN (SELECT selection_id FROM derived_asset_backings WHERE selection_kind = 1);
END;
CREATE TRIGGER IF NOT EXISTS selection_of_deleted_backing AFTER DELETE ON derived_asset_backings BEGIN
  DELETE FROM spatial_selections WHERE OLD.selection_kind = 0 AND id = OLD.selection_id
    AND NOT EXISTS (SELECT 1 FROM derived_asset_backings WHERE selection_kind = 0 AND selection_id = OLD.selection_id);
  DELETE FROM temporal_selections WHERE OLD.selection_kind = 1 AND id = OLD.selection_id
    AND NOT EXISTS (SELECT 1 FROM derived_asset_backings WHERE selection_kind = 1 AND selection_id = OLD.selection_id);
END;
CREATE TRIGGER IF NOT EXISTS scoped_tags_of_deleted_spatial_selection AFTER DELETE ON spatial_selections BEGIN
  DELETE FROM scoped_tag_assignments WHERE scope_kind = 0 AND scope_id = OLD.id;
END;
CREATE TRIGGER IF NOT EXISTS scoped_tags_of_deleted_temporal_selection AFTER DELETE ON temporal_selections BEGIN
  DELETE FROM scoped_tag_assignments WHERE scope_kind = 1 AND scope_id = OLD.id;
END;
CREATE TRIGGER IF NOT EXISTS scoped_tags_of_deleted_event AFTER DELETE ON temporal_events BEGIN
  DELETE FROM scoped_tag_assignments WHERE scope_kind = 2 AND scope_id = OLD.id;
END;
CREATE TRIGGER IF NOT EXISTS landmark_deleted AFTER DELETE ON temporal_landmarks BEGIN
  DELETE FROM scoped_tag_assignments WHERE scope_kind = 3 AND scope_id = OLD.id;
  UPDATE temporal_events SET preferred_landmark_id = NULL, revision = revision + 1
    WHERE id = OLD.event_id AND preferred_landmark_id = OLD.id;
END;
)SQL";

// What import's search for possible duplicates reads: a key of each asset's file name (rows of
// older libraries get theirs on the first search), the perceptual hash of each asset's small
// preview (rev orders the changes, so a reader can catch up with only what changed since it
// last looked), and indexes on the facts two copies of one picture or recording share.
constexpr const char *kLikenessSchema = R"SQL(
CREATE TABLE IF NOT EXISTS asset_name_keys (
  asset_seq INTEGER PRIMARY KEY REFERENCES assets (seq) ON DELETE CASCADE,
  name_key TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS asset_name_keys_by_key ON asset_name_keys (name_key);
CREATE INDEX IF NOT EXISTS assets_by_kind_size ON assets (kind, file_size) WHERE deleted_at IS NULL;
CREATE INDEX IF NOT EXISTS assets_by_dimensions ON assets (width, height) WHERE deleted_at IS NULL AND width IS NOT NULL;
CREATE INDEX IF NOT EXISTS assets_by_duration ON assets (duration) WHERE deleted_at IS NULL AND duration IS NOT NULL;
CREATE TABLE IF NOT EXISTS asset_fingerprints (
  asset_seq INTEGER PRIMARY KEY REFERENCES assets (seq) ON DELETE CASCADE,
  phash INTEGER NOT NULL,
  rev INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS asset_fingerprints_by_rev ON asset_fingerprints (rev);
)SQL";

// The host of each http(s) address an asset links to ("www." dropped, no user or port), so the
// assets that come from one site are found through an index; hosts are kept lower-case. The
// select reads the links text `links` of the asset whose key is `seq`, over `from`.
std::string linkHostsOf(const std::string &links, const std::string &seq, const std::string &from)
{
    std::string text =
        "SELECT DISTINCT seq, site FROM (SELECT seq, CASE WHEN host LIKE 'www.%' THEN substr(host, 5) ELSE host END AS site FROM ("
        " SELECT seq, substr(nu, 1, instr(nu || ':', ':') - 1) AS host FROM ("
        "  SELECT seq, substr(hp, instr(hp, '@') + 1) AS nu FROM ("
        "   SELECT seq, substr(cut, 1, instr(cut || '/', '/') - 1) AS hp FROM ("
        "    SELECT seq, replace(replace(replace(CASE WHEN s LIKE 'http://%' THEN substr(s, 8)"
        "      WHEN s LIKE 'https://%' THEN substr(s, 9) ELSE '' END, '?', '/'), '#', '/'), '\\', '/') AS cut FROM ("
        "     SELECT %S AS seq, lower(trim(json_extract(j.value, '$.url'))) AS s FROM %F"
        "      json_each(CASE WHEN json_valid(%L) AND json_type(%L) = 'array' THEN %L ELSE '[]' END) j"
        "      WHERE j.type = 'object' AND json_type(j.value, '$.url') = 'text')))))"
        ") WHERE site <> '' AND substr(site, 1, 1) <> '['";
    auto put = [&](const std::string &mark, const std::string &with) {
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + with.size()))
            text.replace(at, mark.size(), with);
    };
    put("%L", links);
    put("%S", seq);
    put("%F", from);
    return text;
}

const std::string &linkHostsMigration()
{
    static const std::string text =
        "CREATE TABLE IF NOT EXISTS asset_link_hosts ("
        "  host TEXT NOT NULL,"
        "  asset_seq INTEGER NOT NULL REFERENCES assets (seq) ON DELETE CASCADE,"
        "  PRIMARY KEY (host, asset_seq)) WITHOUT ROWID;"
        "CREATE INDEX IF NOT EXISTS asset_link_hosts_by_asset ON asset_link_hosts (asset_seq);"
        "INSERT OR IGNORE INTO asset_link_hosts (asset_seq, host) " +
        linkHostsOf("a.links", "a.seq", "assets a,") +
        ";"
        "CREATE TRIGGER IF NOT EXISTS asset_link_hosts_added AFTER INSERT ON assets WHEN NEW.links IS NOT NULL BEGIN"
        "  INSERT OR IGNORE INTO asset_link_hosts (asset_seq, host) " +
        linkHostsOf("NEW.links", "NEW.seq", "") +
        "; END;"
        "CREATE TRIGGER IF NOT EXISTS asset_link_hosts_changed AFTER UPDATE OF links ON assets BEGIN"
        "  DELETE FROM asset_link_hosts WHERE asset_seq = OLD.seq;"
        "  INSERT OR IGNORE INTO asset_link_hosts (asset_seq, host) " +
        linkHostsOf("NEW.links", "NEW.seq", "") + "; END;";
    return text;
}

// Each entry moves the schema from version i to i + 1. Released libraries rely on the
// earlier entries, so only append.
const std::vector<const char *> &migrations()
{
    static const std::vector<const char *> list = {
        // 1: library identity
        "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);",
        // 2: the library store
        kLibraryStoreSchema,
        // 3: counters kept by triggers, tag memberships in import order
        countersMigration().c_str(),
        // 4: smart-folder rules name their conjunction, field and operator
        ruleNamesMigration().c_str(),
        // 5: an asset's tag links in assignment order, with their groups, from the index alone
        "CREATE INDEX IF NOT EXISTS tag_assets_by_asset_order ON tag_assets (asset_seq, added_at, group_key);"
        "DROP INDEX IF EXISTS tag_assets_by_asset;",
        // 6: regions and time ranges of assets, and the derived assets cut from them
        kDerivedAssetsSchema,
        // 7: what the search for possible duplicates reads
        kLikenessSchema,
        // 8: modified-time ranges counted, and their newest import found, from the index alone
        // (deleted_at, empty in every entry, is there so a query naming it is covered too)
        "CREATE INDEX IF NOT EXISTS assets_live_modified_order ON assets (modified_at, imported_at, deleted_at) "
        "WHERE deleted_at IS NULL;"
        "DROP INDEX IF EXISTS assets_live_modified;",
        // 9: the check of referenced files at start reads them in batches by key from this index
        // alone, never the pages of the whole library (the filter columns, constant in it, make it covering)
        "CREATE INDEX IF NOT EXISTS assets_referenced ON assets (seq, is_missing, id, file_path, is_managed, deleted_at) "
        "WHERE is_managed = 0 AND deleted_at IS NULL;",
        // 10: the library key, sealed by a key derived from the master password (one row)
        "CREATE TABLE IF NOT EXISTS library_keys ("
        "id INTEGER PRIMARY KEY CHECK (id = 1), salt BLOB NOT NULL, opslimit INTEGER NOT NULL, "
        "memlimit INTEGER NOT NULL, nonce BLOB NOT NULL, sealed BLOB NOT NULL);",
        // 11: automation rules, each whole in the interface's encoding, and links between assets
        // (a link goes with either end)
        "CREATE TABLE IF NOT EXISTS automation_rules (id TEXT PRIMARY KEY, position INTEGER NOT NULL, rule BLOB NOT NULL);"
        "CREATE INDEX IF NOT EXISTS automation_rules_order ON automation_rules (position);"
        "CREATE TABLE IF NOT EXISTS asset_relationships ("
        "  id TEXT PRIMARY KEY,"
        "  source_seq INTEGER NOT NULL REFERENCES assets (seq) ON DELETE CASCADE,"
        "  target_seq INTEGER NOT NULL REFERENCES assets (seq) ON DELETE CASCADE,"
        "  relationship_type TEXT NOT NULL,"
        "  role TEXT,"
        "  is_primary INTEGER NOT NULL DEFAULT 0,"
        "  show_target_in_grid INTEGER NOT NULL DEFAULT 0,"
        "  sort_order INTEGER NOT NULL DEFAULT 0,"
        "  created_at TEXT NOT NULL);"
        "CREATE INDEX IF NOT EXISTS asset_relationships_source ON asset_relationships (source_seq, sort_order);"
        "CREATE INDEX IF NOT EXISTS asset_relationships_target ON asset_relationships (target_seq, sort_order);",
        // 12: the tags a folder gives the assets that enter it, in their order (a row goes with
        // its folder or its tag)
        "CREATE TABLE IF NOT EXISTS folder_auto_tags ("
        "  folder_id TEXT NOT NULL REFERENCES folders (id) ON DELETE CASCADE,"
        "  tag_id TEXT NOT NULL REFERENCES tags (id) ON DELETE CASCADE,"
        "  position INTEGER NOT NULL,"
        "  PRIMARY KEY (folder_id, tag_id)) WITHOUT ROWID;"
        "CREATE INDEX IF NOT EXISTS folder_auto_tags_by_tag ON folder_auto_tags (tag_id);",
        // 13: what each commit changed, in the interface's encoding, for the other processes
        // of the library (trimmed to the newest entries)
        "CREATE TABLE IF NOT EXISTS change_journal (seq INTEGER PRIMARY KEY, origin TEXT NOT NULL, changes BLOB NOT NULL);",
        // 14: one link per ends, type and role: the doubles earlier versions could store go first
        // (the oldest of each stays)
        "DELETE FROM asset_relationships WHERE role IS NOT NULL AND rowid NOT IN ("
        "  SELECT MIN(rowid) FROM asset_relationships WHERE role IS NOT NULL"
        "  GROUP BY source_seq, target_seq, relationship_type, role);"
        "CREATE UNIQUE INDEX IF NOT EXISTS asset_relationships_unique"
        "  ON asset_relationships (source_seq, target_seq, relationship_type, role);",
        // 15: moments, analysis curves and scoped tags of assets; a retried region creation finds its asset
        kSemanticRecordsSchema,
        // 16: boards, each of them also an asset (its item, whose id is the board's and which holds
        // its title), with their items in drawing order; a board goes with its item
        "CREATE TABLE IF NOT EXISTS boards ("
        "  id TEXT PRIMARY KEY,"
        "  created_at TEXT NOT NULL,"
        "  updated_at TEXT NOT NULL,"
        "  revision INTEGER NOT NULL,"
        "  viewport_x REAL NOT NULL,"
        "  viewport_y REAL NOT NULL,"
        "  viewport_scale REAL NOT NULL);"
        "CREATE TABLE IF NOT EXISTS board_items ("
        "  board_id TEXT NOT NULL REFERENCES boards (id) ON DELETE CASCADE,"
        "  position INTEGER NOT NULL,"
        "  item_id TEXT NOT NULL,"
        "  asset_id TEXT NOT NULL,"
        "  x REAL NOT NULL, y REAL NOT NULL, width REAL NOT NULL, height REAL NOT NULL,"
        "  PRIMARY KEY (board_id, position)) WITHOUT ROWID;"
        "CREATE TRIGGER IF NOT EXISTS boards_go_with_item AFTER DELETE ON assets "
        "WHEN OLD.mime_type = 'application/x-quonta-board' BEGIN DELETE FROM boards WHERE id = OLD.id; END;",
        // 17: automation approvals (the hash of what a rule did when it was approved), interval
        // schedules with their next slot, the firings they queue, and each rule's history
        "CREATE TABLE IF NOT EXISTS automation_approvals (rule_id TEXT PRIMARY KEY, content_hash TEXT NOT NULL,"
        "  granted_at_ms INTEGER NOT NULL) WITHOUT ROWID;"
        "CREATE TABLE IF NOT EXISTS automation_schedules (rule_id TEXT NOT NULL, trigger_id TEXT NOT NULL,"
        "  interval_minutes INTEGER NOT NULL, anchor_ms INTEGER NOT NULL, misfire INTEGER NOT NULL,"
        "  next_due_ms INTEGER NOT NULL, last_seen_ms INTEGER NOT NULL, PRIMARY KEY (rule_id, trigger_id)) WITHOUT ROWID;"
        "CREATE TABLE IF NOT EXISTS automation_fires (id TEXT PRIMARY KEY, rule_id TEXT NOT NULL, trigger_id TEXT NOT NULL,"
        "  scheduled_at_ms INTEGER NOT NULL, created_at_ms INTEGER NOT NULL, started_at_ms INTEGER, finished_at_ms INTEGER,"
        "  selected INTEGER NOT NULL DEFAULT 0, succeeded INTEGER NOT NULL DEFAULT 0, failed INTEGER NOT NULL DEFAULT 0,"
        "  skipped INTEGER NOT NULL DEFAULT 0, cancelled INTEGER NOT NULL DEFAULT 0, waiting_retry INTEGER NOT NULL DEFAULT 0,"
        "  attempts INTEGER NOT NULL DEFAULT 0, status TEXT NOT NULL, UNIQUE (rule_id, trigger_id, scheduled_at_ms));"
        "CREATE INDEX IF NOT EXISTS automation_fires_due ON automation_fires (status, scheduled_at_ms);"
        "CREATE INDEX IF NOT EXISTS automation_fires_order ON automation_fires (scheduled_at_ms);"
        "CREATE TABLE IF NOT EXISTS automation_history (seq INTEGER PRIMARY KEY, rule_id TEXT NOT NULL, kind TEXT NOT NULL,"
        "  state TEXT NOT NULL, recorded_at_ms INTEGER NOT NULL, started_at_ms INTEGER, finished_at_ms INTEGER,"
        "  action_id TEXT, reason TEXT, dry_run INTEGER NOT NULL);"
        "CREATE INDEX IF NOT EXISTS automation_history_by_rule ON automation_history (rule_id, seq);",
        // 18: the hosts of the addresses each asset links to, for the assets of one site
        linkHostsMigration().c_str(),
        // 19: local plug-ins: the packages active in this library (the packages themselves and
        // their permissions belong to the device) and the receipts of the plug-in actions run
        "CREATE TABLE IF NOT EXISTS plugin_activations (plugin_id TEXT NOT NULL, package_version TEXT NOT NULL,"
        "  package_digest TEXT NOT NULL, PRIMARY KEY (plugin_id, package_version, package_digest));"
        "CREATE TABLE IF NOT EXISTS plugin_action_receipts (seq INTEGER PRIMARY KEY, correlation_id TEXT NOT NULL, receipt TEXT NOT NULL);"
        "CREATE INDEX IF NOT EXISTS plugin_action_receipts_by_run ON plugin_action_receipts (correlation_id, seq);",
        // 20: the file names' own search index, so a rename rewrites short rows (the main index's
        // column stays, unread); filled for the assets the main index holds
        "CREATE VIRTUAL TABLE IF NOT EXISTS asset_search_names USING fts5 (filename, tokenize = 'trigram');"
        "INSERT INTO asset_search_names (rowid, filename) SELECT a.seq, a.filename FROM assets a"
        "  WHERE a.seq IN (SELECT rowid FROM asset_search) AND a.seq NOT IN (SELECT rowid FROM asset_search_names);",
        // 21: assets hidden from the grid by the child links that target them
        gridHidingMigration().c_str(),
        // 22: the phones paired with this library: the hash of each one's token, never the token
        "CREATE TABLE IF NOT EXISTS mobile_devices (id TEXT PRIMARY KEY, display_name TEXT NOT NULL,"
        "  trust_state TEXT NOT NULL CHECK (trust_state IN ('trusted', 'paused', 'revoked')),"
        "  token_hash TEXT NOT NULL, created_at TEXT NOT NULL, updated_at TEXT NOT NULL, revoked_at TEXT);",
        // 23: the folders' own search index, one row per folder, which searches meet through
        // folder_assets: a move or a folder's new name rewrites no asset's row (the main index's
        // two folder columns stay, unread). Kept by triggers, so every way a folder changes
        // keeps it. Keyed by the folder's id: a vacuum may renumber the folders' rowids.
        "CREATE VIRTUAL TABLE IF NOT EXISTS asset_search_folders USING fts5 (folder_id UNINDEXED, folders,"
        "  folder_descriptions, tokenize = 'trigram');"
        "DELETE FROM asset_search_folders;"
        "INSERT INTO asset_search_folders (folder_id, folders, folder_descriptions)"
        "  SELECT id, name, coalesce(description, '') FROM folders;"
        "CREATE TRIGGER IF NOT EXISTS folders_search_added AFTER INSERT ON folders BEGIN"
        "  INSERT INTO asset_search_folders (folder_id, folders, folder_descriptions)"
        "    VALUES (NEW.id, NEW.name, coalesce(NEW.description, ''));"
        "END;"
        "CREATE TRIGGER IF NOT EXISTS folders_search_changed AFTER UPDATE OF id, name, description ON folders"
        "  WHEN NEW.id IS NOT OLD.id OR NEW.name IS NOT OLD.name OR NEW.description IS NOT OLD.description BEGIN"
        "  DELETE FROM asset_search_folders WHERE folder_id = OLD.id;"
        "  INSERT INTO asset_search_folders (folder_id, folders, folder_descriptions)"
        "    VALUES (NEW.id, NEW.name, coalesce(NEW.description, ''));"
        "END;"
        "CREATE TRIGGER IF NOT EXISTS folders_search_removed AFTER DELETE ON folders BEGIN"
        "  DELETE FROM asset_search_folders WHERE folder_id = OLD.id;"
        "END;",
        // 24: a membership moved to another folder in place (its folder id rewritten) takes its
        // place in the counts along; the asset's own number of folders stays, so its row is not
        // written. A change of the live state in the same update is the state trigger's.
        "CREATE TRIGGER IF NOT EXISTS folder_assets_moved AFTER UPDATE OF folder_id ON folder_assets"
        "  WHEN NEW.folder_id IS NOT OLD.folder_id BEGIN"
        "  UPDATE folders SET asset_count = asset_count - OLD.live WHERE id = OLD.folder_id;"
        "  UPDATE folders SET asset_count = asset_count + OLD.live WHERE id = NEW.folder_id;"
        "END;",
    };
    return list;
}
// Columns a step adds, made just before its text runs and only while missing: ALTER TABLE knows
// no IF NOT EXISTS, and every later step must be able to run again over its own result.
struct AddedColumn {
    const char *step; // the step's text, as migrations() holds it
    const char *table;
    const char *column;
    const char *definition;
};

const std::vector<AddedColumn> &addedColumns()
{
    static const std::vector<AddedColumn> list = {
        {gridHidingMigration().c_str(), "assets", "hiding_links", "INTEGER NOT NULL DEFAULT 0"},
    };
    return list;
}

bool hasColumn(Database &db, const char *table, const char *column)
{
    auto q = db.prepare("SELECT 1 FROM pragma_table_info(?) WHERE name = ?");
    q.bind(1, std::string(table)).bind(2, std::string(column));
    return q.step();
}

void addColumnsOf(Database &db, const char *step)
{
    for (const AddedColumn &c : addedColumns())
        if (c.step == step && !hasColumn(db, c.table, c.column))
            db.exec((std::string("ALTER TABLE ") + c.table + " ADD COLUMN " + c.column + " " + c.definition).c_str());
}
} // namespace

std::optional<std::string> legacyRuleName(const std::string &key, int64_t number)
{
    const char *list = legacyRuleList(key);
    if (!list)
        return std::nullopt;
    const auto names = nlohmann::json::parse(list);
    if (number < 0 || uint64_t(number) >= names.size())
        return std::nullopt;
    return names[size_t(number)].get<std::string>();
}

void refillCounters(Database &db)
{
    db.transaction([&] { db.exec(countersFill().c_str()); });
}

int currentSchemaVersion()
{
    return int(migrations().size());
}

std::optional<int> schemaVersionBefore(const std::string &fragment)
{
    const auto &steps = migrations();
    for (size_t i = 0; i < steps.size(); ++i)
        if (std::string_view(steps[i]).find(fragment) != std::string_view::npos)
            return int(i);
    return std::nullopt;
}

int schemaVersionOf(Database &db)
{
    auto q = db.prepare("PRAGMA user_version");
    q.step();
    return int(q.int64(0));
}

void migrate(Database &db)
{
    db.transaction([&] {
        // The read is finished before any migration runs: an unfinished statement would keep
        // a migration from dropping anything.
        const int version = schemaVersionOf(db);
        if (version > currentSchemaVersion())
            throw Failure("This library was created by a newer version of Quonta (schema " + std::to_string(version) + ")");
        for (int v = version; v < currentSchemaVersion(); ++v) {
            addColumnsOf(db, migrations()[size_t(v)]);
            db.exec(migrations()[size_t(v)]);
            db.exec(("PRAGMA user_version = " + std::to_string(v + 1)).c_str());
        }
    });
}

} // namespace qe
