/*
 * Drives the web page that shows a 3D model, from starting its server to noticing that it has
 * stopped. assetShown() or a server coming back leads to open(), which starts a
 * BrowserModelViewer; pageLoaded() then starts the polling, where poll() emits queryPage() and
 * pageState() takes the answer. Three limits apply in turn: one for opening the page, one for the
 * model to load and one for each single query. Failures end in fail(), which releases the server
 * and keeps the reason. Each open() raises m_generation, so that answers meant for an earlier page
 * are dropped.
 */
#include "model3d_preview_state.h"

#include "asset_display_view_state.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/services/library_scoped_request.h"
#include "localization/localization.h"
#include "web_view_manager.h"

#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcModel3d, "quonta.display.model")

QString modelSourceRoute(const QString &fileName)
{
    // The ending is compared without case, so "Chair.GLB" is fetched as the file itself, while any
    // other name goes to the "preview-model" route.
    return fileName.toLower().endsWith(u".glb") ? QStringLiteral("file") : QStringLiteral("preview-model");
}

namespace {

// The component's script, read from the application's resources once per process.
const QByteArray &modelViewerScript()
{
    // The result of the first read is kept whatever it was; an empty one makes open() fail instead
    // of serving a page without its component.
    static const QByteArray script = [] {
        QFile file(QStringLiteral(":/quonta/model_viewer/model-viewer.min.js"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    return script;
}

QString stateText(QString answer)
{
    // The page's value may come back as JSON text.
    answer = answer.trimmed();
    // Takes "loaded" in quotes to the bare word that pageState() compares with. The size check
    // keeps a lone quote mark from counting as both the opening and the closing one.
    if (answer.size() >= 2 && answer.startsWith(u'"') && answer.endsWith(u'"'))
        answer = answer.mid(1, answer.size() - 2);
    return answer;
}

} // namespace

Model3dPreviewState::Model3dPreviewState(QObject *parent) : ViewerFollowingState(parent)
{
    m_pollTimer.setInterval(m_timing.poll);
    connect(&m_pollTimer, &QTimer::timeout, this, &Model3dPreviewState::poll);
    m_readyTimer.setSingleShot(true);
    connect(&m_readyTimer, &QTimer::timeout, this, [this] { fail("the web view did not open the page in time"); });
    m_queryTimer.setSingleShot(true);
    connect(&m_queryTimer, &QTimer::timeout, this, [this] {
        m_checking = false;
        fail("the page did not answer in time");
    });
    primeNotifier();
}

Model3dPreviewState::~Model3dPreviewState()
{
    // Following ends first, so that the viewer's signals no longer arrive during the teardown; the
    // raised generation makes isCurrent() refuse what is still under way.
    unfollow();
    ++m_generation;
    release();
}

void Model3dPreviewState::followed()
{
    keep(connect(m_viewer, &AssetDisplayViewState::previewPathChanged, this, &Model3dPreviewState::publish));
    keep(connect(m_viewer, &AssetDisplayViewState::encryptedChanged, this, &Model3dPreviewState::publish));
    // The page was given its texts once: a new language is handed to the open page too.
    if (QQmlEngine *engine = qmlEngine(this))
        if (Localization *language = quonta::providedToQml<Localization>(engine))
            keep(connect(language, &Localization::changed, this, &Model3dPreviewState::retext));
}

QHash<QString, QString> Model3dPreviewState::pageMessages(const AppLocalizations &texts)
{
    return {
        {QStringLiteral("loading"), texts.text(QStringLiteral("model3dLoading"))},
        {QStringLiteral("accessEnded"), texts.text(QStringLiteral("model3dAccessEnded"))},
        {QStringLiteral("controls"), texts.text(QStringLiteral("model3dControls"))},
        {QStringLiteral("unsupported"), texts.text(QStringLiteral("model3dUnsupported"))},
        {QStringLiteral("failed"), texts.text(QStringLiteral("model3dFailed"))},
        {QStringLiteral("noWebGl"), texts.select(QStringLiteral("webViewFailure"), QStringLiteral("webgl"))},
    };
}

void Model3dPreviewState::retext()
{
    if (!m_server)
        return;
    const QHash<QString, QString> messages = pageMessages(Localization::textsFor(this));
    // The server gets the texts as well as the open page, so both hold the same language. The "?."
    // in the script makes the call do nothing while the page has not defined the function.
    m_server->setMessages(messages);
    emit runScript(QStringLiteral("window.quontaModelTexts?.(%1)").arg(QString::fromUtf8(BrowserModelViewer::messagesJson(messages))));
}

// A start that failed, the server being down or gone, is tried again as the server comes back.
void Model3dPreviewState::serverStateChanged()
{
    // fail() has already dropped the server, so a failed asset qualifies, while one that is
    // loading or shown is left alone.
    if (m_failed && !m_server && !m_assetId.isEmpty())
        open();
}

void Model3dPreviewState::assetShown()
{
    const std::optional<Asset> &asset = m_viewer ? m_viewer->asset() : std::nullopt;
    // The viewer may report the same asset again; comparing ids keeps the running page from being
    // restarted, which would lose the user's view of the model.
    if (!asset || asset->id == m_assetId)
        return;
    m_assetId = asset->id;
    m_fileName = asset->filename;
    open();
}

QString Model3dPreviewState::failurePicture() const
{
    // An encrypted asset gets no fallback picture, even if the viewer has a preview path for it.
    if (!m_viewer || m_viewer->encrypted())
        return {};
    return m_viewer->previewPath();
}

// True only while the same opening, the same shown asset and the same library all still hold. The
// server is given this check as a callback, so leaving the asset or switching the library ends the
// page's claim to the model.
bool Model3dPreviewState::isCurrent(quint64 generation, const QString &libraryId, const QString &assetId) const
{
    if (generation != m_generation || !m_viewer || m_viewer->shownId() != assetId)
        return false;
    try {
        return engineCurrentLibraryId() == libraryId;
    } catch (const std::exception &) {
        // Without a readable current library there is nothing to match against, so the answer is
        // no.
        return false;
    }
}

void Model3dPreviewState::open()
{
    // Raised before release(), so that whatever the teardown sets off already counts as belonging
    // to the past opening.
    const quint64 generation = ++m_generation;
    release();
    m_loading = true;
    m_failed = false;
    m_failureReason.clear();
    m_rotating = false;
    m_viewReady = false;
    publish();
    if (!m_scope || m_assetId.isEmpty())
        return fail("no asset");
    if (!WebviewManager::available())
        return fail("the browser engine does not start here", WebviewManager::refusal());
    try {
        const QString libraryId = engineCurrentLibraryId();
        const QString base = RuntimeScope::of(*m_scope).localServerStateProvider()->baseUrlText();
        if (base.isEmpty())
            throw std::logic_error("Local server unavailable");
        // The id is percent-encoded because it becomes one path segment; a "/" in it would
        // otherwise change the route.
        const QString id = QString::fromUtf8(QUrl::toPercentEncoding(m_assetId));
        const AppLocalizations &texts = Localization::textsFor(this);
        BrowserModelViewer::Setup setup;
        setup.modelUri = QUrl(base + QStringLiteral("/api/assets/") + id + u'/' + modelSourceRoute(m_fileName));
        setup.accessUri = QUrl(base + QStringLiteral("/api/assets/") + id);
        LibraryHeadersSource source = RuntimeScope::of(*m_scope).desktopSessions()->headersSource();
        // The headers are asked for at each call but for the library noted at opening, so a later
        // switch does not bring in another library's headers.
        setup.headers = [source, libraryId]() { return source(libraryId); };
        // The callback can outlive this object, so it holds a guarded pointer and answers false
        // once the object is gone.
        QPointer<Model3dPreviewState> self(this);
        const QString assetId = m_assetId;
        setup.isCurrent = [self, generation, libraryId, assetId] { return self && self->isCurrent(generation, libraryId, assetId); };
        setup.messages = pageMessages(texts);
        setup.script = modelViewerScript();
        if (setup.script.isEmpty())
            throw std::runtime_error("the model component's script is missing");
        m_server = BrowserModelViewer::start(std::move(setup));
    } catch (const std::exception &e) {
        qCInfo(lcModel3d) << "3D viewer initialization failed (" << e.what() << ")";
        return fail("start");
    }
    // The web view opens the page now; it has this long to load it.
    m_readyTimer.start(m_timing.viewReady);
    publish();
}

void Model3dPreviewState::pageLoaded(bool ok)
{
    // A load reported after a failure, or a second one for the same page, must not restart the
    // deadline.
    if (!m_server || m_viewReady || m_failed)
        return;
    m_readyTimer.stop();
    if (!ok)
        return fail("the page did not load");
    m_viewReady = true;
    // Measured on the steady clock, so a change of the system time neither shortens nor extends
    // the wait.
    m_loadDeadline = std::chrono::steady_clock::now() + m_timing.loadDeadline;
    m_pollTimer.setInterval(m_timing.poll);
    m_pollTimer.start();
}

void Model3dPreviewState::poll()
{
    // Only one query is out at a time; a tick that finds one unanswered does nothing and leaves
    // the query timer to decide.
    if (m_checking || !m_server || !m_viewReady)
        return;
    m_checking = true;
    m_queryTimer.start(m_timing.query);
    emit queryPage(int(m_generation));
}

void Model3dPreviewState::pageState(int generation, const QString &answer)
{
    // An answer counts only for the present opening and while a query is waiting, so one that
    // arrives after a timeout is ignored.
    if (quint64(generation) != m_generation || !m_checking)
        return;
    m_checking = false;
    m_queryTimer.stop();
    QString state = stateText(answer);
    QString problem;
    // The page may add a cause after a space: "error webgl" becomes the state "error" and the
    // problem "webgl".
    if (const qsizetype space = state.indexOf(u' '); space >= 0) {
        problem = state.mid(space + 1);
        state.truncate(space);
    }
    // The deadline applies only while loading. Past it, even "loaded" is treated as an error; a
    // model already shown is not affected.
    if (m_loading && std::chrono::steady_clock::now() >= m_loadDeadline)
        state = QStringLiteral("error");
    if (state != u"loaded" && state != u"error")
        return;
    const bool failedNow = state == u"error";
    // Polling goes on after the model has loaded. Repeated "loaded" answers end here, while a
    // later "error" still gets through and fails the view.
    if (!m_loading && failedNow == m_failed)
        return;
    qCDebug(lcModel3d) << (failedNow ? "3D viewer model failed" : "3D viewer model loaded");
    if (failedNow)
        return fail("the page stopped", problem == u"webgl" ? problem : QString());
    m_loading = false;
    publish();
}

void Model3dPreviewState::fail(const char *why, QString reason)
{
    qCDebug(lcModel3d) << "3D viewer failed:" << why;
    release();
    m_loading = false;
    m_failed = true;
    m_failureReason = std::move(reason);
    publish();
}

// Safe to call with nothing open, as open(), fail() and the destructor do: the timers stop in any
// case and the rest depends on a server being there.
void Model3dPreviewState::release()
{
    m_pollTimer.stop();
    m_readyTimer.stop();
    m_queryTimer.stop();
    m_checking = false;
    if (m_server) {
        emit runScript(QStringLiteral("window.quontaModelStop?.()"));
        // Taken out of the member before closing, so that code run by close() or publish() already
        // finds no server.
        std::unique_ptr<BrowserModelViewer> server = std::move(m_server);
        server->close();
        publish(); // the page address goes, and with it the web view
    }
}

void Model3dPreviewState::toggleRotation()
{
    // The rotation function is called without "?.", so the script is sent only once the page has
    // reported its model as loaded.
    if (m_loading || m_failed)
        return;
    m_rotating = !m_rotating;
    publish();
    emit runScript(QStringLiteral("window.quontaModelRotation(%1)").arg(m_rotating ? u"true" : u"false"));
}
