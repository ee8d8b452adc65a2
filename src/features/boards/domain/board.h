// A board document: a free canvas of references to library assets. Values only; a change makes
// a new one. The engine gives a board its id, times and revision; an item names its asset by id
// and never copies it.
#pragma once

#include <QList>
#include <QString>
#include <chrono>
#include <memory>

// Instants keep microseconds: the engine's texts carry them and a save must give them back.
using BoardInstant = std::chrono::sys_time<std::chrono::microseconds>;

struct BoardPoint {
    double x = 0;
    double y = 0;
};

struct BoardSize {
    double width = 0;
    double height = 0;
};

// The view of the canvas: a canvas point p shows at scale * p + (x, y).
struct BoardViewportState {
    double x = 0;
    double y = 0;
    double scale = 1;
};

// An item on a board; its id is unique within the board.
class BoardItem {
public:
    virtual ~BoardItem() = default;
    const QString &id() const { return m_id; }
    const BoardPoint &position() const { return m_position; }
    const BoardSize &size() const { return m_size; }

protected:
    BoardItem(QString id, BoardPoint position, BoardSize size)
        : m_id(std::move(id)), m_position(position), m_size(size)
    {
    }

private:
    QString m_id;
    BoardPoint m_position;
    BoardSize m_size;
};

class AssetBoardItem final : public BoardItem {
public:
    AssetBoardItem(QString id, QString assetId, BoardPoint position, BoardSize size)
        : BoardItem(std::move(id), position, size), m_assetId(std::move(assetId))
    {
    }
    const QString &assetId() const { return m_assetId; }
    [[nodiscard]] AssetBoardItem moveTo(BoardPoint position) const { return {id(), m_assetId, position, size()}; }
    [[nodiscard]] AssetBoardItem resizeTo(BoardSize size) const { return {id(), m_assetId, position(), size}; }

private:
    QString m_assetId;
};

class Board {
public:
    Board(QString id, QString title, BoardInstant createdAt, BoardInstant updatedAt, qint64 revision,
          QList<AssetBoardItem> items, BoardViewportState viewport)
        : m_id(std::move(id)), m_title(std::move(title)), m_createdAt(createdAt), m_updatedAt(updatedAt),
          m_revision(revision), m_items(std::move(items)), m_viewport(viewport)
    {
    }

    const QString &id() const { return m_id; }
    const QString &title() const { return m_title; }
    BoardInstant createdAt() const { return m_createdAt; }
    BoardInstant updatedAt() const { return m_updatedAt; }
    qint64 revision() const { return m_revision; }
    // In drawing order: later items lie on top.
    const QList<AssetBoardItem> &items() const { return m_items; }
    const BoardViewportState &viewport() const { return m_viewport; }

    [[nodiscard]] Board withTitle(QString title) const { auto c = *this; c.m_title = std::move(title); return c; }
    [[nodiscard]] Board withUpdatedAt(BoardInstant at) const { auto c = *this; c.m_updatedAt = at; return c; }
    [[nodiscard]] Board withRevision(qint64 revision) const { auto c = *this; c.m_revision = revision; return c; }
    [[nodiscard]] Board withItems(QList<AssetBoardItem> items) const { auto c = *this; c.m_items = std::move(items); return c; }
    [[nodiscard]] Board withViewport(BoardViewportState viewport) const { auto c = *this; c.m_viewport = viewport; return c; }

    const AssetBoardItem *item(const QString &itemId) const;

private:
    QString m_id;
    QString m_title;
    BoardInstant m_createdAt;
    BoardInstant m_updatedAt;
    qint64 m_revision = 0;
    QList<AssetBoardItem> m_items;
    BoardViewportState m_viewport;
};

// The current time at the precision boards keep.
BoardInstant boardNow();
