// The state of each settings page: its fields (see SettingsPageState) and the actions that need
// more than a setter (pickers, dialogs, the resets, reordering).
#pragma once

#include "settings_page_state.h"

#include <QColor>
#include <QVariantList>

class ThemeNotifier;

// General: language, close and open behaviour, the library's path and icon, merge,
// import defaults, duplicate detection, support links, about and the two resets.
class GeneralSettingsPageState : public SettingsPageState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString libraryPath READ libraryPath NOTIFY revisionChanged)
    Q_PROPERTY(bool openBehaviorLoaded READ openBehaviorLoaded NOTIFY revisionChanged)
    Q_PROPERTY(bool closePolicyLoading READ closePolicyLoading NOTIFY revisionChanged)
    Q_PROPERTY(bool closePolicyFailed READ closePolicyFailed NOTIFY revisionChanged)
    Q_PROPERTY(QString websiteUrl READ websiteUrl CONSTANT)
    Q_PROPERTY(QString storeUrl READ storeUrl CONSTANT)
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)

public:
    using SettingsPageState::SettingsPageState;

    QString libraryPath() const;
    bool openBehaviorLoaded() const { return m_openBehavior.has_value(); }
    bool closePolicyLoading() const;
    bool closePolicyFailed() const;
    QString websiteUrl() const;
    QString storeUrl() const;
    QString appVersion() const;

    // The icon picker over the window, starting from the library's icon and colour.
    Q_INVOKABLE void chooseLibraryIcon();
    Q_INVOKABLE void mergeLibrary();
    // HelpCenterSection values: 1 suggestion, 2 problem report.
    Q_INVOKABLE void openHelpCenter(int section);
    Q_INVOKABLE void openUrl(const QString &url) const;
    Q_INVOKABLE void resetApplication();
    Q_INVOKABLE void resetSettings();
    // The seven loaders, then the open behaviour (done when the page is made).
    QCoro::Task<void> load();

signals:
    void toast(const QString &message);

protected:
    void attach(SettingsScope &settings) override;

private:
    std::optional<QString> cached(const QString &key) const;
    QPointer<QObject> m_settings;
    std::optional<int> m_openBehavior;
};

// Beta features: three switches.
class BetaSettingsPageState : public SettingsPageState {
    Q_OBJECT
    QML_ELEMENT
public:
    using SettingsPageState::SettingsPageState;

protected:
    void attach(SettingsScope &settings) override;
};

// Search: one switch per search scope, "scope:<column>".
class SearchSettingsPageState : public SettingsPageState {
    Q_OBJECT
    QML_ELEMENT
    // {column, icon, on} in the page's order.
    Q_PROPERTY(QVariantList scopes READ scopes NOTIFY revisionChanged)
    Q_PROPERTY(int activeCount READ activeCount NOTIFY revisionChanged)
    Q_PROPERTY(int scopeCount READ scopeCount NOTIFY revisionChanged)
public:
    using SettingsPageState::SettingsPageState;
    QVariantList scopes() const;
    int activeCount() const;
    int scopeCount() const;

protected:
    void attach(SettingsScope &settings) override;

private:
    QPointer<QObject> m_scopes;
};

// Tags.
class TagSettingsPageState : public SettingsPageState {
    Q_OBJECT
    QML_ELEMENT
public:
    using SettingsPageState::SettingsPageState;

protected:
    void attach(SettingsScope &settings) override;
};

// Details Panel: the block switches and the section order.
class DetailsPanelPageState : public SettingsPageState {
    Q_OBJECT
    QML_ELEMENT
    // The reorderable sections: {id, labelKey, icon}, labelKey empty for an unknown id.
    Q_PROPERTY(QVariantList sections READ sections NOTIFY revisionChanged)
public:
    using SettingsPageState::SettingsPageState;
    QVariantList sections() const;
    // A move in the list view's convention (see reorderDetailsSections).
    Q_INVOKABLE void reorder(int from, int to);

protected:
    void attach(SettingsScope &settings) override;

private:
    QPointer<QObject> m_details;
};

// Library Panel.
class LibraryPanelPageState : public SettingsPageState {
    Q_OBJECT
    QML_ELEMENT
    // {field, labelKey, primary} of every filter row, in the page's order.
    Q_PROPERTY(QVariantList filterRows READ filterRows CONSTANT)
public:
    using SettingsPageState::SettingsPageState;
    QVariantList filterRows() const;

protected:
    void attach(SettingsScope &settings) override;
};

// Viewer.
class ViewerSettingsPageState : public SettingsPageState {
    Q_OBJECT
    QML_ELEMENT
public:
    using SettingsPageState::SettingsPageState;

protected:
    void attach(SettingsScope &settings) override;
};

// Grid: the card options and the thumbnail rendering mode.
class GridSettingsPageState : public SettingsPageState {
    Q_OBJECT
    QML_ELEMENT
public:
    using SettingsPageState::SettingsPageState;

protected:
    void attach(SettingsScope &settings) override;
};

// The 3D gallery's backdrop (GridSettings3DBackgroundFields).
class Gallery3DBackgroundFieldsState : public SettingsPageState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString sourceName READ sourceName NOTIFY revisionChanged)
    Q_PROPERTY(QColor color READ color NOTIFY revisionChanged)
public:
    using SettingsPageState::SettingsPageState;
    QString sourceName() const;
    QColor color() const;

    Q_INVOKABLE void pickColor();
    Q_INVOKABLE void pickFromLibrary();
    Q_INVOKABLE void pickFromDisk();
    Q_INVOKABLE void defaultBackground();

    // The file dialog's extensions for a background type.
    static QStringList extensionsFor(const QString &type);

signals:
    void toast(const QString &message);

protected:
    void attach(SettingsScope &settings) override;

private:
    void update(const std::function<void(struct Gallery3DBackgroundSettings &)> &change);
    QPointer<QObject> m_gallery;
};

// Appearance: the ambient lighting of the current theme.
class AppearancePageState : public SettingsPageState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList colorPresets READ colorPresets CONSTANT)
public:
    using SettingsPageState::SettingsPageState;
    QVariantList colorPresets() const;
    // Lighting fields ("preset", "intensity", "spread", "softness", "primaryColor",
    // "secondaryColor"); `persist` false previews without storing.
    Q_INVOKABLE void change(const QString &field, const QVariant &value, bool persist);
    Q_INVOKABLE void resetLighting();

protected:
    void attach(SettingsScope &settings) override;

private:
    ThemeNotifier *notifier() const;
};
