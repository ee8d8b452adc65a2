/*
 * Runs the choice of a cover as a chain of coroutines that end in an asset id or nothing.
 * chooseCover() asks for the source and hands the answer to chooseCoverFrom(), which opens the
 * asset picker, or picks a file and imports it. pickCoverFor() starts that chain without waiting
 * for it and ties its callbacks to the life of an owner. The choice travels by value, so each
 * coroutine's frame holds its own copy across the waits.
 */
#include "cover_choice.h"

#include "api/import.h"
#include "asset_picker_dialog.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_state.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_scope.h"
#include "theme/theme_color_roles.h"

QCoro::Task<std::optional<QString>> chooseCover(CoverChoice choice)
{
    if (!choice.dialogs)
        co_return std::nullopt;
    auto ask = choice.dialogs->show(QStringLiteral("Quonta.TagsPage"), QStringLiteral("CoverSourceDialog"), {});
    const QVariant answer = co_await ask;
    // Only a text counts as an answer; anything else, such as an invalid QVariant, is taken as
    // backing out.
    if (answer.typeId() != QMetaType::QString)
        co_return std::nullopt;
    auto chosen = chooseCoverFrom(choice, answer.toString());
    co_return co_await chosen;
}

QCoro::Task<std::optional<QString>> chooseCoverFrom(CoverChoice choice, QString source)
{
    const AppLocalizations &texts = choice.localization ? choice.localization->current() : Localization::textsFor(nullptr);
    if (source == QLatin1String("library")) {
        auto pick = AssetPickerDialog::show(AssetPickerDialog::Dependencies{.scope = choice.scope, .dialogs = choice.dialogs}, {},
                                            texts.tagGroupEditorSelectCover());
        const std::optional<Asset> asset = co_await pick;
        co_return asset ? std::optional<QString>(asset->id) : std::nullopt;
    }
    // An unknown source ends here too. The dialog host is checked again because this function can
    // be called directly, and the host may have gone while the source was being asked for.
    if (source != QLatin1String("disk") || !choice.dialogs)
        co_return std::nullopt;
    auto pickFile = choice.dialogs->choosePath(QStringLiteral("Quonta.IconPicker"), QStringLiteral("IconFileDialog"), {}, false);
    const std::optional<QString> path = co_await pickFile;
    if (!path)
        co_return std::nullopt;
    if (choice.busy)
        choice.busy(true);
    // Stays empty when the import throws or returns no assets. The handler does not return, so a
    // caught failure still reaches busy(false) below.
    std::optional<QString> cover;
    try {
        auto import = api::importAssets({*path});
        const QList<Asset> imported = co_await import;
        // The new asset reaches the grid by the feed, as every import's does.
        if (!imported.isEmpty())
            cover = imported.first().id;
    } catch (const std::exception &e) {
        if (choice.toasts)
            choice.toasts->showMessage(fillMessage(texts.tagGroupEditorCoverImportFailed(), {{QStringLiteral("error"), QString::fromUtf8(e.what())}}));
    }
    if (choice.busy)
        choice.busy(false);
    co_return cover;
}

void pickCoverFor(QObject *owner, CoverChoice choice, std::function<void(QString)> chosen)
{
    [](QPointer<QObject> owner, CoverChoice choice, std::function<void(QString)> chosen) -> QCoro::Task<void> {
        auto busy = choice.busy;
        // The original callback is copied out first and then wrapped. The guard matters because
        // callbacks such as pickCoverInto()'s hold a raw editor pointer and references to its
        // fields, which must not be touched once the editor is destroyed.
        choice.busy = [owner, busy](bool on) {
            if (owner && busy)
                busy(on);
        };
        auto choosing = chooseCover(choice);
        const std::optional<QString> cover = co_await choosing;
        // After an import this comes later than busy(false), so an editor has cleared its `saving`
        // before it receives the cover.
        if (owner && cover)
            chosen(*cover);
    }(owner, std::move(choice), std::move(chosen));
}

IconPickerController::Dependencies iconPickerDependencies(const QPointer<AppScope> &scope, const QPointer<DialogHost> &dialogs,
                                                          const QPointer<Localization> &localization, const QPointer<Theme> &theme)
{
    IconPickerController::Dependencies deps;
    deps.dialogs = dialogs;
    deps.localization = localization;
    // The colours are worked out at each call, not here, from a QPointer that becomes null if the
    // theme is destroyed. The library path below, by contrast, is read once, and keeps its default
    // without a scope.
    deps.themeColors = [theme] { return themeColorRoles(theme); };
    if (scope)
        deps.libraryPath = RuntimeScope::of(*scope).libraryPathSyncProvider()->state();
    return deps;
}
