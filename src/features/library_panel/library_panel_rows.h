// The sidebar's rows: one row type for every kind, and the model a ListView makes delegates
// from for the rows in view only.
#pragma once

#include "core/models/list_model.h"
#include "core/folders/folder_with_count.h"

#include <QList>
#include <QString>
#include <QStringList>

struct LibraryPanelRow {
    QString key;
    // "filter", "gap", "header", "search", "chips", "progress", "folder", "treeLoading",
    // "treeError", "treeEmpty"
    QString kind;
    QString label;
    QString icon;
    int count = -1; // -1: no number
    bool selected = false;
    bool trash = false;
    int filterIndex = -1;
    // folder rows
    QString folderId;
    int depth = 0;
    bool hasChildren = false;
    bool expanded = false;
    bool isLast = false;
    QList<bool> ancestorLines;
    QStringList ancestorColors; // per ancestor: its guide line's "#aarrggbb" (its colour at 40 %) or ""
    QString folderIcon;
    QString folderColor;
    QString status;
    bool locked = false;
    bool unlocked = false;
    QString securityLevel;
    bool editing = false;
    // While searching: the name's pieces, drawn one after the other as plain text, and whether
    // each is a match (bold, in the highlight's colours); empty when the name is drawn whole.
    QStringList nameRuns;
    QList<bool> nameRunMatched;
    // section headers and smart folder rows
    QString section; // "pinned", "smart", "folders"
    QString smartFolderId;
    bool pinned = false;
    // super tag rows
    QString tagGroupId;
    bool operator==(const LibraryPanelRow &) const = default;
};
// A colour as the rows carry it ("#aarrggbb"), "" for none.
QString libraryPanelColorText(const std::optional<qint64> &argb);

// Every member is relocatable: rows inserted or removed amid thousands shift by one move of memory.
Q_DECLARE_TYPEINFO(LibraryPanelRow, Q_RELOCATABLE_TYPE);

class LibraryPanelRows : public ListModel<LibraryPanelRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the library panel")
public:
    explicit LibraryPanelRows(QObject *parent);
    // Goes to `next` by removing, inserting and changing rows in place, never by a reset: the
    // rows that stay keep their delegates (a focused search field, the scroll position).
    void update(const QList<LibraryPanelRow> &next);
};

// What a rebuild would otherwise walk every folder for, kept while the folder list is the
// same one (its copy is held with it, so its data is never another list's).
template<class T> struct PerForest {
    QList<FolderWithCount> of;
    T value{};
    bool made = false;
    template<class Make> const T &get(const QList<FolderWithCount> &forest, Make make)
    {
        if (!made || of.constData() != forest.constData() || of.size() != forest.size()) {
            of = forest;
            value = make(forest);
            made = true;
        }
        return value;
    }
};
