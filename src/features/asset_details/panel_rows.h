// A list the pane shows (tag and folder chips, palette swatches) as a model whose rows change
// in place: another asset's list refills the delegates already made, and rows a shorter list
// does not use stay made, hidden and blank, for the next longer one. A QML Repeater over a plain list
// remakes every delegate on each new list, and a chip carries a tooltip popup that is costly
// to make; every selection paid for that, twice when the grid's record (tag names only) came
// before the full one.
#pragma once

#include "core/models/list_model.h"

#include <QAbstractListModel>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class PanelRows : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    // How many rows are shown, from the first: a delegate at `index` shows while index < count.
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { RowRole = Qt::UserRole };
    // Hidden rows kept beyond this many are let go.
    static constexpr int kKeptRows = 48;

    // `blank` fills a hidden row: the same keys as a shown one, nothing of a former row.
    explicit PanelRows(QVariantMap blank, QObject *parent = nullptr) : QAbstractListModel(parent), m_blank(std::move(blank)) {}

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return {{RowRole, QByteArrayLiteral("entry")}}; }

    int count() const { return m_count; }
    // The shown rows.
    QVariantList rows() const { return m_rows.mid(0, m_count); }
    // Rows 0..n-1 show `rows` from now on; only rows that differ are told.
    void setRows(const QVariantList &rows);

signals:
    void countChanged();

private:
    void write(qsizetype row, const QVariant &value);

    QVariantMap m_blank;
    QVariantList m_rows;
    int m_count = 0;
};

// One row of an info card (the file's facts, a link's facts): a label and its value, which a
// long value may offer to copy.
struct InfoRow {
    QString label;
    QString value;
    bool copyable = false;
    // The copy button's tooltip; empty for the card's own.
    QString copyTooltip;
    // Its place in the card: another asset's card of as many rows refills the rows in place.
    int position = 0;

    bool operator==(const InfoRow &) const = default;
};

// The rows of an info card, for a delegate that requires `label`, `value`, `copyable` and
// `copyTooltip`.
class InfoRowList : public ListModel<InfoRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the details pane")
public:
    explicit InfoRowList(QObject *parent = nullptr);
    // Rows in this order, numbered from 0.
    void show(QList<InfoRow> rows);
};
