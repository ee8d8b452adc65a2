// The tag group ("Super Tag") editor: creates a group, or edits one, in a floating window with
// four tabs (General, Properties, Visibility, Advanced). It saves through the groups' notifier
// and stays open with the edits when the engine refuses; after a creation, Save goes on as an
// edit of the new group, so a retry never makes a second group.
#pragma once

#include "core/utils/property_notifier.h"
#include "core/tags/tag_providers.h"
#include "engine_types_tags.h"
#include "localization/localization.h"
#include "theme/theme.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"

#include <QColor>
#include <QCoroTask>
#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class AppLocalizations;

class TagGroupEditor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by TagGroupEditor::show")
    Q_PROPERTY(AppScope *scope READ scope CONSTANT)
    Q_PROPERTY(bool creating READ creating NOTIFY creatingChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString webKey READ webKey WRITE setWebKey NOTIFY webKeyChanged)
    Q_PROPERTY(QString orderText READ orderText WRITE setOrderText NOTIFY orderTextChanged)
    Q_PROPERTY(bool showInLibrary READ showInLibrary WRITE setShowInLibrary NOTIFY showInLibraryChanged)
    Q_PROPERTY(bool showInDetails READ showInDetails WRITE setShowInDetails NOTIFY showInDetailsChanged)
    Q_PROPERTY(bool alwaysShowInDetails READ alwaysShowInDetails WRITE setAlwaysShowInDetails NOTIFY alwaysShowInDetailsChanged)
    Q_PROPERTY(bool mandatoryImage READ mandatoryImage WRITE setMandatoryImage NOTIFY mandatoryImageChanged)
    Q_PROPERTY(bool mandatoryDescription READ mandatoryDescription WRITE setMandatoryDescription NOTIFY mandatoryDescriptionChanged)
    Q_PROPERTY(bool mandatoryLinks READ mandatoryLinks WRITE setMandatoryLinks NOTIFY mandatoryLinksChanged)
    Q_PROPERTY(bool hasColor READ hasColor NOTIFY hasColorChanged)
    Q_PROPERTY(QColor color READ color NOTIFY colorChanged)
    // The icon's colour on the style circle: contrasting with the group's colour.
    Q_PROPERTY(QColor iconInk READ iconInk NOTIFY iconInkChanged)
    Q_PROPERTY(QString iconId READ iconId NOTIFY iconIdChanged)
    // Whether a cover value is held (also the empty one Clear leaves), and the cover asset.
    Q_PROPERTY(bool hasCoverValue READ hasCoverValue NOTIFY hasCoverValueChanged)
    Q_PROPERTY(QString coverAssetId READ coverAssetId NOTIFY coverAssetIdChanged)
    Q_PROPERTY(QVariantList fields READ fields NOTIFY fieldsChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

public:
    // The calls a save makes; tests script them.
    struct Calls {
        std::function<QCoro::Task<std::optional<TagGroup>>(QString name, std::optional<QString> color, std::optional<QString> cover)> createGroup;
        std::function<QCoro::Task<bool>(QString groupId, TagGroupEdit edit)> updateGroup;
        // The text of the last failure of those calls.
        std::function<QString()> lastError;
        std::function<qint64()> now;
    };
    struct Dependencies {
        QPointer<AppScope> scope;
        QPointer<DialogHost> dialogs;
        QPointer<QuontaSnackBar> toasts;
        QPointer<Localization> localization;
        QPointer<Theme> theme;
        Calls calls; // empty members: the groups' notifier
    };

    TagGroupEditor(Dependencies dependencies, std::optional<TagGroup> group, QObject *parent = nullptr);

    // Shows the editor over the window of `dependencies.dialogs`; completes when it closes.
    static QCoro::Task<void> show(Dependencies dependencies, std::optional<TagGroup> group);

    AppScope *scope() const;
    bool creating() const { return !m_groupId; }
    QString name() const { return m_name; }
    QString webKey() const { return m_webKey; }
    QString orderText() const { return m_orderText; }
    bool showInLibrary() const { return m_showInLibrary; }
    bool showInDetails() const { return m_showInDetails; }
    bool alwaysShowInDetails() const { return m_alwaysShowInDetails; }
    bool mandatoryImage() const { return m_mandatoryImage; }
    bool mandatoryDescription() const { return m_mandatoryDescription; }
    bool mandatoryLinks() const { return m_mandatoryLinks; }
    void setName(const QString &value);
    void setWebKey(const QString &value);
    void setOrderText(const QString &value);
    void setShowInLibrary(bool value);
    void setShowInDetails(bool value);
    void setAlwaysShowInDetails(bool value);
    void setMandatoryImage(bool value);
    void setMandatoryDescription(bool value);
    void setMandatoryLinks(bool value);
    QString title() const { return m_title; }
    bool hasColor() const { return m_color.has_value(); }
    QColor color() const { return m_color.value_or(QColor()); }
    QColor iconInk() const;
    QString iconId() const { return m_iconId.value_or(QString()); }
    bool hasCoverValue() const { return m_coverAssetId.has_value(); }
    QString coverAssetId() const { return m_coverAssetId.value_or(QString()); }
    QVariantList fields() const { return m_fields.toVariantList(); }
    const QJsonArray &fieldObjects() const { return m_fields; }
    bool saving() const { return m_saving; }
    std::optional<QString> groupId() const { return m_groupId; }

    Q_INVOKABLE void clearCover();
    Q_INVOKABLE void pickCover();
    Q_INVOKABLE void openIconPicker();
    Q_INVOKABLE void setShowOnCard(int index, bool on);
    Q_INVOKABLE void removeField(int index);
    // The field dialog: a new field (index < 0) or a copy of the field at `index`.
    Q_INVOKABLE QVariantMap fieldDraft(int index) const;
    // Answers false, changing nothing, for a blank name.
    Q_INVOKABLE bool saveField(int index, const QVariantMap &draft, const QString &name, const QString &type);
    Q_INVOKABLE QString typeLabel(const QString &type) const;
    Q_INVOKABLE QStringList fieldTypes() const;
    Q_INVOKABLE QStringList fieldTypeLabels() const;
    Q_INVOKABLE bool tabsShowNames(double width) const;
    Q_INVOKABLE void save();

    // The save; completes once it has ended (the dialog closes after `saved`).
    QCoro::Task<bool> saveNow();

signals:
    void creatingChanged();
    void nameChanged();
    void webKeyChanged();
    void orderTextChanged();
    void showInLibraryChanged();
    void showInDetailsChanged();
    void alwaysShowInDetailsChanged();
    void mandatoryImageChanged();
    void mandatoryDescriptionChanged();
    void mandatoryLinksChanged();
    void hasColorChanged();
    void colorChanged();
    void iconInkChanged();
    void iconIdChanged();
    void hasCoverValueChanged();
    void coverAssetIdChanged();
    void savingChanged();
    void fieldsChanged();
    void saved();

public:
    // Tells QML the properties whose values changed since it was last told.
    void publish() { m_notifier.publish(*this); }

private:
    TagGroupEdit collect() const;
    void toast(const QString &message) const;
    const AppLocalizations &texts() const;

    Dependencies m_deps;
    std::optional<QString> m_groupId;
    QString m_title;
    QString m_name;
    QString m_webKey;
    QString m_orderText = QStringLiteral("0");
    std::optional<QColor> m_color;
    std::optional<QString> m_iconId;
    std::optional<QString> m_coverAssetId;
    bool m_showInLibrary = false;
    bool m_showInDetails = false;
    bool m_alwaysShowInDetails = false;
    bool m_mandatoryImage = false;
    bool m_mandatoryDescription = false;
    bool m_mandatoryLinks = false;
    QJsonArray m_fields;
    bool m_saving = false;
    PropertyNotifier m_notifier;
};

// Opens the editor from a view: its window's scope, dialogs and toasts, the group by id (empty:
// a new group).
class TagGroupEditorLauncher : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope MEMBER m_scope NOTIFY scopeChanged)
    Q_PROPERTY(DialogHost *dialogs READ dialogs WRITE setDialogs NOTIFY dialogsChanged)
public:
    using QObject::QObject;
    DialogHost *dialogs() const;
    void setDialogs(DialogHost *dialogs);
    // Nothing happens for an id no group has.
    Q_INVOKABLE void open(const QString &groupId);
signals:
    void scopeChanged();
    void dialogsChanged();
private:
    QPointer<AppScope> m_scope;
    QPointer<QObject> m_dialogs;
};
