// Opening a QML dialog from C++ and waiting for its answer. A dialog is any QML type with a
// signal `answered(var result)` that it emits once; it is made in its window's overlay and
// destroyed after it answered. Dismissing it answers an undefined value. Every dialog belongs to
// a window's DialogHost: there is no process-wide way to show one.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class PreferencesStore;
class QQuickItem;

// Where file and folder dialogs start: the folder last chosen in one (kept in the app-wide
// preferences, so every window and the next start share it) while it exists, else the home
// folder. Without a store, always the home folder and nothing is kept.
class DialogFolders {
public:
    explicit DialogFolders(std::shared_ptr<PreferencesStore> preferences) : m_preferences(std::move(preferences)) {}
    QString startFolder() const;
    // A chosen folder is remembered as itself, a chosen file as its folder.
    void remember(const QString &chosenPath, bool isFolder) const;

private:
    std::shared_ptr<PreferencesStore> m_preferences;
};

// The dialogs of one window: made in the layer its views hand over (the router's root overlay)
// and answered there. The window's composition root makes one; flows reach it through their
// `Dependencies`, views through the window's shell.
class DialogHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the window's composition root")
public:
    // Answers a dialog without showing it (tests): a value answers with it; std::nullopt lets
    // the dialog be shown as usual.
    using Responder = std::function<std::optional<QVariant>(const QString &typeName, const QVariantMap &properties)>;

    struct Dependencies {
        // The layer dialogs are made in; null while no view of the window can show one.
        std::function<QQuickItem *()> overlay;
        Responder responder;
        // Where the last folder chosen is kept (see DialogFolders); none: nothing is kept.
        std::shared_ptr<PreferencesStore> preferences;
    };

    explicit DialogHost(Dependencies dependencies, QObject *parent = nullptr);

    // `module` and `typeName` name the QML type ("Quonta.Widgets", "GlassConfirmationDialog").
    // Completes with the answer; an invalid QVariant when dismissed, or at once when there is
    // no overlay.
    QCoro::Task<QVariant> show(QString module, QString typeName, QVariantMap properties = {});
    // A file or folder dialog (a QML type with `property url startFolder` that answers a local
    // path): shown starting in DialogFolders::startFolder(), the choice remembered. Nothing
    // when cancelled.
    QCoro::Task<std::optional<QString>> choosePath(QString module, QString typeName, QVariantMap properties, bool chooseFolder);
    // The desktop folder chooser, modal to the window. Nothing when cancelled.
    QCoro::Task<std::optional<QString>> pickFolder(QString title);

    QQuickItem *overlay() const;
    DialogFolders folders() const;

private:
    Dependencies m_deps;
};
