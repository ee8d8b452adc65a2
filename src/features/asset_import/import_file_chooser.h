// The state of the window's file chooser for imports: one folder's sub-folders and importable
// files, and the files picked in it. Qt's own file dialog, shown where the desktop has none,
// picks one file at a time and cannot name a file whose name is not UTF-8; this one lists
// what the engine can import, any letter case, and hands over every name in the engine's form
// (each byte that is not UTF-8 as U+F780–U+F7FF), so the engine opens the very file.
#pragma once

#include "core/utils/property_notifier.h"
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class ImportFileChooserState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The importable extensions, lower case without the dot.
    Q_PROPERTY(QStringList extensions READ extensions WRITE setExtensions NOTIFY extensionsChanged)
    Q_PROPERTY(QString folder READ folder NOTIFY folderChanged)
    // [{name, path, isDir, selected}]: folders first, then files, each by name regardless of case.
    Q_PROPERTY(QVariantList entries READ entries NOTIFY entriesChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectedCountChanged)
    // Whether the folder shown could be read.
    Q_PROPERTY(bool readable READ readable NOTIFY readableChanged)

public:
    struct Entry {
        QString name;
        QString path;
        bool isDir = false;
        bool selected = false;
    };

    explicit ImportFileChooserState(QObject *parent = nullptr);

    QStringList extensions() const { return m_extensions; }
    void setExtensions(const QStringList &extensions);
    QString folder() const { return m_folder; }
    QVariantList entries() const;
    const QList<Entry> &entryList() const { return m_entries; }
    int selectedCount() const;
    bool readable() const { return m_readable; }

    // Shows `folder` (a path in the engine's form, or a file: URL); a file's own folder for a
    // file. False, and nothing changes, when it is not a folder.
    Q_INVOKABLE bool openFolder(const QString &folder);
    Q_INVOKABLE bool openUrl(const QUrl &folder);
    Q_INVOKABLE void up();
    // A click on a row: alone it picks only that file, with Ctrl it adds or drops it, with Shift
    // it picks the files from the last clicked one to it. Folders are never picked.
    Q_INVOKABLE void click(int index, int modifiers);
    Q_INVOKABLE void selectAllFiles();
    Q_INVOKABLE QStringList selectedPaths() const;

    // Names as the engine writes them: valid UTF-8 decoded, any other byte as U+F700 + byte.
    static QString decodeName(const QByteArray &raw);
    static QByteArray encodeName(const QString &name);

signals:
    void folderChanged();
    void entriesChanged();
    void selectedCountChanged();
    void readableChanged();
    void extensionsChanged();

private:
    void list(const QString &folder);

    QStringList m_extensions;
    QString m_folder;
    QList<Entry> m_entries;
    bool m_readable = false;
    int m_anchor = -1;
    PropertyNotifier m_notifier;
};
