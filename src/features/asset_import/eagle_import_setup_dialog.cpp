/*
 * Collects the source library and, for a new library, its name and parent folder, then has the
 * manifest written and keeps the resulting plan. The invokables start coroutines: both choosers go
 * through pickFolder, and finishSetup checks the input, converts and sets m_plan. m_analyzing
 * refuses folder choices and a second conversion while one runs. show owns the setup object and
 * deletes it once the dialog has answered, so the coroutines must check that it still exists after
 * each wait.
 */
#include "eagle_import_setup_dialog.h"

#include "api/eagle.h"
#include "core/utils/app_exception.h"
#include "localization/app_localizations.h"
#include "localization/localization.h"
#include "widgets/qml_dialog.h"

#include <QFileInfo>
#include <QQuickItem>

EagleImportSetup::EagleImportSetup(Dependencies dependencies, bool createNewLibrary, std::optional<EagleImportPlan> initialPlan,
                                   QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_createNew(createNewLibrary), m_initial(std::move(initialPlan))
{
    // An earlier plan fills the fields again. m_initial is kept as well, because finishSetup
    // compares the source with it to reuse the manifest.
    if (m_initial) {
        m_source = m_initial->sourcePath;
        m_destination = m_initial->destinationParentPath.value_or(QString());
        m_name = m_initial->libraryName.value_or(QString());
    }
}

QString EagleImportSetup::suggestedName(const QString &path)
{
    if (path.isEmpty())
        return {};
    // "/a/Pets.library" and "/a/Pets.library/" both give "Pets". The match is case-sensitive and
    // removes one ending, so "Pets.library.library" gives "Pets.library".
    static const QString ending = QStringLiteral(".library");
    QString name = QFileInfo(path).fileName();
    if (name.isEmpty()) // a path ending in a separator
        name = QFileInfo(path.chopped(1)).fileName();
    return name.endsWith(ending) ? name.chopped(ending.size()) : name;
}

void EagleImportSetup::setLibraryName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    // Editing the name withdraws the message of the last failed attempt.
    if (!m_error.isEmpty())
        m_error.clear();
    m_notifier.publish(*this);
}

// The tasks are not awaited; the view learns the outcome from the properties and from finished.
void EagleImportSetup::selectSource() { chooseSource(); }
void EagleImportSetup::selectDestination() { chooseDestination(); }
void EagleImportSetup::continueSetup() { finishSetup(); }

QCoro::Task<std::optional<QString>> EagleImportSetup::pickFolder(QString title)
{
    if (m_analyzing || !m_deps.pickFolder)
        co_return std::nullopt;
    QPointer<EagleImportSetup> self(this);
    auto picking = m_deps.pickFolder(std::move(title));
    const std::optional<QString> folder = co_await picking;
    // Nothing chosen, or the step went away meanwhile.
    co_return self ? folder : std::nullopt;
}

QCoro::Task<void> EagleImportSetup::chooseSource()
{
    auto picking = pickFolder(m_deps.texts().eagleSetupSourcePlaceholder());
    const std::optional<QString> folder = co_await picking;
    // pickFolder also answers nothing when this object is gone, so no member may be touched before
    // this test.
    if (!folder)
        co_return;
    // Worked out before m_source changes. If the last source was Pets.library and the name is
    // still "Pets", choosing Cats.library makes it "Cats", while "My pets" stays.
    const QString previous = suggestedName(m_source);
    m_source = *folder;
    m_error.clear();
    // A name the user typed stays; an empty one or the last suggestion follows the library.
    if (m_createNew && (m_name.trimmed().isEmpty() || m_name.trimmed() == previous))
        m_name = suggestedName(*folder);
    m_notifier.publish(*this);
}

QCoro::Task<void> EagleImportSetup::chooseDestination()
{
    auto picking = pickFolder(m_deps.texts().eagleSetupDestinationPlaceholder());
    const std::optional<QString> folder = co_await picking;
    if (!folder)
        co_return;
    m_destination = *folder;
    m_error.clear();
    m_notifier.publish(*this);
}

