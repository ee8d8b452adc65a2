// The icon and colour picker's state and operations: a built-in icon of the registry or a
// custom icon file of the library, and a colour that is a theme key, a preset or a free colour.
// The dialog (IconPickerDialog.qml) draws it; `IconPickerDialog::show` makes one per opening.
#pragma once

#include "core/models/list_model.h"
#include "core/utils/color_resolver.h"
#include "core/utils/property_notifier.h"
#include "features/icons/icon_registry.h"

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class DialogHost;
class Localization;

struct IconPickerResult {
    std::optional<QString> iconId;
    std::optional<QColor> color;
    std::optional<QString> themeColorKey;

    friend bool operator==(const IconPickerResult &, const IconPickerResult &) = default;
};

// One tile of the icon grid: "none" (no icon), "import" (a new custom icon), "icon" (a built-in
// icon of the registry) or "custom" (an icon file of the library).
struct IconPickerCell {
    QString kind;
    QString iconId;   // "icon" only
    QString path;     // "custom" only: relative to the library folder
    QString label;    // "icon" only
    QString category; // "icon" only

    friend bool operator==(const IconPickerCell &, const IconPickerCell &) = default;
};

// A theme colour key as the colour tab offers it, with its colour in the current theme.
struct ThemeColorChip {
    QString key;
    QString label;
    QColor color;

    friend bool operator==(const ThemeColorChip &, const ThemeColorChip &) = default;
};

class IconPickerCellModel : public ListModel<IconPickerCell> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through IconPickerController.cells")

public:
    explicit IconPickerCellModel(QObject *parent = nullptr);
};

class ThemeColorChipModel : public ListModel<ThemeColorChip> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through IconPickerController.themeChips")

public:
    explicit ThemeColorChipModel(QObject *parent = nullptr);
};

class IconPickerController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by IconPickerDialog::show")
    Q_PROPERTY(bool colorOnly READ colorOnly CONSTANT)
    // The open library's folder; empty when none is known.
    Q_PROPERTY(QString libraryPath READ libraryPathText CONSTANT)
    Q_PROPERTY(QString query READ query NOTIFY queryChanged)
    // "" for "All", else "Custom" or a set label.
    Q_PROPERTY(QString category READ category NOTIFY categoryChanged)
    Q_PROPERTY(QStringList customIcons READ customIcons NOTIFY customIconsChanged)
    // The grid's tiles for the category and search: the custom icons with "none" and "import"
    // first, or "none" and the matching built-in icons (nothing at all when none matches).
    Q_PROPERTY(IconPickerCellModel *cells READ cells CONSTANT)
    Q_PROPERTY(QString selectedIconId READ selectedIconIdText NOTIFY selectedIconIdChanged)
    Q_PROPERTY(QString customPath READ customPathText NOTIFY customPathChanged)
    Q_PROPERTY(bool isFullColor READ isFullColor NOTIFY isFullColorChanged)
    Q_PROPERTY(QString currentIconId READ currentIconIdText NOTIFY currentIconIdChanged)
    Q_PROPERTY(bool noColor READ noColor NOTIFY noColorChanged)
    Q_PROPERTY(QString themeColorKey READ themeColorKeyText NOTIFY themeColorKeyChanged)
    // The free colour, always known (kept while no colour is chosen).
    Q_PROPERTY(QColor hsvColor READ hsvColor NOTIFY hsvColorChanged)
    Q_PROPERTY(double hue READ hue NOTIFY hueChanged)
    Q_PROPERTY(double saturation READ saturation NOTIFY saturationChanged)
    Q_PROPERTY(double value READ value NOTIFY valueChanged)
    Q_PROPERTY(double alpha READ alpha NOTIFY alphaChanged)
    Q_PROPERTY(QString hexText READ hexText NOTIFY hexTextChanged)
    // The theme colour keys in display order, with their labels and their colours in the theme as
    // it was at the last change of the picker or of the language.
    Q_PROPERTY(ThemeColorChipModel *themeChips READ themeChips CONSTANT)
    Q_PROPERTY(QVariantList presets READ presets CONSTANT)
    // The last import failure's text, for the snack bar; empty when none.
    Q_PROPERTY(QString importError READ importError NOTIFY importErrorChanged)

