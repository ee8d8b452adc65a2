// What the filter bar's value dialogs read and write: the date presets with their counts and a
// custom range, the dimension, file size and duration bounds, and the description text. Each
// dialog reads the active chip of its kind when it opens and replaces (or removes) it.
#pragma once

#include "core/utils/property_notifier.h"
#include "core/models/center_filter.h"
#include "localization/app_localizations.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <QtQml/qqmlregistration.h>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class ValueDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    // The kind the dialog works on ("DateAdded", "FileSize", …).
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)
    // A custom field's name, which its chips' labels carry ("custom_" kinds).
    Q_PROPERTY(QString fieldName READ fieldName WRITE setFieldName NOTIFY fieldNameChanged)
    // The six preset counts in preset order, once the engine has answered; empty before.
    Q_PROPERTY(QVariantList dateCounts READ dateCounts NOTIFY dateCountsChanged)

public:
    explicit ValueDialogState(QObject *parent = nullptr);

    AppScope *scope() const;
    void setScope(AppScope *scope);
    QString kind() const { return m_kind; }
    void setKind(const QString &kind);
    QVariantList dateCounts() const { return m_dateCounts; }
    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString &name);

    // ---- dates
    Q_INVOKABLE QStringList presets() const;
    // {preset, custom, start, end}: the active chip of the kind as the dialog shows it.
    Q_INVOKABLE QVariantMap dateStart() const;
    Q_INVOKABLE void loadDateCounts();
    Q_INVOKABLE void applyPreset(const QString &preset);
    // Both days set: the range from the start of `start` to the start of `end` (the grid keeps
    // that whole day).
    Q_INVOKABLE void applyDateRange(const QDate &start, const QDate &end);
    Q_INVOKABLE void clearKind();

    // ---- numbers: each answers false when a field does not read, and then changes nothing
    Q_INVOKABLE QStringList dimensionsStart() const;
    Q_INVOKABLE void applyDimensions(const QString &minWidth, const QString &maxWidth, const QString &minHeight,
                                     const QString &maxHeight);
    // [unit, min, max]
    Q_INVOKABLE QStringList fileSizeStart() const;
    // A field whose text and unit are still those the dialog opened with keeps its stored bytes.
    Q_INVOKABLE bool applyFileSize(const QString &unit, const QString &minText, const QString &maxText);
    Q_INVOKABLE QStringList durationStart() const;
    Q_INVOKABLE bool applyDuration(const QString &minText, const QString &maxText);

    // ---- text: {text, exact}
    Q_INVOKABLE QVariantMap textStart() const;
    Q_INVOKABLE void applyText(const QString &text, bool exact);

    // ---- a tag group's custom fields (a "custom_" kind; a date field uses the date calls above,
    // which then write the bounds as local ISO texts in the chip's field data)
    // {text, exact}
    Q_INVOKABLE QVariantMap customTextStart() const;
    Q_INVOKABLE void applyCustomText(const QString &text, bool exact);
    // [min, max]: each its shortest text with a point, or empty.
    Q_INVOKABLE QStringList customNumberStart() const;
    // False, changing nothing, when a field does not read as a number.
    Q_INVOKABLE bool applyCustomNumber(const QString &minText, const QString &maxText);
    // The selected options in the order they were chosen, the ones the field no longer offers too.
    Q_INVOKABLE QStringList customSelectStart() const;
    Q_INVOKABLE void applyCustomSelect(const QStringList &selected);
    // "any", "yes" or "no".
    Q_INVOKABLE QString customBooleanStart() const;
    Q_INVOKABLE void applyCustomBoolean(const QString &choice);

signals:
    void fieldNameChanged();
    void scopeChanged();
    void kindChanged();
    void dateCountsChanged();

private:
    const ActiveCenterFilter *activeChip() const;
    void replace(ActiveCenterFilter chip, const QString &value = QStringLiteral("custom"));
    // Two typed decimal bounds: false when one does not read; none removes the chip, else
    // `apply` gets them.
    bool applyDecimalRange(const QString &minText, const QString &maxText,
                           const std::function<void(std::optional<double>, std::optional<double>)> &apply);
    bool isCustomField() const { return m_kind.startsWith(QLatin1String("custom_")); }
    // A custom field's chip: its id, type and data, labelled "name: what" (or the name alone).
    void replaceCustom(const QString &fieldType, const QVariantMap &data, const QString &what = QString());
    QVariantMap customData() const;
    const AppLocalizations &texts() const;

    QPointer<AppScope> m_scope;
    QString m_kind;
    QString m_fieldName;
    QVariantList m_dateCounts;
    quint64 m_countsRequest = 0;
    // The file size as the dialog opened with it: unit, texts and bytes.
    QString m_openedUnit;
    QString m_openedMinText, m_openedMaxText;
    std::optional<qint64> m_openedMin, m_openedMax;
    PropertyNotifier m_notifier;
};
