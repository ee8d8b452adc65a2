// The window's imports: the queue and the duplicate channel. They live as long as the window
// process (jobs outlive the views that started them); a library switch empties the queue and
// answers the questions still open with cancel.
#pragma once

#include "duplicate_resolver.h"
#include "import_queue.h"

#include <QObject>

class AppScope;

class ImportScope : public QObject {
    Q_OBJECT
public:
    // The imports of `scope`, made on first use.
    static ImportScope &of(AppScope &scope);

    ImportQueueNotifier *importQueueProvider() const { return m_queue; }
    DuplicateResolverNotifier *duplicateResolverProvider() const { return m_duplicates; }

private:
    explicit ImportScope(AppScope &scope);

    DuplicateResolverNotifier *m_duplicates;
    ImportQueueNotifier *m_queue;
};
