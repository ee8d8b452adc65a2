// What the import progress strip shows: the first active one of the window's long-running
// operations (pack import, manifest import, the import queue, export, thumbnail regeneration),
// each reached through one small source. A source nobody installed is never active.
#pragma once

#include "import_job.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <array>
#include <functional>
#include <optional>

class AppLocalizations;
class ImportQueueNotifier;

// One operation as the strip draws it.
struct ImportStripState {
    Q_GADGET
    QML_VALUE_TYPE(importStripState)
    Q_PROPERTY(bool visible MEMBER visible)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString detail MEMBER detail)
    Q_PROPERTY(double progress MEMBER progress)
    Q_PROPERTY(bool failed MEMBER failed)
    Q_PROPERTY(bool done MEMBER done)
    Q_PROPERTY(bool waiting MEMBER waiting)
    Q_PROPERTY(bool hasRetry MEMBER hasRetry)
    Q_PROPERTY(QString retryTooltip MEMBER retryTooltip)
    Q_PROPERTY(bool hasClose MEMBER hasClose)
    Q_PROPERTY(QString closeIcon MEMBER closeIcon)
    Q_PROPERTY(QString closeTooltip MEMBER closeTooltip)
    Q_PROPERTY(bool closeEnabled MEMBER closeEnabled)
    Q_PROPERTY(bool hasDetails MEMBER hasDetails)
    Q_PROPERTY(QString detailsLabel MEMBER detailsLabel)
public:
    bool visible = false;
    QString title;
    QString detail;
    double progress = 0.0;
    bool failed = false;
    bool done = false;
    bool waiting = false;
    bool hasRetry = false;
    QString retryTooltip;
    bool hasClose = false;
    QString closeIcon;
    QString closeTooltip;
    bool closeEnabled = true;
    // The operation left files out or could not take them: the strip offers their list.
    bool hasDetails = false;
    QString detailsLabel;
    bool operator==(const ImportStripState &) const = default;
};

// One operation the strip can show; `state` is nothing while it is not active.
class ImportStripSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual std::optional<ImportStripState> state(const AppLocalizations &texts) const = 0;
    virtual void retry() {}
    virtual void close() {}
    // The files the shown state counts as failed or left out, for their list.
    virtual FileProblems problems() const { return {}; }

signals:
    void changed();
};

// The import queue as the strip shows it: the jobs queued, running or failed.
class ImportQueueStripSource : public ImportStripSource {
    Q_OBJECT
public:
    explicit ImportQueueStripSource(ImportQueueNotifier *queue, QObject *parent = nullptr);
    static std::optional<ImportStripState> stateOf(const QList<ImportJob> &jobs, const AppLocalizations &texts);
    std::optional<ImportStripState> state(const AppLocalizations &texts) const override;
    // Stops every running import and empties the queue.
    void close() override;
    FileProblems problems() const override;
    // Every ended job's failed and left-out files, in the order of the jobs.
    static FileProblems problemsOf(const QList<ImportJob> &jobs);

private:
    QPointer<ImportQueueNotifier> m_queue;
};

// The composition root makes one per window with the window's language (and refreshes it when
// the language changes); ImportProgressBar draws it.
class ImportProgressStrip : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the window with its sources")
    Q_PROPERTY(ImportStripState state READ state NOTIFY stateChanged)
public:
    // In the order the strip prefers them.
    enum class Slot { packImport, qimportImport, importQueue, exportConversion, batchThumbnails };
    static constexpr int kSlots = 5;

    // `texts`: the window's language, read on every change.
    explicit ImportProgressStrip(std::function<const AppLocalizations &()> texts, QObject *parent = nullptr);

    // An operation joins the strip in one line; the strip does not own it.
    void setSource(Slot slot, ImportStripSource *source);
    ImportStripState state() const { return m_state; }
    // Reads the sources again (a source changed, or the language did).
    void refresh();

    Q_INVOKABLE void retry();
    Q_INVOKABLE void close();
    // Opens the list of the shown operation's failed and left-out files, under its summary.
    Q_INVOKABLE void showDetails();
    void setProblemViewer(std::function<void(QString title, FileProblems problems)> viewer) { m_viewer = std::move(viewer); }

signals:
    void stateChanged();

private:
    ImportStripSource *shownSource() const;

    std::function<void(QString, FileProblems)> m_viewer;
    std::function<const AppLocalizations &()> m_texts;
    std::array<QPointer<ImportStripSource>, kSlots> m_sources;
    ImportStripState m_state;
};
