// What the filter bar's value dialogs read and write: the date presets with their counts and a
// custom range, the dimension, file size and duration bounds, and the description text. Each
// dialog reads the active chip of its kind when it opens and replaces (or removes) it.
#pragma once

#include "core/models/center_filter.h"
#include "core/providers/app_scope.h"
#include "localization/app_localizations.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class ValueDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    // The kind the dialog works on ("DateAdded", "FileSize", …).
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)
    // The six preset counts in preset order, once the engine has answered; empty before.
    Q_PROPERTY(QVariantList dateCounts READ dateCounts NOTIFY dateCountsChanged)

public:
    explicit ValueDialogState(QObject *parent = nullptr);

    AppScope *scope() const { return m_scope; }
    void setScope(AppScope *scope);
    QString kind() const { return m_kind; }
    void setKind(const QString &kind);
    QVariantList dateCounts() const { return m_dateCounts; }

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

signals:
    void scopeChanged();
    void kindChanged();
    void dateCountsChanged();

private:
    const ActiveCenterFilter *activeChip() const;
    void replace(ActiveCenterFilter chip, const QString &value = QStringLiteral("custom"));
    const AppLocalizations &texts() const;

    QPointer<AppScope> m_scope;
    QString m_kind;
    QVariantList m_dateCounts;
    quint64 m_countsRequest = 0;
    // The file size as the dialog opened with it: unit, texts and bytes.
    QString m_openedUnit;
    QString m_openedMinText, m_openedMaxText;
    std::optional<qint64> m_openedMin, m_openedMax;
};
