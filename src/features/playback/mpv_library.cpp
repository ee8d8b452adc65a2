/*
 * Binds libmpv's C functions at run time. load opens the shared library and fills a table of
 * function pointers, noting any failure as text; get runs it once and then either returns the
 * table or throws that text as an MpvError.
 */
#include "mpv_library.h"

#include "mpv_player.h"

#include <QLibrary>

namespace {

// The loaded entry points, or the reason they could not be loaded.
struct Loaded {
    // Complete only when failure is empty, which get checks before handing it out.
    MpvLibrary library;
    QString failure;
};

template<class F>
void resolve(QLibrary &lib, F &into, const char *name, QStringList &missing)
{
    // The pointer type comes from the table's member, not from the symbol, so the name passed must
    // belong to that member; the compiler cannot check the pair.
    into = reinterpret_cast<F>(lib.resolve(name));
    if (!into)
        missing.append(QString::fromLatin1(name));
}

Loaded load()
{
    Loaded out;
    // Loaded once and never unloaded: players and render contexts of any window may still use it.
    QLibrary lib(QStringLiteral("mpv"), QUONTA_MPV_SO_VERSION);
    // Has to be set before load() to take effect.
    lib.setLoadHints(QLibrary::PreventUnloadHint);
    if (!lib.load()) {
        out.failure = QStringLiteral("libmpv could not be loaded: ") + lib.errorString();
        return out;
    }
    MpvLibrary &m = out.library;
    QStringList missing;
    resolve(lib, m.create, "mpv_create", missing);
    resolve(lib, m.initialize, "mpv_initialize", missing);
    resolve(lib, m.terminateDestroy, "mpv_terminate_destroy", missing);
    resolve(lib, m.setOptionString, "mpv_set_option_string", missing);
    resolve(lib, m.observeProperty, "mpv_observe_property", missing);
    resolve(lib, m.requestLogMessages, "mpv_request_log_messages", missing);
    resolve(lib, m.setWakeupCallback, "mpv_set_wakeup_callback", missing);
    resolve(lib, m.waitEvent, "mpv_wait_event", missing);
    resolve(lib, m.commandAsync, "mpv_command_async", missing);
    resolve(lib, m.setPropertyAsync, "mpv_set_property_async", missing);
    resolve(lib, m.getPropertyAsync, "mpv_get_property_async", missing);
    resolve(lib, m.errorString, "mpv_error_string", missing);
    resolve(lib, m.renderContextCreate, "mpv_render_context_create", missing);
    resolve(lib, m.renderContextSetUpdateCallback, "mpv_render_context_set_update_callback", missing);
    resolve(lib, m.renderContextUpdate, "mpv_render_context_update", missing);
    resolve(lib, m.renderContextRender, "mpv_render_context_render", missing);
    resolve(lib, m.renderContextFree, "mpv_render_context_free", missing);
    // Checked after all lookups, so the message lists every missing name at once.
    if (!missing.isEmpty())
        out.failure = QStringLiteral("libmpv lacks %1").arg(missing.join(QStringLiteral(", ")));
    return out;
}

} // namespace

const MpvLibrary &MpvLibrary::get()
{
    // A static local is initialised once even when threads race. A failure is kept as well: later
    // calls throw the same text without another attempt to load.
    static const Loaded loaded = load();
    if (!loaded.failure.isEmpty())
        throw MpvError(loaded.failure);
    return loaded.library;
}
