// The exports that run on after their dialog closed: each started export's controller is kept
// (polling) until its job finished cleanly, or the user dismissed it, or the library changed.
// Its finish is told once, and once more after each library-save retry.
#pragma once

#include "application/export_controller.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class AppLocalizations;

namespace ExportConversion {

// The folder to open after an export: that of the first written output.
std::optional<QString> exportedDirectory(const ExportSnapshot &snapshot);
// "3 / 4 completed · 2 exported · 1 failed", after "Cancelled · " when the user cancelled.
QString finishNotice(const AppLocalizations &texts, const ExportSnapshot &snapshot);

class ExportActivity : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)
public:
    using Finished = std::function<void(const ExportSnapshot &)>;
    explicit ExportActivity(QObject *parent = nullptr);
    ~ExportActivity() override;

    // Takes over a started export (its controller holds a job).
    void adopt(ExportController *controller, Finished onFinished);
    // The export to show: the first still running without an error, else the oldest.
    ExportController *controller() const;
    bool isVisible() const { return !m_tasks.empty(); }
    int count() const { return int(m_tasks.size()); }
    void retry();
    void cancelOrDismiss();
    void clear();
    // Exports belong to the library they were made in: another path drops them all.
    void libraryPathChanged(const QString &path);

signals:
    void changed();
    void visibleChanged();

private:
    struct Task {
        QPointer<ExportController> controller;
        Finished onFinished;
        bool notified = false;
    };
    void controllerChanged();
    void remove(ExportController *controller);

    std::vector<Task> m_tasks;
    std::optional<QString> m_libraryPath;
    bool m_wasVisible = false;
};

} // namespace ExportConversion
