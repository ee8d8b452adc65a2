// The batch rename dialog's state: the method (text added, text replaced, a naming pattern),
// its texts and numbering and the letter case; a preview asked of the engine 220 ms after the
// last change (only the latest one shown), and the rename of the previewed settings. The QML
// frame (BatchRenameDialog.qml) shows what it publishes; `showBatchRenameDialog` opens it.
#pragma once

#include "batch_dialog_context.h"
#include "batch_dialog_opening.h"
#include "batch_edit_api.h"
#include "core/models/list_model.h"
#include "core/utils/property_notifier.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class AppLocalizations;

// One row of the preview table.
struct BatchRenameRow {
    int place = 0; // rows are keyed by their place
    QString originalFilename;
    QString newFilename;
    bool changed = false;
    // Localised; empty without an error.
    QString error;
    bool operator==(const BatchRenameRow &) const = default;
};

class BatchRenameRows : public ListModel<BatchRenameRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the rename dialog")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit BatchRenameRows(QObject *parent = nullptr);
    void show(const QList<BatchRenameRow> &rows);
};

class BatchRenameDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showBatchRenameDialog")
    Q_PROPERTY(int count READ count CONSTANT)
    Q_PROPERTY(QString mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(QString placement READ placement NOTIFY placementChanged)
    Q_PROPERTY(QString letterCase READ letterCase NOTIFY letterCaseChanged)
    Q_PROPERTY(int startNumber READ startNumber NOTIFY startNumberChanged)
    Q_PROPERTY(int padding READ padding NOTIFY paddingChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(QString find READ find NOTIFY findChanged)
    Q_PROPERTY(QString replaceWith READ replaceWith NOTIFY replaceWithChanged)
    Q_PROPERTY(QString pattern READ pattern NOTIFY patternChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool applying READ applying NOTIFY applyingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool hasPreview READ hasPreview NOTIFY hasPreviewChanged)
    Q_PROPERTY(int changedCount READ changedCount NOTIFY changedCountChanged)
    Q_PROPERTY(bool canApply READ canApply NOTIFY canApplyChanged)
    Q_PROPERTY(QString previewHint READ previewHint NOTIFY previewHintChanged)
    // What the preview area shows: "error", "loading", "empty" or "table".
    Q_PROPERTY(QString previewArea READ previewArea NOTIFY previewAreaChanged)
    // The status line: "error", "loading", "attention", "setup", "ready" or "none", and its text.
    Q_PROPERTY(QString statusKind READ statusKind NOTIFY statusKindChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    Q_PROPERTY(BatchRenameRows *rows READ rows CONSTANT)

public:
    struct Calls {
        std::function<QCoro::Task<BatchRenamePreview>(QJsonObject payload)> preview;
        std::function<QCoro::Task<int>(QJsonObject payload)> apply;
    };
    struct Dependencies {
        std::function<const AppLocalizations &()> texts;
        Calls calls;
        // Runs `fn` after `ms` (the debounce); empty: a timer of this object.
        std::function<void(int ms, std::function<void()> fn)> later;
    };
    static constexpr int kDebounceMs = 220;

    BatchRenameDialogState(QStringList assetIds, Dependencies dependencies, QObject *parent = nullptr);
    ~BatchRenameDialogState() override;

    int count() const { return int(m_ids.size()); }
    QString mode() const { return m_mode; }
    QString placement() const { return m_placement; }
    QString letterCase() const { return m_letterCase; }
    int startNumber() const { return m_startNumber; }
    int padding() const { return m_padding; }
    QString text() const { return m_text; }
    QString find() const { return m_find; }
    QString replaceWith() const { return m_replaceWith; }
    QString pattern() const { return m_pattern; }
    bool loading() const { return m_loading; }
    bool applying() const { return m_apply.applying; }
    QString errorText() const { return m_apply.error; }
    bool hasPreview() const { return m_preview.has_value(); }
    int changedCount() const { return m_preview ? m_preview->changed : 0; }
    bool canPreview() const;
    bool canApply() const;
    QString previewHint() const;
    QString previewArea() const;
    QString statusKind() const;
    QString statusText() const;
    BatchRenameRows *rows() { return &m_rows; }

    // The ten keys the rename routes take, from the settings as they stand.
    QJsonObject payload() const;

    // Settings: each clears the error and schedules a preview. A cleared choice ("") counts as
    // its fallback ("none", "after", width 1).
    Q_INVOKABLE void setMode(const QString &mode);
    Q_INVOKABLE void setPlacement(const QString &placement);
    Q_INVOKABLE void setLetterCase(const QString &letterCase);
    // The start number field's text: its whole number, or 1.
    Q_INVOKABLE void setStartNumberText(const QString &text);
    Q_INVOKABLE void setPadding(int padding);
    // The four texts, as typed.
    Q_INVOKABLE void setText(const QString &text);
    Q_INVOKABLE void setFind(const QString &find);
    Q_INVOKABLE void setReplaceWith(const QString &replaceWith);
    Q_INVOKABLE void setPattern(const QString &pattern);
    // Puts the token in place of the pattern's selection (at its end when the field has none:
    // a bound below 0); answers where the cursor goes.
    Q_INVOKABLE int insertToken(const QString &token, int selectionStart, int selectionEnd);
    Q_INVOKABLE void apply();
    // The dialog closed: what is still on its way is dropped.
    Q_INVOKABLE void dismiss();
    void publishState() { m_notifier.publish(*this); }

signals:
    // The rename succeeded: the dialog closes with the count.
    void finished(int changed);
    // A rename that timed out may still have renamed files: the grid is read again.
    void applyTimedOut();

    void modeChanged();
    void placementChanged();
    void letterCaseChanged();
    void startNumberChanged();
    void paddingChanged();
    void textChanged();
    void findChanged();
    void replaceWithChanged();
    void patternChanged();
    void loadingChanged();
    void applyingChanged();
    void errorTextChanged();
    void hasPreviewChanged();
    void changedCountChanged();
    void canApplyChanged();
    void previewHintChanged();
    void previewAreaChanged();
    void statusKindChanged();
    void statusTextChanged();

private:
    void set(const std::function<void()> &update);
    void schedulePreview();
    QCoro::Task<void> loadPreview(int generation);
    const AppLocalizations &texts() const;
    void showRows();

    QStringList m_ids;
    Dependencies m_deps;
    QString m_mode = QStringLiteral("add");
    QString m_placement = QStringLiteral("after");
    QString m_letterCase = QStringLiteral("none");
    int m_startNumber = 1;
    int m_padding = 1;
    QString m_text;
    QString m_find;
    QString m_replaceWith;
    QString m_pattern = QStringLiteral("{name}-{n}");
    int m_generation = 0;
    bool m_loading = false;
    BatchApplyFields m_apply;
    std::optional<BatchRenamePreview> m_preview;
    BatchRenameRows m_rows;
    PropertyNotifier m_notifier;
};

// Opens the rename dialog for `assetIds` and, once it renamed, refreshes the grid and toasts
// the count. Without the loopback API's address or the library's folder it toasts that the
// library is starting and opens nothing.
QCoro::Task<void> showBatchRenameDialog(BatchDialogContext context, QStringList assetIds);
