// The window's size and place: read from the open library's settings, applied on the displays
// that exist, and written back once the user's moves and resizes settle.
#pragma once

#include "core/services/window_placement.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QRect>
#include <QRgb>
#include <functional>
#include <memory>

class QTimer;

// The per-library settings the window geometry lives in.
class WindowSettingsStore {
public:
    virtual ~WindowSettingsStore() = default;
    virtual QCoro::Task<std::optional<QString>> getSetting(QString key) = 0;
    virtual QCoro::Task<void> setSetting(QString key, QString value) = 0;
};

// The settings of the library the engine has open.
std::shared_ptr<WindowSettingsStore> librarySettingsWindowStore();

class WindowGeometry : public QObject {
    Q_OBJECT
public:
    // Everything left empty takes the process's real one.
    struct Dependencies {
        std::shared_ptr<WindowSettingsStore> settings;
        std::function<QList<QRect>()> availableScreens;
        // Whether a library is open to keep the geometry in. Empty: asks the engine.
        std::function<bool()> hasLibrary;
        // Where the window that opened this process's window stands, when another one did.
        std::optional<QPoint> openerPosition;
    };

    static constexpr int kSaveDebounceMs = 500;
    static constexpr QRgb kBackgroundColor = 0xFF111318;

    explicit WindowGeometry(Dependencies dependencies, QObject *parent = nullptr);
    ~WindowGeometry() override;

    void setWindow(QWindow *window);

    // The stored geometry of the open library; what cannot be read takes the defaults.
    QCoro::Task<StoredWindowGeometry> readStored();
    // Sizes and places the window; the first set-up also gives it its options and hides it.
    void apply(const StoredWindowGeometry &geometry, bool firstSetup);
    // From now on the user's changes are written back.
    void startTracking() { m_tracking = true; }
    // Whether the next show should maximise (the stored state); answers once.
    bool takeMaximizeOnShow() { return std::exchange(m_maximizeOnShow, false); }

    // The geometry the last `apply` used.
    const StoredWindowGeometry &applied() const { return m_applied; }
    // Writes the pending save now (what the debounce timer does when it fires).
    QCoro::Task<void> flushPendingSave();
    bool hasPendingSave() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QRect> screens() const;
    QCoro::Task<void> save();

    Dependencies m_deps;
    QPointer<QWindow> m_window;
    QTimer *m_saveTimer = nullptr;
    StoredWindowGeometry m_applied;
    bool m_tracking = false;
    bool m_maximizeOnShow = false;
    // The state the window was last shown in.
    Qt::WindowStates m_shownStates;
};
