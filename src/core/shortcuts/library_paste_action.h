// Ctrl+V in the library grid: a focused text field inside the grid's area pastes text as it
// always does; anywhere else in the grid the library's paste runs (the clipboard import).
#pragma once

#include "core/shortcuts/actions.h"

#include <functional>

class LibraryPasteAction : public ShortcutAction {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit LibraryPasteAction(QObject *parent = nullptr) : ShortcutAction(parent) {}
    LibraryPasteAction(std::function<void()> onPaste, QObject *parent) : ShortcutAction(parent), m_onPaste(std::move(onPaste)) {}

    IntentType intentType() const override { return ::intentType<PasteTextIntent>(); }
    void invoke(const Intent &intent) override;

    void setOnPaste(std::function<void()> onPaste) { m_onPaste = std::move(onPaste); }

signals:
    // The library's paste, for a view that sets no callback from C++.
    void pasteRequested();

private:
    std::function<void()> m_onPaste;
};
