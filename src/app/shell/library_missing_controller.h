// The recovery screen shown when the library folder the engine looked for is gone: the user
// locates the folder elsewhere or forgets the library. Either way the screen ends by navigating
// to "/" (the frame opens the library again) or, with no library left, to "/welcome".
#pragma once

#include "core/utils/property_notifier.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppRouter;
class DialogHost;
class Localization;
class LibraryController;

class LibraryMissingController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString libraryPath READ libraryPath WRITE setLibraryPath NOTIFY libraryPathChanged)
    Q_PROPERTY(bool canForget READ canForget NOTIFY canForgetChanged)
    Q_PROPERTY(bool isProcessing READ isProcessing NOTIFY isProcessingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(QString pathFontFamily READ pathFontFamily CONSTANT)

public:
    struct Dependencies {
        // Opens the located or remaining library (the only way a library is opened).
        LibraryController *libraries = nullptr;
        AppRouter *router = nullptr;
        DialogHost *dialogs = nullptr;
        // The window's language; without it, English.
        Localization *localization = nullptr;
    };

    // Made by QML: takes its window's shell's objects once QML begins making it.
    explicit LibraryMissingController(QObject *parent = nullptr);
    LibraryMissingController(Dependencies dependencies, QObject *parent = nullptr);

    void classBegin() override;
    void componentComplete() override {}

    const QString &libraryPath() const { return m_libraryPath; }
    void setLibraryPath(const QString &path);
    // Forgetting needs the path the engine knows the library by. Without it ("Unknown Path")
    // the engine would be asked to forget that text, keep the missing library and open it again.
    bool canForget() const;
    bool isProcessing() const { return m_isProcessing; }
    // The message of the last failed action; empty when there is none.
    const QString &error() const { return m_error; }
    // "Consolas" where it is installed, else the system's fixed-pitch family.
    static QString pathFontFamily();

    // Both run to the end: their failures become `error`, nothing is thrown.
    QCoro::Task<void> locate();
    QCoro::Task<void> forget();
    Q_INVOKABLE void handleLocate();
    Q_INVOKABLE void handleForget();

signals:
    void libraryPathChanged();
    void canForgetChanged();
    void isProcessingChanged();
    void errorChanged();

private:
    // Emits the NOTIFY of each property whose value changed since the last publish.
    void publish() { m_notifier.publish(*this); }
    void setState(bool processing, const QString &error);

    QPointer<LibraryController> m_libraries;
    QPointer<AppRouter> m_router;
    QPointer<DialogHost> m_dialogs;
    QPointer<Localization> m_localization;
    QString m_libraryPath;
    bool m_isProcessing = false;
    QString m_error;
    PropertyNotifier m_notifier;
};
