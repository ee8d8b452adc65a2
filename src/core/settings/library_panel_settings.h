// What the library panel (the window's left sidebar) and the home page's panes show, and the
// details panel's scroll fade.
#pragma once

#include "core/settings/stored_settings_notifier.h"

#include <QObject>
#include <QProperty>

// A default-constructed value is a complete state: the filters and sections shown, locked folders
// not hidden, the tree three levels deep. Code that needs a value without a store can use it as it
// stands.
struct LibraryPanelSettingsState {
    bool showAssetCountOnFolders = true;
    bool showAssetCountOnTags = true;
    bool expandFolderTreeOnOpen = true;
    // The only int in the state. The helpers setFlag and setWidth take pointers to bool and double
    // fields, so neither of them can write this one.
    int maxFolderTreeDepth = 3;
    bool showPinnedSection = true;
    bool showSmartFoldersSection = true;
    bool showSuperTagsSection = true;
    bool showUncategorizedFilter = true;
    bool showUntaggedFilter = true;
    bool showRecentFilter = true;
    bool showRandomFilter = true;
    bool showFavoritesFilter = true;
    bool showHighlyRatedFilter = true;
    bool showImagesFilter = true;
    bool showVideosFilter = true;
    bool showAudiosFilter = true;
    bool showDocumentsFilter = true;
    bool showSourcesFilter = true;
    bool showRawPhotosFilter = true;
    bool showFontsFilter = true;
    bool showModel3dFilter = true;
    bool showOthersFilter = true;
    bool showFolderLifecycleFilters = true;
    bool hideLockedFolders = false;
    // These three doubles, the icon size included, are the fields that setWidth's pointer type can
    // name.
    double libraryPanelWidth = 210.0;
    double detailsPanelWidth = 240.0;
    double libraryIconSize = 16.0;
    // Compares every field, so a new one takes part without further work. The doubles are compared
    // exactly: 210.0 and 210.5 make two different states.
    bool operator==(const LibraryPanelSettingsState &) const = default;
};

// Setters wait for the first load; when it failed they fail too and store nothing.
class LibraryPanelSettings : public StoredSettingsNotifier<LibraryPanelSettingsState> {
public:
    // Without an argument it works over the open library's store. The store is shared, so passing
    // one in does not hand over sole ownership.
    explicit LibraryPanelSettings(std::shared_ptr<SettingsStore> store = librarySettingsStore(), QObject *parent = nullptr);

    // An error inside a QCoro task is rethrown where the task is awaited, so a caller that drops
    // the task does not see that the setting failed to store.
    QCoro::Task<void> setShowAssetCountOnFolders(bool value);
    QCoro::Task<void> setShowAssetCountOnTags(bool value);
    QCoro::Task<void> setExpandFolderTreeOnOpen(bool value);
    QCoro::Task<void> setMaxFolderTreeDepth(int value);
    QCoro::Task<void> setShowPinnedSection(bool value);
    QCoro::Task<void> setShowSmartFoldersSection(bool value);
    QCoro::Task<void> setShowSuperTagsSection(bool value);
    QCoro::Task<void> setShowUncategorizedFilter(bool value);
    QCoro::Task<void> setShowUntaggedFilter(bool value);
    QCoro::Task<void> setShowRecentFilter(bool value);
    QCoro::Task<void> setShowRandomFilter(bool value);
    QCoro::Task<void> setShowFavoritesFilter(bool value);
    QCoro::Task<void> setShowHighlyRatedFilter(bool value);
    QCoro::Task<void> setShowImagesFilter(bool value);
    QCoro::Task<void> setShowVideosFilter(bool value);
    QCoro::Task<void> setShowAudiosFilter(bool value);
    QCoro::Task<void> setShowDocumentsFilter(bool value);
    QCoro::Task<void> setShowSourcesFilter(bool value);
    QCoro::Task<void> setShowRawPhotosFilter(bool value);
    QCoro::Task<void> setShowFontsFilter(bool value);
    QCoro::Task<void> setShowModel3dFilter(bool value);
    QCoro::Task<void> setShowOthersFilter(bool value);
    QCoro::Task<void> setShowFolderLifecycleFilters(bool value);
    QCoro::Task<void> setHideLockedFolders(bool value);
    QCoro::Task<void> setLibraryPanelWidth(double value);
    QCoro::Task<void> setDetailsPanelWidth(double value);
    QCoro::Task<void> setLibraryIconSize(double value);

private:
    // The caller picks the field with a pointer to member, such as
    // &LibraryPanelSettingsState::hideLockedFolders, so one function can serve the whole row of
    // bool switches.
    QCoro::Task<void> setFlag(bool LibraryPanelSettingsState::*field, bool value);
    QCoro::Task<void> setWidth(double LibraryPanelSettingsState::*field, double value);
};

// The details panel's title bar fades in with the scroll offset of the details contents.
class DetailsPanelScrollOpacity : public QObject {
    Q_OBJECT
    Q_PROPERTY(double state READ state WRITE setState NOTIFY stateChanged BINDABLE bindableState)

public:
    using QObject::QObject;
    double state() const { return m_state.value(); }
    // Takes the value as given, with no clamping or threshold; those belong to followScrollOffset.
    // Assigning also removes a binding set through bindableState, and an equal value emits no
    // signal.
    void setState(double value) { m_state = value; }
    QBindable<double> bindableState() { return &m_state; }
    // The offset over 100 logical pixels, clamped to 0..1; moves of 0.01 or less are ignored.
    Q_INVOKABLE void followScrollOffset(double offset);

signals:
    void stateChanged();

private:
    // Starts at 0.0 without emitting stateChanged, so a listener has to read the first value
    // itself.
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(DetailsPanelScrollOpacity, double, m_state, 0.0, &DetailsPanelScrollOpacity::stateChanged)
};
