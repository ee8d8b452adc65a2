// Where the font preview reads a font asset's bytes, and what each way of reading it can end in.
// Pure; the preview's state (font_preview_state) carries it out.
#pragma once

#include <QString>
#include <optional>

// An encrypted original (".qrx" in any letter case) comes from the engine's file route with the
// library's headers; any other is read from disk: absolute as stored, else inside the library.
struct FontSource {
    bool encrypted = false;
    QString path; // the file on disk (empty for an encrypted one)
};
FontSource fontSourceFor(const QString &filePath, const std::optional<QString> &libraryPath);

// Why a font did not show; `none` while it loads or once it shows.
enum class FontFailure {
    none,
    serverNotReady, // encrypted, and the loopback API's address is not known yet
    folderLocked,   // the engine answered 403
    fetchFailed,    // any other status (carried in `detail`)
    fileNotFound,
    loadFailed,     // the network, the file or the font registry failed (text in `detail`)
};

struct FontOutcome {
    FontFailure failure = FontFailure::none;
    QString detail;
    friend bool operator==(const FontOutcome &, const FontOutcome &) = default;
};

// What an answer of the file route means: 200 is the font, 403 a locked folder, the rest a
// failed fetch with its status.
FontOutcome fontOutcomeForStatus(int status);
