#include "store/schema.h"

#include "abi/runtime.h"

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

// Each entry moves the schema from version i to i + 1. Released libraries rely on the
// earlier entries, so only append.
const std::vector<const char *> &migrations()
{
    static const std::vector<const char *> list = {
        // 1: library identity
        "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);",
        // 2: the library store
        kLibraryStoreSchema,
    };
    return list;
}
} // namespace

int currentSchemaVersion()
{
    return int(migrations().size());
}

void migrate(Database &db)
{
    db.transaction([&] {
        auto q = db.prepare("PRAGMA user_version");
        q.step();
        const int version = int(q.int64(0));
        if (version > currentSchemaVersion())
            throw Failure("This library was created by a newer version of Quonta (schema " + std::to_string(version) + ")");
        for (int v = version; v < currentSchemaVersion(); ++v) {
            db.exec(migrations()[size_t(v)]);
            db.exec(("PRAGMA user_version = " + std::to_string(v + 1)).c_str());
        }
    });
}

} // namespace qe
