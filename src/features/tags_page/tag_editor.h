// The tag editor: one tag's name, description, colour, cover, parents, aliases and, in the
// context of a tag group with custom fields, the values of those fields. It loads the tag from
// the library's tag list, saves through the tag editor's operations in a fixed order, and stays
// open with every edit when a call fails; a second Save repeats the whole sequence.
#pragma once

#include "core/models/list_model.h"
#include "core/services/tag_operations.h"
#include "engine_types_tags.h"
#include "localization/localization.h"
#include "theme/theme.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"
#include "core/utils/property_notifier.h"

#include <QColor>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class AppLocalizations;

// A parent of the edited tag, as its chip shows it.
struct TagParentRow {
    QString tagId;
    QString name;
    bool operator==(const TagParentRow &) const = default;
};

class TagParentRows : public ListModel<TagParentRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the tag editor")
public:
    explicit TagParentRows(QObject *parent = nullptr);
};

// A custom field of the tag's group with the tag's value: `raw` as stored, `shownText` as the
// tag shows it (a date in words), `switchedOn` for a yes/no field.
struct TagFieldRow {
    QString fieldId;
    QString label;
    QString type;
    bool switchedOn = false;
    QString raw;
    QString shownText;
    bool operator==(const TagFieldRow &) const = default;
};

class TagFieldRows : public ListModel<TagFieldRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the tag editor")
public:
    explicit TagFieldRows(QObject *parent = nullptr);
};

