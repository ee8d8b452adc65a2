// The smart folder editor's state: opening it for a new folder (seeded from what narrows the
// grid) or on an existing one, the rules, the name, icon and colour, the debounced live count
// with the grid's preview, saving and closing.
#pragma once

#include "core/utils/property_notifier.h"
#include "core/models/list_model.h"
#include "engine_types_smart_folders.h"
#include "localization/app_localizations.h"
#include "smart_folder_rule_list.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AppScope;
class SmartFoldersStore;

struct SmartFolderHudState {
    bool isOpen = false;
    bool isEditing = false;
    std::optional<SmartFolder> editingFolder;
    std::optional<SmartFolder> parentFolder;
    QString title;
    std::optional<qint64> color;
    std::optional<QString> icon;
    QList<SmartFolderRule> rules;
    Conjunction globalConjunction = Conjunction::and_;
    int matchingCount = 0;
    bool isLoadingCount = false;
};

// One rule as its row shows it; keyed by its place.
struct SmartFolderRuleRowData {
    int index = 0;
    SmartFolderRule rule;
    bool operator==(const SmartFolderRuleRowData &o) const { return index == o.index && rule == o.rule; }
};

class SmartFolderRuleRows : public ListModel<SmartFolderRuleRowData> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the smart folder editor")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit SmartFolderRuleRows(QObject *parent);
};

class SmartFolderHud : public QObject, public SmartFolderRuleList {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("One per window, reached through SmartFolderEditor")
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY isOpenChanged)
    Q_PROPERTY(bool isEditing READ isEditing NOTIFY isEditingChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY iconChanged)
    // "#aarrggbb", or empty without a colour.
    Q_PROPERTY(QString color READ colorText NOTIFY colorChanged)
    Q_PROPERTY(bool anyConjunction READ anyConjunction NOTIFY anyConjunctionChanged)
    Q_PROPERTY(int matchingCount READ matchingCount NOTIFY matchingCountChanged)
    Q_PROPERTY(bool isLoadingCount READ isLoadingCount NOTIFY isLoadingCountChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY canSaveChanged)
    Q_PROPERTY(int ruleCount READ ruleCount NOTIFY ruleCountChanged)
    Q_PROPERTY(SmartFolderRuleRows *rules READ rules CONSTANT)

public:
    using Texts = std::function<const AppLocalizations &()>;

    SmartFolderHud(AppScope &scope, SmartFoldersStore &store, QObject *parent);
    ~SmartFolderHud() override;

    const SmartFolderHudState &state() const { return m_state; }
    bool isOpen() const { return m_state.isOpen; }
    bool isEditing() const { return m_state.isEditing; }
    QString title() const { return m_state.title; }
    QString icon() const { return m_state.icon.value_or(QString()); }
    QString colorText() const;
    bool anyConjunction() const { return m_state.globalConjunction == Conjunction::or_; }
    int matchingCount() const { return m_state.matchingCount; }
    bool isLoadingCount() const { return m_state.isLoadingCount; }
    bool canSave() const;
    int ruleCount() const { return int(m_state.rules.size()); }
    SmartFolderRuleRows *rules() const { return m_rows; }
    void setTexts(Texts texts) { m_texts = std::move(texts); }

    // Opening; a failed seed leaves the editor as it was and reaches the caller.
    QCoro::Task<void> openForNew(std::optional<SmartFolder> parent);
    QCoro::Task<void> openFromActiveFilter() { return openForNew(std::nullopt); }
    void openForEdit(const SmartFolder &folder);

    void addRule();
    void removeRule(int index);
    void updateRule(int index, const SmartFolderRule &rule);
    // The rows' view of the rules being edited.
    QList<SmartFolderRule> editedRules() const override { return m_state.rules; }
    void replaceRule(int index, const SmartFolderRule &rule) override { updateRule(index, rule); }
    void removeRuleAt(int index) override { removeRule(index); }
    void refuse(const QString &message) override { emit failed(message); }
    void setGlobalConjunction(Conjunction conjunction);
    void updateTitle(const QString &title);
    void updateColor(qint64 argb);
    void updateIcon(const QString &iconId);
    // True when stored; false when refused (no name, no rule, a save already running). An
    // engine failure reaches the caller and leaves the editor open as it was.
    QCoro::Task<bool> save();
    void close();
    // A library switch: closed, no pending count, the grid left alone.
    void reset();

    // The query list of the folder under edit (its ancestors', then the rules being edited).
    static QList<SmartFolderQuery> buildSmartFolderQueries(const QList<SmartFolder> &all,
                                                           const std::optional<SmartFolder> &parent,
                                                           const QList<SmartFolderRule> &rules,
                                                           const std::optional<SmartFolder> &editing);

    // ---- for QML
    Q_INVOKABLE void openNew(const QString &parentId = QString());
    Q_INVOKABLE void openNewFromFilters();
    Q_INVOKABLE void add() { addRule(); }
    Q_INVOKABLE void remove(int index) { removeRule(index); }
    Q_INVOKABLE void setRuleField(int index, const QString &fieldKey);
    Q_INVOKABLE void setRuleOperator(int index, const QString &operatorKey);
    Q_INVOKABLE void setRuleValue(int index, const QString &value);
    Q_INVOKABLE void setRuleOperatorAndValue(int index, const QString &operatorKey, const QString &value);
    Q_INVOKABLE void setAny(bool any) { setGlobalConjunction(any ? Conjunction::or_ : Conjunction::and_); }
    Q_INVOKABLE void setTitle(const QString &title) { updateTitle(title); }
    Q_INVOKABLE void setIconAndColor(const QString &iconId, const QString &color);
    Q_INVOKABLE void saveFolder();
    Q_INVOKABLE void closeEditor() { close(); }

signals:
    void isOpenChanged();
    void isEditingChanged();
    void titleChanged();
    void iconChanged();
    void colorChanged();
    void anyConjunctionChanged();
    void matchingCountChanged();
    void isLoadingCountChanged();
    void canSaveChanged();
    void ruleCountChanged();
    // A message for the window's snack bar (a failed save or opening).
    void failed(const QString &message);

private:
    void publish(SmartFolderHudState next);
    void updateMatchingCount();
    QCoro::Task<void> runCount(quint64 generation);
    QCoro::Task<QList<SmartFolderRule>> seedRules();
    std::optional<SmartFolder> folderById(const QString &id) const;
    const AppLocalizations &texts() const;

    QPointer<AppScope> m_scope;
    SmartFoldersStore &m_store;
    SmartFolderHudState m_state;
    SmartFolderRuleRows *m_rows;
    QTimer m_countDebounce;
    quint64 m_countGeneration = 0;
    bool m_closingAfterSave = false;
    bool m_saving = false;
    Texts m_texts;
    PropertyNotifier m_notifier;
};
