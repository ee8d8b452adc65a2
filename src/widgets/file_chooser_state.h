// The state of the window's own file chooser: one folder's sub-folders and the files it offers,
// and what is picked in it. Every file and folder dialog of the program is this one chooser
// (FileChooserDialog), so they all look alike on every desktop: Qt's stock dialog renders light
// and out of place where the desktop has no platform dialog, cannot choose an empty folder and
// cannot name a file whose name is not UTF-8. This one hands over every name in the engine's
// form (each byte that is not UTF-8 as U+F780–U+F7FF), so the engine opens the very file.
#pragma once

#include "core/utils/property_notifier.h"
#include <QObject>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class FileChooserState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The offered extensions, lower case without the dot; empty: every file the filters allow.
    Q_PROPERTY(QStringList extensions READ extensions WRITE setExtensions NOTIFY extensionsChanged)
    // "Label (*.png *.jpg)" entries or bare globs, any letter case; empty or "*": every file.
    Q_PROPERTY(QStringList nameFilters READ nameFilters WRITE setNameFilters NOTIFY nameFiltersChanged)
    // Lists folders alone, and a click picks a folder (a folder chooser).
    Q_PROPERTY(bool foldersOnly READ foldersOnly WRITE setFoldersOnly NOTIFY foldersOnlyChanged)
    // Ctrl and Shift pick several rows; without it every click picks one.
    Q_PROPERTY(bool multiple READ multiple WRITE setMultiple NOTIFY multipleChanged)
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
    enum class Kind { None, File, Folder };
    Q_ENUM(Kind)

    explicit FileChooserState(QObject *parent = nullptr);

    QStringList extensions() const { return m_extensions; }
    void setExtensions(const QStringList &extensions);
    QStringList nameFilters() const { return m_nameFilters; }
    void setNameFilters(const QStringList &filters);
    bool foldersOnly() const { return m_foldersOnly; }
    void setFoldersOnly(bool foldersOnly);
    bool multiple() const { return m_multiple; }
    void setMultiple(bool multiple);
    QString folder() const { return m_folder; }
    QVariantList entries() const;
    const QList<Entry> &entryList() const { return m_entries; }
    int selectedCount() const;
    bool readable() const { return m_readable; }

    // Shows `folder` (a path in the engine's form, "~/…", or a file: URL); a file's own folder
    // for a file. False, and nothing changes, when it is not a folder.
    Q_INVOKABLE bool openFolder(const QString &folder);
    Q_INVOKABLE bool openUrl(const QUrl &folder);
    Q_INVOKABLE void up();
    // A click on a row: alone it picks only that row, with Ctrl it adds or drops it, with Shift
    // it picks the rows from the last clicked one to it (both only when `multiple`). Folders are
    // picked only by a folder chooser, files never by one.
    Q_INVOKABLE void click(int index, int modifiers);
    Q_INVOKABLE void selectAllFiles();
    Q_INVOKABLE QStringList selectedPaths() const;
    // What a path typed or made in the chooser names ("~" and file: URLs as openFolder takes
    // them): a cleaned absolute path, or empty when it is relative.
    Q_INVOKABLE QString resolve(const QString &typed) const;
    // `name` inside the folder shown; empty for a name that is empty or names another folder.
    Q_INVOKABLE QString childPath(const QString &name) const;
    Q_INVOKABLE FileChooserState::Kind kindOf(const QString &path) const;
    // Whether a file of that name is one the chooser offers (its extensions and filters).
    Q_INVOKABLE bool offers(const QString &name) const;

    // Names as the engine writes them: valid UTF-8 decoded, any other byte as U+F700 + byte.
    static QString decodeName(const QByteArray &raw);
    static QByteArray encodeName(const QString &name);

signals:
    void folderChanged();
    void entriesChanged();
    void selectedCountChanged();
    void readableChanged();
    void extensionsChanged();
    void nameFiltersChanged();
    void foldersOnlyChanged();
    void multipleChanged();

private:
    void list(const QString &folder);
    void relist();

    QStringList m_extensions;
    QStringList m_nameFilters;
    QList<QRegularExpression> m_globs;
    bool m_foldersOnly = false;
    bool m_multiple = true;
    QString m_folder;
    QList<Entry> m_entries;
    bool m_readable = false;
    int m_anchor = -1;
    PropertyNotifier m_notifier;
};
