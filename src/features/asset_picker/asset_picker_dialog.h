// Choosing one asset of the open library in a floating window over the current view.
#pragma once

#include "asset_picker_controller.h"

#include <QCoroTask>
#include <QPointer>
#include <optional>

class DialogHost;

class AssetPickerDialog {
public:
    struct Dependencies {
        AppScope *scope = nullptr;
        QPointer<DialogHost> dialogs;
        // Empty: the engine's calls.
        AssetPickerSource::Dependencies engine;
    };

    // Shows the picker over the window of `context` (its shell's scope and dialogs): single
    // selection, searching on Enter. The asset the user clicked; nothing after the close
    // button, a click on the barrier or Escape. The default title is not translated: callers
    // pass their own localised one.
    static QCoro::Task<std::optional<Asset>> show(const QObject *context, QSet<QString> excludedAssetIds = {},
                                                  QString title = QStringLiteral("Select Cover Image"));
    static QCoro::Task<std::optional<Asset>> show(Dependencies dependencies, QSet<QString> excludedAssetIds = {},
                                                  QString title = QStringLiteral("Select Cover Image"));

    // Several assets, ticked in any number over the given list (the main grid's assets for a
    // board): their ids in the order first ticked, or nothing when the picker was dismissed.
    struct ManyOptions {
        QString title;
        QString confirmLabel;
        QString emptyMessage;
        // The assets offered; a search narrows them by name.
        std::function<QList<Asset>()> assets;
    };
    static QCoro::Task<std::optional<QStringList>> showMany(Dependencies dependencies, ManyOptions options);
};
