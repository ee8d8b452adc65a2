// A list of catalog entries for an emoji grid, with each entry's place in the host's sets of
// reactions chosen on all targets (selected) or on some of them (partial).
#pragma once

#include "reaction_catalog.h"

#include <QAbstractListModel>
#include <QSet>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class EmojiListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the reaction picker state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        CharacterRole = Qt::UserRole + 1,
        NameRole,
        HasVariantsRole,
        VariantsRole, // a list of {character, name}
        SelectedRole,
        PartialRole,
    };

    explicit EmojiListModel(QObject *parent = nullptr);

    void setEntries(const QList<EmojiEntry> &entries);
    void setMarks(const QSet<QString> &selected, const QSet<QString> &partial);
    const QList<EmojiEntry> &entries() const { return m_entries; }
    int count() const { return int(m_entries.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<EmojiEntry> m_entries;
    QSet<QString> m_selected;
    QSet<QString> m_partial;
};
