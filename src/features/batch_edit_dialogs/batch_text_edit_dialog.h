// The batch text edit dialog's state: one text field (title, description or notes) of every
// selected asset, changed by one operation (added after, added before, replaced, a found text
// replaced, cleared) in one request. The QML frame (BatchTextEditDialog.qml) shows it;
// `showBatchTextEditDialog` opens it.
#pragma once

#include "batch_dialog_context.h"
#include "batch_dialog_opening.h"
#include "core/utils/property_notifier.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>

class AppLocalizations;

class BatchTextEditDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showBatchTextEditDialog")
    Q_PROPERTY(int count READ count CONSTANT)
    Q_PROPERTY(QString field READ field CONSTANT)
    Q_PROPERTY(bool multiLine READ multiLine CONSTANT)
    Q_PROPERTY(QString operation READ operation NOTIFY operationChanged)
    Q_PROPERTY(QString separator READ separator NOTIFY separatorChanged)
    Q_PROPERTY(QString value READ value NOTIFY valueChanged)
    Q_PROPERTY(QString find READ find NOTIFY findChanged)
    Q_PROPERTY(bool applying READ applying NOTIFY applyingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool canApply READ canApply NOTIFY canApplyChanged)

public:
    struct Dependencies {
        std::function<const AppLocalizations &()> texts;
        std::function<QCoro::Task<int>(QJsonObject payload)> apply;
    };

    // The three fields a batch may edit.
    static bool editableField(const QString &field);

    BatchTextEditDialogState(QStringList assetIds, QString field, Dependencies dependencies, QObject *parent = nullptr);

    int count() const { return int(m_ids.size()); }
    QString field() const { return m_field; }
    bool multiLine() const { return m_field != QLatin1String("title"); }
    QString operation() const { return m_operation; }
    QString separator() const { return m_separator; }
    QString value() const { return m_value; }
    QString find() const { return m_find; }
    bool applying() const { return m_apply.applying; }
    QString errorText() const { return m_apply.error; }
    bool canApply() const;

    // The six keys the text route takes, untrimmed.
    QJsonObject payload() const;

    Q_INVOKABLE void setOperation(const QString &operation);
    // The separators in the choice's order: space, new line, blank line, nothing; no choice
    // (below 0) is one space.
    Q_INVOKABLE void setSeparatorIndex(int index);
    Q_PROPERTY(int separatorIndex READ separatorIndex NOTIFY separatorChanged)
    int separatorIndex() const;
    Q_INVOKABLE void setValue(const QString &value);
    Q_INVOKABLE void setFind(const QString &find);
    Q_INVOKABLE void apply();
    Q_INVOKABLE void dismiss();
    void publishState() { m_notifier.publish(*this); }

signals:
    void finished(int changed);
    void applyTimedOut();
    void operationChanged();
    void separatorChanged();
    void valueChanged();
    void findChanged();
    void applyingChanged();
    void errorTextChanged();
    void canApplyChanged();

private:
    QStringList m_ids;
    QString m_field;
    Dependencies m_deps;
    QString m_operation = QStringLiteral("append");
    QString m_separator = QStringLiteral(" ");
    QString m_value;
    QString m_find;
    BatchApplyFields m_apply;
    PropertyNotifier m_notifier;
};

// Opens the text dialog for `field` of `assetIds`; a field other than title, description or
// notes opens nothing. Once applied, refreshes the grid and toasts the count.
QCoro::Task<void> showBatchTextEditDialog(BatchDialogContext context, QStringList assetIds, QString field);
