// The details pane over a real engine and a temporary library, in an offscreen window: what the
// pane's tests share (the library's assets, the window's scope, the panel and its dialogs, the
// grid's selection, the window's language).
#pragma once

#include "../widgets/offscreen_stage.h"
#include "features/asset_details/asset_details_panel_state.h"
#include "support/temporary_libraries.h"
#include "support/window_feed.h"

#include "api/assets/read.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_selection.h"
#include "core/grid/grid_state.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"
#include "core/utils/preferences_store.h"
#include "localization/localization.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"

#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// How long a step may take on a machine running the whole suite at once: it bounds a wait, it
// does not slow one that passes.
inline constexpr int kWait = 15000;

inline Asset stored(const QString &id) { return quonta::waitFor(api::getAssetById(id)).value(); }

class DetailsPanelFixture : public QObject {
protected:
    quonta_test::TemporaryLibraries m_libraries;
    OffscreenStage m_stage;
    QTemporaryDir m_home;
    std::shared_ptr<PreferencesStore> m_preferences;
    std::unique_ptr<AppScope> m_scope;
    std::unique_ptr<quonta_test::WindowFeed> m_feed; // goes before the scope it hears
    std::unique_ptr<DialogHost> m_dialogs;
    // What the next dialog answers (by its QML type).
    QHash<QString, QVariant> m_answers;
    QStringList m_ids;
    QQuickItem *m_panel = nullptr;

    // The open library as start-up reports it (pictures find their files from then on), the
    // window of `size` and `panelQml` placed on it with dialogs answered by `responder`, showing
    // the library's assets. False when the window or the panel could not be made.
    [[nodiscard]] bool openPanel(QSize size, const QByteArray &panelQml, DialogHost::Responder responder)
    {
        m_preferences = std::make_shared<PreferencesStore>(m_home.filePath(QStringLiteral("preferences.json")));
        m_scope = std::make_unique<AppScope>(AppScope::Stores{.preferences = m_preferences});
        RuntimeScope::of(*m_scope).bridgeInitializationProvider()->markInitialized();
        quonta::waitFor(RuntimeScope::of(*m_scope).libraryPathProvider()->future());
        // What the engine's writes changed reaches the panel as it does in the program.
        m_feed = std::make_unique<quonta_test::WindowFeed>(*m_scope);
        if (!m_stage.open(size))
            return false;
        m_dialogs = std::make_unique<DialogHost>(DialogHost::Dependencies{
            .overlay = [this] { return m_stage.stage(); }, .responder = std::move(responder), .preferences = m_preferences});
        m_panel = m_stage.place("import Quonta.AssetDetails\n" + panelQml);
        if (!m_panel)
            return false;
        m_panel->setProperty("scope", QVariant::fromValue(m_scope.get()));
        m_panel->setProperty("dialogs", QVariant::fromValue(m_dialogs.get()));
        showLibrary();
        return true;
    }

    AssetDetailsPanelState *state() const { return m_panel->property("panelState").value<AssetDetailsPanelState *>(); }
    GridSelectionNotifier *selection() const { return GridScope::of(*m_scope).gridSelectionProvider(); }
    QuontaSnackBar *toasts() { return m_stage.ui().snackBar(); }

    void showInGrid(QList<Asset> assets)
    {
        // What the earlier writes changed lands first, or its page request would replace these.
        QVERIFY(m_feed->settle());
        const qint64 count = assets.size();
        GridScope::of(*m_scope).assetGridProvider()->setLoadedAssets(std::move(assets), count);
    }
    void showLibrary()
    {
        QList<Asset> assets;
        for (const QString &id : std::as_const(m_ids))
            assets << stored(id);
        showInGrid(assets);
    }
    // The grid as its pages hold the library: records with tag names only, no tags by group
    // and no folders.
    void showLibraryAsPages()
    {
        QList<Asset> assets;
        for (const QString &id : std::as_const(m_ids)) {
            Asset a = stored(id);
            QList<QString> names;
            for (const auto &[group, tags] : a.groupedTags)
                for (const Tag &t : tags)
                    names << t.name;
            a.tagCount = quint32(names.size());
            a.tagNames = std::move(names);
            a.groupedTags = {};
            a.folders = {};
            assets << a;
        }
        showInGrid(assets);
    }
    void select(const QString &id)
    {
        QVERIFY(m_feed->settle());
        selection()->select(id);
        SelectionScope::of(*m_scope).selectedAssetProvider()->selectAsset(stored(id));
        QTRY_COMPARE_WITH_TIMEOUT(state()->assetId(), id, kWait);
    }
    QQuickItem *item(const char *name) const
    {
        QQuickItem *found = childNamed(m_panel, QLatin1String(name));
        if (!found)
            qFatal("No item %s in the panel", name);
        return found;
    }
    void french(bool on) { m_stage.ui().localization()->apply(on ? QStringLiteral("fr") : QStringLiteral("en")); }
};