QCoro::Task<void> EagleImportSetup::finishSetup()
{
    if (m_analyzing)
        co_return;
    const AppLocalizations &texts = m_deps.texts();
    // Taken now, because the name can still be edited during the conversion and the plan keeps the
    // values that were checked.
    const QString source = m_source;
    const QString name = m_name.trimmed();
    if (source.isEmpty()) {
        m_error = texts.eagleSetupNeedSource();
        m_notifier.publish(*this);
        co_return;
    }
    // The name is trimmed, so one made of spaces counts as missing. Without a new library neither
    // field is needed.
    if (m_createNew && (m_destination.isEmpty() || name.isEmpty())) {
        m_error = texts.eagleSetupNeedDestination();
        m_notifier.publish(*this);
        co_return;
    }
    QPointer<EagleImportSetup> self(this);
    // Set before the first wait, so a second "Continue" returns at the top.
    m_analyzing = true;
    m_error.clear();
    m_notifier.publish(*this);
    try {
        QString manifest;
        // An unchanged library whose manifest is still there is not converted again.
        if (m_initial && m_initial->sourcePath == source && QFileInfo(m_initial->manifestPath).isFile()) {
            manifest = m_initial->manifestPath;
        } else {
            // show has no default for this function, so its absence is thrown here and shown to
            // the user like a failed conversion.
            if (!m_deps.newManifestPath)
                throw StateError(QStringLiteral("No folder for the manifest"));
            manifest = m_deps.newManifestPath();
            auto converting = m_deps.convert(source, manifest);
            co_await converting;
        }
        if (!self)
            co_return; // closed meanwhile: nothing more
        // Without a new library the destination and name are absent rather than empty. The plan
        // must be set before finished is emitted, since the view closes on that signal and show
        // then reads the plan.
        m_plan = EagleImportPlan{source, manifest, m_createNew ? std::optional(m_destination) : std::nullopt,
                                 m_createNew ? std::optional(name) : std::nullopt};
        m_analyzing = false;
        m_notifier.publish(*this);
        emit finished();
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        // Cleared on failure too, so the user can choose another folder or try again.
        m_analyzing = false;
        // A folder that is no such library is said in the user's language; other failures give
        // the engine's own words.
        const QString reason = failureCode(e) == EngineErrorCode::notALibrary ? m_deps.texts().eagleSetupNotALibrary() : ::errorText(e);
        m_error = fillMessage(m_deps.texts().eagleSetupFailed(), {{QStringLiteral("error"), reason}});
        m_notifier.publish(*this);
    }
}

namespace EagleImportSetupDialog {

QCoro::Task<std::optional<EagleImportPlan>> show(DialogHost *dialogs, EagleImportSetup::Dependencies deps, bool createNewLibrary,
                                                 std::optional<EagleImportPlan> initialPlan)
{
    if (!dialogs)
        co_return std::nullopt;
    // The default functions below hold the host weakly, as they may be called after the window's
    // dialogs are gone.
    QPointer<DialogHost> host(dialogs);
    if (!deps.pickFolder)
        deps.pickFolder = [host](QString title) -> QCoro::Task<std::optional<QString>> {
            if (!host)
                co_return std::nullopt;
            co_return co_await host->pickFolder(std::move(title));
        };
    if (!deps.convert)
        deps.convert = [](QString source, QString manifest) -> QCoro::Task<void> {
            auto call = api::generateEagleQimport({.eagleLibraryPath = source, .outputManifestPath = manifest});
            co_await call;
        };
    if (!deps.texts)
        deps.texts = [host]() -> const AppLocalizations & { return Localization::textsFor(host ? host->overlay() : nullptr); };
    // The step goes with the dialog: a closed dialog drops a conversion still running.
    auto *setup = new EagleImportSetup(std::move(deps), createNewLibrary, std::move(initialPlan));
    // The setup has no parent, so this coroutine has to delete it; the guarded pointer turns null
    // if something else did so first.
    QPointer<EagleImportSetup> owned(setup);
    auto asked = dialogs->show(QStringLiteral("Quonta.AssetImport"), QStringLiteral("EagleImportSetupDialog"),
                               {{QStringLiteral("setup"), QVariant::fromValue(setup)}});
    const QVariant answer = co_await asked;
    std::optional<EagleImportPlan> plan;
    if (owned) {
        // A closed dialog gives an invalid value, which converts to false, so no plan is returned
        // even if one was ready.
        if (answer.toBool())
            plan = owned->plan();
        // Deferred, because the dialog may close while finishSetup is still emitting finished on
        // this object.
        owned->deleteLater();
    }
    co_return plan;
}

} // namespace EagleImportSetupDialog
