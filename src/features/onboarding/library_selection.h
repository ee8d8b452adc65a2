// The library that onboarding just created or opened. Its state carries nothing yet; the
// create and open steps publish through it so later readers have one place to watch.
#pragma once

#include <QObject>
#include <QString>

struct LibrarySelectionState {
    bool isSelecting = false;
    friend bool operator==(const LibrarySelectionState &, const LibrarySelectionState &) = default;
};

class LibrarySelection : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    static constexpr auto kProviderName = "librarySelectionProvider";

    const LibrarySelectionState &state() const { return m_state; }
    // Publishes a fresh state for the library at `path`.
    void setPath(const QString &path);

signals:
    void stateChanged();

private:
    LibrarySelectionState m_state;
};
