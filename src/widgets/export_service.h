// The one way the client writes packs and folder copies: the assets of a list (or the whole
// library) and a folder with its subfolders as a pack, or a folder copied to disk. Each asks where to save, shows a modal wait while the engine writes, then
// reports in a toast; a cancelled save dialog ends it silently. Nothing is shown once the view
// that asked is gone (the engine still finishes the file).
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>

class AppLocalizations;
class AppScope;
class DialogHost;
class QuontaSnackBar;

// Whether an export is still running; the wait dialog closes when it stops.
class ExportWait : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the export service")
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
public:
    using QObject::QObject;
    bool running() const { return m_running; }
    void setRunning(bool running)
    {
        if (running == m_running)
            return;
        m_running = running;
        emit runningChanged();
    }

signals:
    void runningChanged();

private:
    bool m_running = true;
};

namespace ExportService {

struct Context {
    // The window that asked: the conversion export keeps its running exports there.
    QPointer<AppScope> scope;
    QPointer<DialogHost> dialogs;
    QPointer<QuontaSnackBar> toasts;
    std::function<const AppLocalizations &()> texts;
    // Whether the view that asked is still there; always when unset.
    std::function<bool()> mounted;
    // The engine's calls; the real ones when unset.
    std::function<QCoro::Task<void>(QStringList assetIds, QString path)> exportAssets;
    std::function<QCoro::Task<void>(QString folderId, QString path)> exportFolder;
    std::function<QCoro::Task<void>(QString folderId, QString directory)> copyFolder;
};

// Empty `assetIds`: the whole library ("library.quontapack" proposed), else "export.quontapack".
QCoro::Task<void> exportAsQuontaPack(Context context, QStringList assetIds);
QCoro::Task<void> exportFolderAsQuontaPack(Context context, QString folderId);
// The folder and its subfolders copied as folders into a directory the user picks.
QCoro::Task<void> exportFolderToDisk(Context context, QString folderId);

} // namespace ExportService
