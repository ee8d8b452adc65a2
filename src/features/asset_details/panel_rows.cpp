/*
 * Refills list models in place, so delegates already made can be reused. PanelRows::setRows
 * overwrites the rows both lists have, appends or trims at the end and blanks the spare rows,
 * without a model reset. Single cells change through write, which stays silent when the value is
 * equal.
 */
#include "panel_rows.h"

QVariant PanelRows::data(const QModelIndex &index, int role) const
{
    if (role != RowRole || !index.isValid() || index.row() >= m_rows.size())
        return {};
    return m_rows.at(index.row());
}

void PanelRows::write(qsizetype row, const QVariant &value)
{
    if (m_rows.at(row) == value)
        return;
    m_rows[row] = value;
    emit dataChanged(index(int(row)), index(int(row)), {RowRole});
}

void PanelRows::setRows(const QVariantList &rows)
{
    const qsizetype kept = std::min(rows.size(), m_rows.size());
    for (qsizetype i = 0; i < kept; ++i)
        write(i, rows.at(i));
    if (rows.size() > m_rows.size()) {
        // The appended rows start at the first index the loop above did not overwrite, and they
        // exist before the count rises to include them.
        beginInsertRows({}, int(m_rows.size()), int(rows.size() - 1));
        m_rows.append(rows.mid(m_rows.size()));
        endInsertRows();
    }
    // The count drops before the rows it leaves are blanked, so none shows blank.
    if (m_count != int(rows.size())) {
        m_count = int(rows.size());
        emit countChanged();
    }
    // Three rows after 60 give a keep of 48: rows 48 to 59 go, and rows 3 to 47 are blanked below.
    const qsizetype keep = std::max<qsizetype>(rows.size(), kKeptRows);
    if (m_rows.size() > keep) {
        beginRemoveRows({}, int(keep), int(m_rows.size() - 1));
        m_rows.resize(keep);
        endRemoveRows();
    }
    for (qsizetype i = rows.size(); i < m_rows.size(); ++i)
        write(i, m_blank);
}

InfoRowList::InfoRowList(QObject *parent)
    : ListModel<InfoRow>({{"label", [](const InfoRow &r) { return QVariant(r.label); }},
                          {"value", [](const InfoRow &r) { return QVariant(r.value); }},
                          {"copyable", [](const InfoRow &r) { return QVariant(r.copyable); }},
                          {"copyTooltip", [](const InfoRow &r) { return QVariant(r.copyTooltip); }}},
                         [](const InfoRow &r) { return QString::number(r.position); }, parent)
{
}

void InfoRowList::show(QList<InfoRow> rows)
{
    // The position is the model's row key, so it must be set before the rows are handed over.
    for (int i = 0; i < rows.size(); ++i)
        rows[i].position = i;
    setItems(std::move(rows));
}