public:
    struct Dependencies {
        // The open library's folder; none: no custom icons, deletion does nothing.
        std::optional<QString> libraryPath;
        // The window's dialogs: file chooser, display mode, confirmation. None: they answer nothing.
        DialogHost *dialogs = nullptr;
        Localization *localization = nullptr;
        // The current theme's colours, read each time the chips are built.
        std::function<ThemeColorRoles()> themeColors;
        // Live updates while the dialog is open.
        std::function<void(const IconPickerResult &)> onChanged;
    };
    struct Options {
        std::optional<QColor> currentColor;
        std::optional<QString> currentIconId;
        std::optional<QString> currentThemeColorKey;
        bool colorOnly = false;
    };

    static constexpr QRgb kDefaultColor = 0xFF2196F3;
    static const QList<QRgb> &presetColors();
    static const QStringList &themeKeys();
    static QString colorToHex(const QColor &color);
    // The hex field's text read as a colour: one leading "#" dropped, six digits made opaque;
    // nothing for any other length or a text that is not hexadecimal.
    static std::optional<QColor> parseHex(const QString &text);

    IconPickerController(Dependencies dependencies, Options options, QObject *parent = nullptr);

    bool colorOnly() const { return m_colorOnly; }
    QString libraryPathText() const { return m_deps.libraryPath.value_or(QString()); }
    QString query() const { return m_query; }
    QString category() const { return m_category; }
    // The built-in icons matching the category and search; none in the "Custom" category.
    QList<IconEntry> entries() const;
    IconPickerCellModel *cells() const { return m_cells; }
    QStringList customIcons() const { return m_customIcons; }
    QString selectedIconIdText() const { return m_selectedIconId.value_or(QString()); }
    QString customPathText() const { return m_customPath.value_or(QString()); }
    bool isFullColor() const { return m_isFullColor; }
    std::optional<QString> currentIconId() const;
    QString currentIconIdText() const { return currentIconId().value_or(QString()); }
    std::optional<QColor> currentColor() const;
    bool noColor() const { return m_noColor; }
    QString themeColorKeyText() const { return m_themeColorKey.value_or(QString()); }
    QColor hsvColor() const;
    double hue() const { return m_hue; }
    double saturation() const { return m_saturation; }
    double value() const { return m_value; }
    double alpha() const { return m_alpha; }
    QString hexText() const { return m_hexText; }
    ThemeColorChipModel *themeChips() const { return m_themeChips; }
    QVariantList presets() const;
    QString importError() const { return m_importError; }
    IconPickerResult result() const;
    // The colour a theme key stands for now; any other key stands for the primary colour.
    QColor themeColor(const QString &key) const;

    Q_INVOKABLE void setQuery(const QString &query);
    // Also clears the search.
    Q_INVOKABLE void setCategory(const QString &category);
    Q_INVOKABLE void selectIcon(const QString &iconId);
    Q_INVOKABLE void selectNoIcon();
    Q_INVOKABLE void selectCustomIcon(const QString &path, bool fullColor);
    // Saturation/value box, hue and alpha sliders: hue 0…360, the rest 0…1, clamped.
    Q_INVOKABLE void setHsv(double hue, double saturation, double value, double alpha);
    Q_INVOKABLE void setColor(const QColor &color);
    Q_INVOKABLE void selectThemeColor(const QString &key);
    Q_INVOKABLE void clearColor();
    // Enter in the hex field; false (nothing changes) for a text that is no colour.
    Q_INVOKABLE bool submitHex(const QString &text);
    // The tab bar switched tabs: a live update.
    Q_INVOKABLE void tabSwitched();
    Q_INVOKABLE QVariantMap resultMap() const;
    Q_INVOKABLE void dismissImportError();

    // Fire-and-forget forms for QML.
    Q_INVOKABLE void importIcon();
    Q_INVOKABLE void chooseCustomIcon(const QString &path);
    Q_INVOKABLE void deleteCustomIcon(const QString &path);

    QCoro::Task<void> loadCustomIcons();
    // The file chooser, then importIconFile.
    QCoro::Task<void> importIconInteractively();
    // Through the engine into the library's icon folder, then the display mode dialog.
    QCoro::Task<void> importIconFile(QString path);
    // The display mode dialog for `path`; a chosen mode selects the icon, a dismissal nothing.
    QCoro::Task<void> askDisplayMode(QString path);
    // After the confirmation dialog: the file, and a sub-folder it leaves empty (never "icons").
    QCoro::Task<void> deleteCustomIconConfirmed(QString path);

signals:
    void queryChanged();
    void categoryChanged();
    void customIconsChanged();
    void selectedIconIdChanged();
    void customPathChanged();
    void isFullColorChanged();
    void currentIconIdChanged();
    void noColorChanged();
    void themeColorKeyChanged();
    void hsvColorChanged();
    void hueChanged();
    void saturationChanged();
    void valueChanged();
    void alphaChanged();
    void hexTextChanged();
    void importErrorChanged();

private:
    void changed(bool live);
    void rebuildCells();
    void rebuildThemeChips();
    void setHsvFrom(const QColor &color);

    Dependencies m_deps;
    bool m_colorOnly = false;
    QString m_query;
    QString m_category;
    double m_hue = 0;
    double m_saturation = 0;
    double m_value = 0;
    double m_alpha = 1;
    QString m_hexText;
    std::optional<QString> m_selectedIconId;
    std::optional<QString> m_customPath;
    bool m_isFullColor = false;
    std::optional<QString> m_themeColorKey;
    QStringList m_customIcons;
    bool m_noColor = false;
    QString m_importError;
    IconPickerCellModel *m_cells;
    ThemeColorChipModel *m_themeChips;
    PropertyNotifier m_notifier;
};
