// The rule cards of the automations workspace: every rule's card, worked out once per rule list
// and language, and the ascending positions of those the search keeps. A keystroke only moves
// the kept positions: old and new are merged as two sorted lists, the cards that go and come are
// removed and inserted in runs, the others keep their delegates, and no card or key is copied,
// compared or hashed on the way.
#pragma once

#include "core/models/list_model.h"

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

struct AutomationCardRow {
    QString id;
    QString name;
    bool enabled = false;
    QString triggerLine;
    QString actionLine;
    bool warning = false;
    // Read from the model's selection, not stored with the card.
    bool selected = false;
    int accent = 0;
    friend bool operator==(const AutomationCardRow &, const AutomationCardRow &) = default;
};

class AutomationCardRows : public ListModelBase {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the automations workspace")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit AutomationCardRows(QObject *parent);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The cards shown, in order, each marked when selected.
    QList<AutomationCardRow> items() const;
    // The place of the shown card of `id`; -1 when it is not shown.
    int indexOf(const QString &id) const;

    // A new list of every card, with the ascending positions of those shown. A shown card whose
    // id stays keeps its delegate and changes in place; one whose rule went is removed. Only a
    // list that put the shown cards in another order resets the model.
    void setRows(QList<AutomationCardRow> all, const QList<int> &shown);
    // The same cards, another kept set (ascending positions into them).
    void show(const QList<int> &shown);
    // An empty id selects none.
    void setSelected(const QString &id);

private:
    QList<AutomationCardRow> m_all;
    QList<int> m_shown;
    QString m_selected;
};