class TagEditor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by TagEditor::show")
    Q_PROPERTY(AppScope *scope READ scope CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(int assetCount READ assetCount NOTIFY assetCountChanged)
    Q_PROPERTY(bool hasColor READ hasColor NOTIFY hasColorChanged)
    Q_PROPERTY(QColor color READ color NOTIFY colorChanged)
    // "Theme KEY", "Custom Color" or "No color selected".
    Q_PROPERTY(QString colorLabel READ colorLabel NOTIFY colorLabelChanged)
    Q_PROPERTY(QString coverAssetId READ coverAssetId NOTIFY coverAssetIdChanged)
    // The parents, in the shown order.
    Q_PROPERTY(TagParentRows *parents READ parents CONSTANT)
    Q_PROPERTY(QStringList aliases READ aliases NOTIFY aliasesChanged)
    // The custom fields of the group, in schema order.
    Q_PROPERTY(TagFieldRows *fields READ fields CONSTANT)
    Q_PROPERTY(bool hasProperties READ hasProperties NOTIFY hasPropertiesChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    // The window has a tag picker to choose parents with.
    Q_PROPERTY(bool canPickParents READ canPickParents CONSTANT)

public:
    // The editor's writes; tests script them. Empty members: the tag editor's operations.
    struct Calls {
        std::function<QCoro::Task<void>(QString tagId, TagBasicInfo info)> updateBasicInfo;
        std::function<QCoro::Task<void>(QString tagId, QString parentId)> addParent;
        std::function<QCoro::Task<void>(QString tagId, QString parentId)> removeParent;
        std::function<QCoro::Task<void>(QString tagId, QString alias)> addAlias;
        std::function<QCoro::Task<void>(QString tagId, QString alias)> removeAlias;
        std::function<QCoro::Task<void>()> refreshTags;
    };
    struct Dependencies {
        QPointer<AppScope> scope;
        QPointer<DialogHost> dialogs;
        QPointer<QuontaSnackBar> toasts;
        QPointer<Localization> localization;
        QPointer<Theme> theme;
        Calls calls;
    };

    TagEditor(Dependencies dependencies, QString tagId, std::optional<TagGroup> group, QObject *parent = nullptr);

    // Shows the editor over the window of `dependencies.dialogs`; completes when it closes.
    static QCoro::Task<void> show(Dependencies dependencies, QString tagId, std::optional<TagGroup> group);

    // Loads the tag (and the parents) from the library's tags; false when there is no such tag.
    QCoro::Task<bool> load();
    // Fills the editor from a tag and the library's tags (what `load` does once it has them).
    void loadFrom(const Tag &tag, const QList<Tag> &allTags);

    AppScope *scope() const;
    bool loading() const { return m_loading; }
    QString name() const { return m_name; }
    void setName(const QString &value);
    QString description() const { return m_description; }
    void setDescription(const QString &value);
    int assetCount() const { return m_tag ? m_tag->assetCount : 0; }
    bool hasColor() const { return m_color.has_value(); }
    QColor color() const { return m_color.value_or(QColor()); }
    QString colorLabel() const;
    QString coverAssetId() const { return m_coverAssetId.value_or(QString()); }
    TagParentRows *parents() { return &m_parentRows; }
    QStringList aliases() const { return m_aliases; }
    TagFieldRows *fields() { return &m_fieldRows; }
    bool hasProperties() const { return !m_fields.isEmpty(); }
    bool saving() const { return m_saving; }
    const QJsonObject &customValues() const { return m_values; }

    Q_INVOKABLE void removeParent(const QString &tagId);
    // The parent picker's toggle: a current parent goes, any other tag is appended.
    Q_INVOKABLE void toggleParent(const QString &tagId);
    bool canPickParents() const;
    // Opens the window's tag picker left of `anchor` (window coordinates) for the dialog `view`:
    // the parents show as picked, the edited tag is disabled, and each pick toggles a parent.
    Q_INVOKABLE void pickParents(QObject *view, QPointF anchor, QSizeF window);
    Q_INVOKABLE void addAlias(const QString &typed);
    Q_INVOKABLE void removeAlias(const QString &alias);
    Q_INVOKABLE void clearCover();
    Q_INVOKABLE void pickCover();
    Q_INVOKABLE void openColorPicker();
    // A picked colour: a theme key wins over the colour; neither clears it.
    void setColor(std::optional<QColor> color, std::optional<QString> themeKey);
    Q_INVOKABLE void setFieldText(const QString &fieldId, const QString &text);
    Q_INVOKABLE void setFieldBool(const QString &fieldId, bool on);
    // A date typed or picked as yyyy-MM-dd; false, changing nothing, outside 1900 to 2100 or when
    // it does not read.
    Q_INVOKABLE bool setFieldDate(const QString &fieldId, const QString &text);
    Q_INVOKABLE void save();

    // Completes once the save ended; true when everything was written.
    QCoro::Task<bool> saveNow();

signals:
    void loadingChanged();
    void assetCountChanged();
    void hasColorChanged();
    void colorChanged();
    void colorLabelChanged();
    void coverAssetIdChanged();
    void aliasesChanged();
    void hasPropertiesChanged();
    void savingChanged();
    void nameChanged();
    void descriptionChanged();
    void saved();
    void loadFailed();

public:
    // Tells QML the properties and rows whose values changed since it was last told.
    void publish();

private:
    const AppLocalizations &texts() const;
    void toast(const QString &message) const;
    QJsonObject fieldOf(const QString &fieldId) const;
    QList<TagFieldRow> fieldRows() const;

    Dependencies m_deps;
    QString m_tagId;
    std::optional<TagGroup> m_group;
    std::optional<Tag> m_tag;
    bool m_loading = true;
    bool m_saving = false;
    QString m_name;
    QString m_description;
    std::optional<QColor> m_color;
    std::optional<QString> m_themeKey;
    std::optional<QString> m_coverAssetId;
    QList<Tag> m_allTags; // as loaded: the tags a parent can be picked from
    QList<Tag> m_parents;
    QStringList m_loadedParentIds;
    QStringList m_aliases;
    QStringList m_loadedAliases;
    QJsonArray m_fields;
    QJsonObject m_values;
    TagParentRows m_parentRows;
    TagFieldRows m_fieldRows;
    PropertyNotifier m_notifier;
};
