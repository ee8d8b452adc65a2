#include "page_states.h"

#include "core/app_settings/app_settings_scope.h"
#include "core/app_settings/settings_providers.h"
#include "core/providers/app_scope.h"
#include "core/settings/settings_scope.h"
#include "features/help_center/help_center_dialog.h"
#include "features/icon_picker/icon_picker_dialog.h"
#include "features/library_merge/library_merge_dialog.h"
#include "localization/localization.h"
#include "features/settings/logic/settings_rules.h"
#include "theme/theme.h"
#include "theme/theme_color_roles.h"
#include "theme/theme_notifier.h"
#include "widgets/qml_dialog.h"

#include <QDesktopServices>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QUrl>

Q_DECLARE_LOGGING_CATEGORY(lcSettingsPages)

namespace {

QCoro::Task<void> done()
{
    co_return;
}

const AppLocalizations &textsOf(const QObject *object)
{
    return Localization::textsFor(object);
}

// A field of a notifier that loads one state: its value (the default while nothing is loaded)
// and its setter.
template<class N, class S, class V, class A>
std::pair<std::function<QVariant()>, std::function<QCoro::Task<void>(QVariant)>> stateField(N *notifier, V S::*member,
                                                                                          QCoro::Task<void> (N::*setter)(A))
{
    QPointer<N> p(notifier);
    auto get = [p, member]() -> QVariant {
        const S state = p ? p->peek().valueOr(S{}) : S{};
        return QVariant::fromValue(state.*member);
    };
    auto set = [p, setter](QVariant value) -> QCoro::Task<void> {
        if (!p)
            return done();
        return ((*p).*setter)(value.value<A>());
    };
    return {get, set};
}

template<class E, size_t N>
QVariant enumText(E value, const std::pair<E, const char *> (&names)[N])
{
    return StoredValue::enumName(value, names);
}

} // namespace

// ---- General

void GeneralSettingsPageState::attach(SettingsScope &settings)
{
    Settings *s = settings.settingsProvider();
    m_settings = s;
    follow(s, &Settings::stateChanged);
    AppScope *appScope = scope();
    DesktopClosePolicyController *close = AppSettingsScope::of(*appScope).desktopClosePolicyProvider();
    follow(close, &AsyncProviderBase::stateChanged);
    close->read();
    QPointer<Settings> ps(s);
    QPointer<DesktopClosePolicyController> pc(close);
    QPointer<GeneralSettingsPageState> self(this);

    addField(QStringLiteral("language"), {[this] {
                                              switch (appLanguageOptionFor(cached(QStringLiteral("app.locale")))) {
                                              case AppLanguageOption::english: return QStringLiteral("english");
                                              case AppLanguageOption::french: return QStringLiteral("french");
                                              case AppLanguageOption::system: break;
                                              }
                                              return QStringLiteral("system");
                                          },
                                          [ps, self](QVariant v) -> QCoro::Task<void> {
                                              const QString choice = v.toString();
                                              const AppLanguageOption option = choice == QLatin1String("english") ? AppLanguageOption::english
                                                                               : choice == QLatin1String("french") ? AppLanguageOption::french
                                                                                                                   : AppLanguageOption::system;
                                              const std::optional<QString> code = localeCodeFor(option);
                                              if (!ps)
                                                  return done();
                                              return [](QPointer<Settings> s, QPointer<GeneralSettingsPageState> page,
                                                        std::optional<QString> code) -> QCoro::Task<void> {
                                                  auto write = s->setAppLocale(code ? std::optional<QLocale>(QLocale(*code)) : std::nullopt);
                                                  co_await write;
                                                  // The window's texts follow at once.
                                                  QQmlEngine *engine = page ? qmlEngine(page.data()) : nullptr;
                                                  if (Localization *l = engine ? quonta::providedToQml<Localization>(engine) : nullptr)
                                                      l->apply(code);
                                              }(ps, self, code);
                                          }});
    addField(QStringLiteral("closePolicy"),
             {[pc] {
                  const DesktopClosePolicy policy =
                      pc ? pc->peek().valueOr(DesktopClosePolicy::keepRunningInBackground) : DesktopClosePolicy::keepRunningInBackground;
                  return QVariant(storageValue(policy));
              },
              [pc](QVariant v) -> QCoro::Task<void> {
                  if (!pc)
                      return done();
                  return pc->setPolicy(desktopClosePolicyFromStorage(v.toString()));
              }});
    addField(QStringLiteral("openBehavior"),
             {[this] { return QVariant(storageValue(LibraryOpenBehavior(m_openBehavior.value_or(0)))); },
              [self, appScope = QPointer<AppScope>(appScope)](QVariant v) -> QCoro::Task<void> {
                  if (!appScope)
                      return done();
                  const LibraryOpenBehavior behavior = libraryOpenBehaviorFromStorage(v.toString());
                  return [](QPointer<GeneralSettingsPageState> page, QPointer<AppScope> s, LibraryOpenBehavior b) -> QCoro::Task<void> {
                      const GlobalSettingsRepository &repository = AppSettingsScope::of(*s).globalSettingsRepositoryProvider();
                      auto write = repository.setLibraryOpenBehavior(b);
                      co_await write;
                      if (page)
                          page->m_openBehavior = int(b);
                  }(self, appScope, behavior);
              }});
    addField(QStringLiteral("libraryIcon"), {[this] { return QVariant(cached(QStringLiteral("library.icon")).value_or(QString())); }, {}});
    addField(QStringLiteral("libraryIconColor"), {[this] {
                                                     const auto text = cached(QStringLiteral("library.icon.color"));
                                                     const auto rgb = text ? StoredValue::parseInt(*text) : std::nullopt;
                                                     return rgb ? QVariant(QColor::fromRgba(QRgb(quint32(*rgb)))) : QVariant();
                                                 },
                                                 {}});
    addField(QStringLiteral("alwaysShowImportDialog"),
             {[this] { return QVariant(!cached(QStringLiteral("default_import_mode")).has_value()); },
              [ps](QVariant v) -> QCoro::Task<void> {
                  if (!ps)
                      return done();
                  return v.toBool() ? ps->clearDefaultImportMode() : ps->setDefaultImportMode(ImportMode::managed);
              }});
    addField(QStringLiteral("importMode"),
             {[this] {
                  return QVariant(cached(QStringLiteral("default_import_mode")) == QStringLiteral("referenced") ? QStringLiteral("referenced")
                                                                                                                 : QStringLiteral("managed"));
              },
              [ps](QVariant v) -> QCoro::Task<void> {
                  if (!ps)
                      return done();
                  return ps->setDefaultImportMode(v.toString() == QLatin1String("referenced") ? ImportMode::referenced : ImportMode::managed);
              }});
    addField(QStringLiteral("createFolder"), {[this] { return QVariant(cached(QStringLiteral("default_create_folder")) != QStringLiteral("false")); },
                                              [ps](QVariant v) -> QCoro::Task<void> {
                                                  if (!ps)
                                                      return done();
                                                  return ps->setDefaultCreateFolder(v.toBool());
                                              }});
    addField(QStringLiteral("duplicateDepth"),
             {[ps] {
                  switch (ps ? ps->getCachedDuplicateDetectionDepth() : DuplicateDetectionDepthPreference::fast) {
                  case DuplicateDetectionDepthPreference::balanced: return QStringLiteral("balanced");
                  case DuplicateDetectionDepthPreference::deep: return QStringLiteral("deep");
                  case DuplicateDetectionDepthPreference::fast: break;
                  }
                  return QStringLiteral("fast");
              },
              [ps](QVariant v) -> QCoro::Task<void> {
                  if (!ps)
                      return done();
                  const QString d = v.toString();
                  return ps->setDuplicateDetectionDepth(d == QLatin1String("deep")       ? DuplicateDetectionDepthPreference::deep
                                                        : d == QLatin1String("balanced") ? DuplicateDetectionDepthPreference::balanced
                                                                                         : DuplicateDetectionDepthPreference::fast);
              }});
    addField(QStringLiteral("duplicateThreshold"), {[ps] { return QVariant(ps ? ps->getCachedDuplicateConfidenceThreshold() : 75); },
                                                    [ps](QVariant v) -> QCoro::Task<void> {
                                                        if (!ps)
                                                            return done();
                                                        return ps->setDuplicateConfidenceThreshold(int(std::lround(v.toDouble())));
                                                    }});
    load();
}

std::optional<QString> GeneralSettingsPageState::cached(const QString &key) const
{
    auto *s = qobject_cast<Settings *>(m_settings.data());
    return s ? s->state().getSetting(key) : std::nullopt;
}

QCoro::Task<void> GeneralSettingsPageState::load()
{
    QPointer<GeneralSettingsPageState> self(this);
    QPointer<Settings> s(qobject_cast<Settings *>(m_settings.data()));
    QPointer<AppScope> appScope(scope());
    if (!s || !appScope)
        co_return;
    co_await s->getAppLocale();
    if (s)
        co_await s->getDefaultImportMode();
    if (s)
        co_await s->getDefaultCreateFolder();
    if (s)
        co_await s->getDuplicateDetectionDepth();
    if (s)
        co_await s->getDuplicateConfidenceThreshold();
    if (s)
        co_await s->getLibraryIcon();
    if (s)
        co_await s->getLibraryIconColor();
    if (!appScope)
        co_return;
    LibraryOpenBehavior behavior = LibraryOpenBehavior::ask;
    try {
        auto read = AppSettingsScope::of(*appScope).globalSettingsRepositoryProvider().getLibraryOpenBehavior();
        behavior = co_await read;
    } catch (const std::exception &e) {
        qCWarning(lcSettingsPages).noquote() << "Failed to read the library open behaviour: " + ::errorText(e);
    }
    if (!self)
        co_return;
    self->m_openBehavior = int(behavior);
    self->bump();
}

QString GeneralSettingsPageState::libraryPath() const
{
    AppScope *s = scope();
    return s ? s->libraryPath() : QString();
}

bool GeneralSettingsPageState::closePolicyLoading() const
{
    AppScope *s = scope();
    return !s || AppSettingsScope::of(*s).desktopClosePolicyProvider()->isLoading();
}

bool GeneralSettingsPageState::closePolicyFailed() const
{
    AppScope *s = scope();
    return s && AppSettingsScope::of(*s).desktopClosePolicyProvider()->hasError();
}

QString GeneralSettingsPageState::websiteUrl() const { return QStringLiteral(QUONTA_WEBSITE_URL); }
QString GeneralSettingsPageState::storeUrl() const { return QStringLiteral(QUONTA_STORE_URL); }
QString GeneralSettingsPageState::appVersion() const { return QStringLiteral(QUONTA_APP_VERSION); }

void GeneralSettingsPageState::chooseLibraryIcon()
{
    [](QPointer<GeneralSettingsPageState> self) -> QCoro::Task<void> {
        if (!self || !self->context() || !self->scope())
            co_return;
        IconPickerController::Dependencies deps;
        deps.dialogs = self->context()->dialogs();
        deps.libraryPath = self->libraryPath();
        QQmlEngine *engine = qmlEngine(self.data());
        deps.localization = engine ? quonta::providedToQml<Localization>(engine) : nullptr;
        QPointer<Theme> theme = engine ? quonta::providedToQml<Theme>(engine) : nullptr;
        deps.themeColors = [theme] { return themeColorRoles(theme.data()); };
        IconPickerController::Options options;
        const QVariant color = self->value(QStringLiteral("libraryIconColor"));
        if (color.isValid())
            options.currentColor = color.value<QColor>();
        const QString icon = self->value(QStringLiteral("libraryIcon")).toString();
        if (!icon.isEmpty())
            options.currentIconId = icon;
        auto show = IconPickerDialog::show(deps, options);
        const std::optional<IconPickerResult> result = co_await show;
        if (!self || !result || !self->scope())
            co_return;
        Settings *s = SettingsScope::of(*self->scope()).settingsProvider();
        std::optional<QString> iconId = result->iconId;
        if (iconId && iconId->isEmpty())
            iconId.reset();
        self->run(QStringLiteral("libraryIcon"), s->setLibraryIcon(iconId, result->color));
    }(this);
}

void GeneralSettingsPageState::mergeLibrary()
{
    if (!context())
        return;
    LibraryMergeController::Dependencies deps;
    deps.dialogs = context()->dialogs();
    deps.refresh = context()->dependencies().refreshLibrary;
    LibraryMergeDialog::show(std::move(deps));
}

void GeneralSettingsPageState::openHelpCenter(int section)
{
    HelpCenterDialog::open(this, HelpCenterSection(section));
}

void GeneralSettingsPageState::openUrl(const QString &url) const
{
    const QUrl parsed(url);
    if (!parsed.isValid() || !QDesktopServices::openUrl(parsed))
        qCWarning(lcSettingsPages).noquote() << "Could not launch " + url;
}

void GeneralSettingsPageState::resetApplication()
{
    [](QPointer<GeneralSettingsPageState> self) -> QCoro::Task<void> {
        if (!self || !self->context() || !self->context()->dialogs() || !self->scope())
            co_return;
        const AppLocalizations &texts = textsOf(self.data());
        QVariantMap properties;
        properties.insert(QStringLiteral("title"), texts.text(QStringLiteral("settingsResetAppTitle")));
        properties.insert(QStringLiteral("message"), texts.text(QStringLiteral("settingsResetAppMessage")));
        properties.insert(QStringLiteral("confirmLabel"), texts.text(QStringLiteral("settingsResetAppConfirm")));
        properties.insert(QStringLiteral("cancelLabel"), texts.text(QStringLiteral("settingsCancel")));
        properties.insert(QStringLiteral("isDestructive"), false);
        auto ask = self->context()->dialogs()->show(QStringLiteral("Quonta.Widgets"), QStringLiteral("GlassConfirmationDialog"), properties);
        const QVariant answer = co_await ask;
        if (!self || !self->scope() || !(answer.typeId() == QMetaType::Bool && answer.toBool()))
            co_return;
        if (auto preferences = AppSettingsScope::of(*self->scope()).globalSettingsRepositoryProvider().preferences())
            preferences->remove(QString::fromLatin1(PreferenceKeys::appInitialized));
        emit self->toast(textsOf(self.data()).text(QStringLiteral("settingsResetAppDone")));
    }(this);
}

void GeneralSettingsPageState::resetSettings()
{
    [](QPointer<GeneralSettingsPageState> self) -> QCoro::Task<void> {
        if (!self || !self->context() || !self->context()->dialogs() || !self->scope())
            co_return;
        QVariantMap properties;
        auto ask = self->context()->dialogs()->show(QStringLiteral("Quonta.SettingsPages"), QStringLiteral("ResetSettingsDialog"), properties);
        const QVariant answer = co_await ask;
        if (!self || !self->scope() || !(answer.typeId() == QMetaType::Bool && answer.toBool()))
            co_return;
        SettingsResetService *reset = SettingsScope::of(*self->scope()).settingsResetServiceProvider();
        try {
            auto clearing = reset->resetAllSettings();
            co_await clearing;
        } catch (const std::exception &e) {
            qCWarning(lcSettingsPages).noquote() << "Failed to reset the settings: " + ::errorText(e);
            co_return;
        }
        if (!self)
            co_return;
        emit self->toast(textsOf(self.data()).text(QStringLiteral("settingsResetSettingsDone")));
        self->load();
    }(this);
}

// ---- Beta features

void BetaSettingsPageState::attach(SettingsScope &settings)
{
    auto *n = settings.desktopReleaseFeatureVisibilityProvider();
    setPrimary(n);
    using S = DesktopReleaseFeatureVisibility;
    using N = DesktopReleaseFeatureVisibilityNotifier;
    const auto add = [&](const char *name, bool S::*member, QCoro::Task<void> (N::*setter)(bool)) {
        auto [get, set] = stateField(n, member, setter);
        addField(QString::fromLatin1(name), {get, set});
    };
    add("betaFeaturesEnabled", &S::betaFeaturesEnabled, &N::setBetaFeaturesEnabled);
    add("automationsEnabled", &S::automationsEnabled, &N::setAutomationsEnabled);
    add("developerModeEnabled", &S::developerModeEnabled, &N::setDeveloperModeEnabled);
}

// ---- Search

namespace {

QString scopeIcon(const QString &column)
{
    static const QHash<QString, QString> icons{{QStringLiteral("filename"), QStringLiteral("insert_drive_file")},
                                               {QStringLiteral("tags"), QStringLiteral("label")},
                                               {QStringLiteral("aliases"), QStringLiteral("swap_horiz")},
                                               {QStringLiteral("folders"), QStringLiteral("folder")},
                                               {QStringLiteral("notes"), QStringLiteral("notes")},
                                               {QStringLiteral("tag_descriptions"), QStringLiteral("description")},
                                               {QStringLiteral("metadata"), QStringLiteral("category")}};
    return icons.value(column, QStringLiteral("search"));
}

// The page's order: the twelve plain scopes, then the seven with icons of their own.
const QStringList &searchPageOrder()
{
    static const QStringList order{
        QStringLiteral("title"),    QStringLiteral("description"), QStringLiteral("url"),      QStringLiteral("prompts"),
        QStringLiteral("folder_descriptions"), QStringLiteral("groups"), QStringLiteral("reactions"), QStringLiteral("rating"),
        QStringLiteral("dimensions"), QStringLiteral("file_size"), QStringLiteral("dates"),    QStringLiteral("duration"),
        QStringLiteral("filename"), QStringLiteral("tags"),        QStringLiteral("aliases"),  QStringLiteral("folders"),
        QStringLiteral("notes"),    QStringLiteral("tag_descriptions"), QStringLiteral("metadata")};
    return order;
}

bool scopeOn(const SearchScopeMap &map, const QString &column)
{
    for (const auto &[c, on] : map)
        if (c == column)
            return on;
    return true;
}

} // namespace

void SearchSettingsPageState::attach(SettingsScope &settings)
{
    SearchScopes *s = settings.searchScopesProvider();
    m_scopes = s;
    follow(s, &SearchScopes::stateChanged);
    QPointer<SearchScopes> p(s);
    for (const QString &column : searchPageOrder())
        addField(QStringLiteral("scope:") + column, {[p, column] { return QVariant(p ? scopeOn(p->state(), column) : true); },
                                                     [p, column](QVariant v) -> QCoro::Task<void> {
                                                         if (!p)
                                                             return done();
                                                         return p->setScope(column, v.toBool());
                                                     }});
    // The page starts from the stored values.
    run(QStringLiteral("scopes"), s->loadScopes());
}

QVariantList SearchSettingsPageState::scopes() const
{
    auto *s = qobject_cast<SearchScopes *>(m_scopes.data());
    const SearchScopeMap map = s ? s->state() : SearchScopeMap{};
    QVariantList out;
    for (const QString &column : searchPageOrder())
        out << QVariantMap{{QStringLiteral("column"), column},
                           {QStringLiteral("icon"), scopeIcon(column)},
                           {QStringLiteral("on"), scopeOn(map, column)}};
    return out;
}

int SearchSettingsPageState::activeCount() const
{
    auto *s = qobject_cast<SearchScopes *>(m_scopes.data());
    int on = 0;
    if (s)
        for (const auto &entry : s->state())
            on += entry.second ? 1 : 0;
    return on;
}

int SearchSettingsPageState::scopeCount() const
{
    auto *s = qobject_cast<SearchScopes *>(m_scopes.data());
    return s ? int(s->state().size()) : 0;
}

// ---- Tags

void TagSettingsPageState::attach(SettingsScope &settings)
{
    TagSettingsNotifier *t = settings.tagSettingsProvider();
    follow(t, &TagSettingsNotifier::stateChanged);
    QPointer<TagSettingsNotifier> p(t);
    QPointer<LibraryPanelSettings> panel(settings.libraryPanelSettingsProvider());
    const auto get = [p](auto member) { return [p, member] { return QVariant::fromValue(p ? p->state().*member : TagSettingsState{}.*member); }; };
    using S = TagSettingsState;
    addField(QStringLiteral("displayStyle"),
             {[p] { return QVariant(p && p->state().displayStyle == TagDisplayStyle::chips ? QStringLiteral("chips") : QStringLiteral("groupedList")); },
              [p](QVariant v) -> QCoro::Task<void> {
                  return p ? p->setDisplayStyle(v.toString() == QLatin1String("chips") ? TagDisplayStyle::chips : TagDisplayStyle::groupedList)
                           : done();
              }});
    addField(QStringLiteral("visualMode"),
             {[p] { return QVariant(p && p->state().visualMode == TagVisualMode::solid ? QStringLiteral("solid") : QStringLiteral("light")); },
              [p](QVariant v) -> QCoro::Task<void> {
                  return p ? p->setVisualMode(v.toString() == QLatin1String("solid") ? TagVisualMode::solid : TagVisualMode::light) : done();
              }});
    addField(QStringLiteral("showSidebarCounts"),
             {get(&S::showSidebarCounts), [p, panel](QVariant v) -> QCoro::Task<void> {
                  if (!p)
                      return done();
                  return [](QPointer<TagSettingsNotifier> t, QPointer<LibraryPanelSettings> panel, bool on) -> QCoro::Task<void> {
                      auto write = t->toggleSidebarCount(on);
                      co_await write;
                      // The library panel shows the same stored key.
                      if (panel)
                          panel->refresh();
                  }(p, panel, v.toBool());
              }});
    addField(QStringLiteral("showTagHoverCard"),
             {get(&S::showTagHoverCard), [p](QVariant v) -> QCoro::Task<void> { return p ? p->toggleTagHoverCard(v.toBool()) : done(); }});
    addField(QStringLiteral("hoverCardDelayMs"),
             {get(&S::hoverCardDelayMs), [p](QVariant v) -> QCoro::Task<void> { return p ? p->setHoverCardDelay(v.toDouble()) : done(); }});
    addField(QStringLiteral("hoverCardPlayVideo"),
             {get(&S::hoverCardPlayVideo),
              [p](QVariant v) -> QCoro::Task<void> { return p ? p->toggleHoverCardPlayVideo(v.toBool()) : done(); }});
    addField(QStringLiteral("hoverCardVolume"),
             {get(&S::hoverCardVolume), [p](QVariant v) -> QCoro::Task<void> { return p ? p->setHoverCardVolume(v.toDouble()) : done(); }});
}

// ---- Details panel

void DetailsPanelPageState::attach(SettingsScope &settings)
{
    DetailsPanelSettings *d = settings.detailsPanelSettingsProvider();
    m_details = d;
    setPrimary(d);
    using S = DetailsPanelSettingsState;
    using N = DetailsPanelSettings;
    const auto add = [&](const char *name, bool S::*member, QCoro::Task<void> (N::*setter)(bool)) {
        auto [get, set] = stateField(d, member, setter);
        addField(QString::fromLatin1(name), {get, set});
    };
    add("showColorPalette", &S::showColorPalette, &N::setShowColorPalette);
    add("showRating", &S::showRating, &N::setShowRating);
    add("showDescription", &S::showDescription, &N::setShowDescription);
    add("showPrompt", &S::showPrompt, &N::setShowPrompt);
    add("showNotes", &S::showNotes, &N::setShowNotes);
    add("showSuperTags", &S::showSuperTags, &N::setShowSuperTags);
    add("showLinks", &S::showLinks, &N::setShowLinks);
    add("showLinkedAssets", &S::showLinkedAssets, &N::setShowLinkedAssets);
    add("showTags", &S::showTags, &N::setShowTags);
    add("showFolders", &S::showFolders, &N::setShowFolders);
    add("showFileInfo", &S::showFileInfo, &N::setShowFileInfo);
    add("allowAutomationOverrides", &S::allowAutomationOverrides, &N::setAllowAutomationOverrides);
    auto [get, set] = stateField(d, &S::sectionOrder, &N::setSectionOrder);
    addField(QStringLiteral("sectionOrder"), {get, set});
}

QVariantList DetailsPanelPageState::sections() const
{
    auto *d = static_cast<DetailsPanelSettings *>(m_details.data());
    const QStringList order = d ? d->peek().valueOr(DetailsPanelSettingsState{}).sectionOrder : DetailsPanelSettingsState::defaultSectionOrder();
    static const QHash<QString, std::pair<QString, QString>> known{
        {QStringLiteral("properties"), {QStringLiteral("settingsDetailsSectionProperties"), QStringLiteral("article")}},
        {QStringLiteral("tags"), {QStringLiteral("settingsDetailsSectionTags"), QStringLiteral("label_outline")}},
        {QStringLiteral("folders"), {QStringLiteral("settingsDetailsSectionFolders"), QStringLiteral("folder_open")}},
        {QStringLiteral("file_info"), {QStringLiteral("settingsDetailsSectionFileInfo"), QStringLiteral("description")}}};
    QVariantList out;
    for (const QString &id : reorderableDetailsSections(order)) {
        const auto it = known.constFind(id);
        out << QVariantMap{{QStringLiteral("id"), id},
                           {QStringLiteral("labelKey"), it == known.constEnd() ? QString() : it->first},
                           {QStringLiteral("icon"), it == known.constEnd() ? QStringLiteral("help_outline") : it->second}};
    }
    return out;
}

void DetailsPanelPageState::reorder(int from, int to)
{
    auto *d = static_cast<DetailsPanelSettings *>(m_details.data());
    if (!d || !d->peek().hasValue())
        return;
    const QStringList order = d->peek().value().sectionOrder;
    const QStringList next = reorderDetailsSections(order, from, to);
    if (next == order)
        return;
    run(QStringLiteral("sectionOrder"), d->setSectionOrder(next));
}

// ---- Library panel

namespace {

struct LibraryFilterRow {
    const char *field;
    const char *labelKey;
    bool primary;
    bool LibraryPanelSettingsState::*member;
    QCoro::Task<void> (LibraryPanelSettings::*setter)(bool);
};

const QList<LibraryFilterRow> &libraryFilterRows()
{
    using S = LibraryPanelSettingsState;
    using N = LibraryPanelSettings;
    static const QList<LibraryFilterRow> rows{
        {"showUncategorizedFilter", "settingsFilterUncategorized", true, &S::showUncategorizedFilter, &N::setShowUncategorizedFilter},
        {"showUntaggedFilter", "settingsFilterUntagged", true, &S::showUntaggedFilter, &N::setShowUntaggedFilter},
        {"showRecentFilter", "settingsFilterRecent", true, &S::showRecentFilter, &N::setShowRecentFilter},
        {"showRandomFilter", "settingsFilterRandom", true, &S::showRandomFilter, &N::setShowRandomFilter},
        {"showFavoritesFilter", "settingsFilterFavorites", true, &S::showFavoritesFilter, &N::setShowFavoritesFilter},
        {"showHighlyRatedFilter", "settingsFilterHighlyRated", true, &S::showHighlyRatedFilter, &N::setShowHighlyRatedFilter},
        {"showImagesFilter", "settingsFilterImages", false, &S::showImagesFilter, &N::setShowImagesFilter},
        {"showVideosFilter", "settingsFilterVideos", false, &S::showVideosFilter, &N::setShowVideosFilter},
        {"showAudiosFilter", "settingsFilterAudios", false, &S::showAudiosFilter, &N::setShowAudiosFilter},
        {"showDocumentsFilter", "settingsFilterDocuments", false, &S::showDocumentsFilter, &N::setShowDocumentsFilter},
        {"showSourcesFilter", "settingsFilterSources", false, &S::showSourcesFilter, &N::setShowSourcesFilter},
        {"showRawPhotosFilter", "settingsFilterRawPhotos", false, &S::showRawPhotosFilter, &N::setShowRawPhotosFilter},
        {"showFontsFilter", "settingsFilterFonts", false, &S::showFontsFilter, &N::setShowFontsFilter},
        {"showModel3dFilter", "settingsFilterModel3d", false, &S::showModel3dFilter, &N::setShowModel3dFilter},
        {"showOthersFilter", "settingsFilterOthers", false, &S::showOthersFilter, &N::setShowOthersFilter},
    };
    return rows;
}

} // namespace

void LibraryPanelPageState::attach(SettingsScope &settings)
{
    LibraryPanelSettings *l = settings.libraryPanelSettingsProvider();
    setPrimary(l);
    QPointer<TagSettingsNotifier> tags(settings.tagSettingsProvider());
    using S = LibraryPanelSettingsState;
    using N = LibraryPanelSettings;
    const auto add = [&](const char *name, auto member, auto setter) {
        auto [get, set] = stateField(l, member, setter);
        addField(QString::fromLatin1(name), {get, set});
    };
    add("libraryIconSize", &S::libraryIconSize, &N::setLibraryIconSize);
    add("showAssetCountOnFolders", &S::showAssetCountOnFolders, &N::setShowAssetCountOnFolders);
    add("expandFolderTreeOnOpen", &S::expandFolderTreeOnOpen, &N::setExpandFolderTreeOnOpen);
    add("showFolderLifecycleFilters", &S::showFolderLifecycleFilters, &N::setShowFolderLifecycleFilters);
    add("hideLockedFolders", &S::hideLockedFolders, &N::setHideLockedFolders);
    add("maxFolderTreeDepth", &S::maxFolderTreeDepth, &N::setMaxFolderTreeDepth);
    add("showPinnedSection", &S::showPinnedSection, &N::setShowPinnedSection);
    add("showSuperTagsSection", &S::showSuperTagsSection, &N::setShowSuperTagsSection);
    add("showSmartFoldersSection", &S::showSmartFoldersSection, &N::setShowSmartFoldersSection);
    for (const LibraryFilterRow &row : libraryFilterRows())
        add(row.field, row.member, row.setter);
    // The tag page shows the same stored key.
    QPointer<N> pl(l);
    auto [get, set] = stateField(l, &S::showAssetCountOnTags, &N::setShowAssetCountOnTags);
    addField(QStringLiteral("showAssetCountOnTags"), {get, [pl, tags](QVariant v) -> QCoro::Task<void> {
                                                          if (!pl)
                                                              return done();
                                                          return [](QPointer<N> panel, QPointer<TagSettingsNotifier> t, bool on) -> QCoro::Task<void> {
                                                              auto write = panel->setShowAssetCountOnTags(on);
                                                              co_await write;
                                                              if (t)
                                                                  t->followStoredSidebarCounts(on);
                                                          }(pl, tags, v.toBool());
                                                      }});
}

QVariantList LibraryPanelPageState::filterRows() const
{
    QVariantList out;
    for (const LibraryFilterRow &row : libraryFilterRows())
        out << QVariantMap{{QStringLiteral("field"), QString::fromLatin1(row.field)},
                           {QStringLiteral("labelKey"), QString::fromLatin1(row.labelKey)},
                           {QStringLiteral("primary"), row.primary}};
    return out;
}

// ---- Viewer

void ViewerSettingsPageState::attach(SettingsScope &settings)
{
    PreviewSettings *p = settings.previewSettingsProvider();
    setPrimary(p);
    using S = PreviewSettingsState;
    using N = PreviewSettings;
    const auto add = [&](const char *name, auto member, auto setter) {
        auto [get, set] = stateField(p, member, setter);
        addField(QString::fromLatin1(name), {get, set});
    };
    add("hoverPreviewEnabled", &S::hoverPreviewEnabled, &N::setHoverPreviewEnabled);
    add("hoverVideoAutoplay", &S::hoverVideoAutoplay, &N::setHoverVideoAutoplay);
    add("cardHoverPlayerEnabled", &S::cardHoverPlayerEnabled, &N::setCardHoverPlayerEnabled);
    add("hoverDebutDelayMs", &S::hoverDebutDelayMs, &N::setHoverDebutDelayMs);
    add("hoverPreviewSize", &S::hoverPreviewSize, &N::setHoverPreviewSize);
    add("immersiveBackgroundEnabled", &S::immersiveBackgroundEnabled, &N::setImmersiveBackgroundEnabled);
    add("showMediaViewRail", &S::showMediaViewRail, &N::setShowMediaViewRail);
    add("mediaContextRailWidth", &S::mediaContextRailWidth, &N::setMediaContextRailWidth);
    add("mediaContextRailMaxRelatedAssets", &S::mediaContextRailMaxRelatedAssets, &N::setMediaContextRailMaxRelatedAssets);
    add("mediaContextRailMinMatchPercent", &S::mediaContextRailMinMatchPercent, &N::setMediaContextRailMinMatchPercent);
    add("showMediaViewHud", &S::showMediaViewHud, &N::setShowMediaViewHud);
    add("showMediaViewFilmstrip", &S::showMediaViewFilmstrip, &N::setShowMediaViewFilmstrip);
    QPointer<N> pp(p);
    addField(QStringLiteral("hoverPreviewSizingMode"),
             {[pp] { return enumText(pp ? pp->peek().valueOr(S{}).hoverPreviewSizingMode : S{}.hoverPreviewSizingMode, kHoverPreviewSizingModeNames); },
              [pp](QVariant v) -> QCoro::Task<void> {
                  if (!pp)
                      return done();
                  return pp->setHoverPreviewSizingMode(
                      StoredValue::toEnum(std::optional<QString>(v.toString()), kHoverPreviewSizingModeNames, HoverPreviewSizingMode::screen));
              }});
    addField(QStringLiteral("mediaContextRailDisplayMode"),
             {[pp] {
                  return enumText(pp ? pp->peek().valueOr(S{}).mediaContextRailDisplayMode : S{}.mediaContextRailDisplayMode,
                                  kMediaContextRailDisplayModeNames);
              },
              [pp](QVariant v) -> QCoro::Task<void> {
                  if (!pp)
                      return done();
                  return pp->setMediaContextRailDisplayMode(StoredValue::toEnum(std::optional<QString>(v.toString()),
                                                                                kMediaContextRailDisplayModeNames,
                                                                                MediaContextRailDisplayMode::masonry));
              }});
}

// ---- Grid

void GridSettingsPageState::attach(SettingsScope &settings)
{
    CenterPanelSettings *c = settings.centerPanelSettingsProvider();
    setPrimary(c);
    using S = CenterPanelSettingsState;
    using N = CenterPanelSettings;
    const auto add = [&](const char *name, auto member, auto setter) {
        auto [get, set] = stateField(c, member, setter);
        addField(QString::fromLatin1(name), {get, set});
    };
    add("showReactionButton", &S::showReactionButton, &N::setShowReactionButton);
    add("showReactionHoverDelay", &S::showReactionHoverDelay, &N::setShowReactionHoverDelay);
    add("reactionHoverDebutDelayMs", &S::reactionHoverDebutDelayMs, &N::setReactionHoverDebutDelayMs);
    add("showExtensionBadge", &S::showExtensionBadge, &N::setShowExtensionBadge);
    add("showDimensions", &S::showDimensions, &N::setShowDimensions);
    add("showFileSize", &S::showFileSize, &N::setShowFileSize);
    add("showTagPills", &S::showTagPills, &N::setShowTagPills);
    add("showCustomProperties", &S::showCustomProperties, &N::setShowCustomProperties);
    add("showManagedIndicator", &S::showManagedIndicator, &N::setShowManagedIndicator);
    add("showColorShadow", &S::showColorShadow, &N::setShowColorShadow);
    add("showDuration", &S::showDuration, &N::setShowDuration);
    QPointer<N> pc(c);
    addField(QStringLiteral("cardLabelMode"),
             {[pc] { return enumText(pc ? pc->peek().valueOr(S{}).cardLabelMode : S{}.cardLabelMode, kCardLabelModeNames); },
              [pc](QVariant v) -> QCoro::Task<void> {
                  if (!pc)
                      return done();
                  return pc->setCardLabelMode(StoredValue::toEnum(std::optional<QString>(v.toString()), kCardLabelModeNames, CardLabelMode::filename));
              }});
    ThumbnailRenderingModeNotifier *mode = settings.thumbnailRenderingModeProvider();
    follow(mode, &ThumbnailRenderingModeNotifier::stateChanged);
    QPointer<ThumbnailRenderingModeNotifier> pm(mode);
    addField(QStringLiteral("thumbnailRenderingMode"),
             {[pm] {
                  return QVariant(pm && pm->state() == ThumbnailRenderingMode::performance ? QStringLiteral("performance") : QStringLiteral("quality"));
              },
              [pm](QVariant v) -> QCoro::Task<void> {
                  if (!pm)
                      return done();
                  return setThumbnailRenderingMode(*pm, v.toString() == QLatin1String("performance") ? ThumbnailRenderingMode::performance
                                                                                                    : ThumbnailRenderingMode::quality);
              }});
}

// ---- 3D background

void Gallery3DBackgroundFieldsState::attach(SettingsScope &settings)
{
    Gallery3DSettingsController *g = settings.gallery3DSettingsControllerProvider();
    m_gallery = g;
    setPrimary(g);
    connect(g, &Gallery3DSettingsController::writeFailed, this, [this](const QString &message) { emit toast(message); });
    QPointer<Gallery3DSettingsController> pg(g);
    const auto background = [pg] { return pg ? pg->peek().valueOr(Gallery3DSettings{}).background : Gallery3DBackgroundSettings{}; };
    addField(QStringLiteral("type"), {[background] {
                                          switch (background().type) {
                                          case Gallery3DBackgroundType::image: return QStringLiteral("image");
                                          case Gallery3DBackgroundType::video: return QStringLiteral("video");
                                          case Gallery3DBackgroundType::color: break;
                                          }
                                          return QStringLiteral("color");
                                      },
                                      [this](QVariant v) -> QCoro::Task<void> {
                                          const QString t = v.toString();
                                          update([t](Gallery3DBackgroundSettings &b) {
                                              b.type = t == QLatin1String("image")   ? Gallery3DBackgroundType::image
                                                       : t == QLatin1String("video") ? Gallery3DBackgroundType::video
                                                                                     : Gallery3DBackgroundType::color;
                                          });
                                          return done();
                                      }});
    addField(QStringLiteral("colorHex"), {[background] { return QVariant(background().colorHex); }, {}});
    addField(QStringLiteral("source"), {[background] { return QVariant(background().source); }, {}});
    addField(QStringLiteral("overlayOpacity"), {[background] { return QVariant(background().overlayOpacity); },
                                                [this](QVariant v) -> QCoro::Task<void> {
                                                    const double opacity = v.toDouble();
                                                    update([opacity](Gallery3DBackgroundSettings &b) { b.overlayOpacity = opacity; });
                                                    return done();
                                                }});
}

void Gallery3DBackgroundFieldsState::update(const std::function<void(Gallery3DBackgroundSettings &)> &change)
{
    auto *g = qobject_cast<Gallery3DSettingsController *>(m_gallery.data());
    if (!g || !g->peek().hasValue())
        return;
    g->updateSettings([&](const Gallery3DSettings &s) {
        Gallery3DSettings out = s;
        change(out.background);
        return out;
    });
}

QString Gallery3DBackgroundFieldsState::sourceName() const
{
    const QString source = value(QStringLiteral("source")).toString();
    const qsizetype cut = std::max(source.lastIndexOf(QLatin1Char('/')), source.lastIndexOf(QLatin1Char('\\')));
    return source.mid(cut + 1);
}

QColor Gallery3DBackgroundFieldsState::color() const { return gallery3DColorFromHex(value(QStringLiteral("colorHex")).toString()); }

void Gallery3DBackgroundFieldsState::defaultBackground()
{
    update([](Gallery3DBackgroundSettings &b) { b = Gallery3DBackgroundSettings{}; });
}

QStringList Gallery3DBackgroundFieldsState::extensionsFor(const QString &type)
{
    if (type == QLatin1String("video"))
        return {QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("webm"), QStringLiteral("mkv"), QStringLiteral("avi"),
                QStringLiteral("m4v")};
    return {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("webp"), QStringLiteral("gif"),
            QStringLiteral("bmp"), QStringLiteral("avif")};
}

void Gallery3DBackgroundFieldsState::pickColor()
{
    [](QPointer<Gallery3DBackgroundFieldsState> self) -> QCoro::Task<void> {
        if (!self || !self->context() || !self->context()->dialogs())
            co_return;
        IconPickerController::Dependencies deps;
        deps.dialogs = self->context()->dialogs();
        QQmlEngine *engine = qmlEngine(self.data());
        deps.localization = engine ? quonta::providedToQml<Localization>(engine) : nullptr;
        QPointer<Theme> theme = engine ? quonta::providedToQml<Theme>(engine) : nullptr;
        deps.themeColors = [theme] { return themeColorRoles(theme.data()); };
        IconPickerController::Options options;
        options.colorOnly = true;
        const QString stored = self->value(QStringLiteral("colorHex")).toString();
        if (!stored.isEmpty())
            options.currentColor = gallery3DColorFromHex(stored);
        auto show = IconPickerDialog::show(deps, options);
        const std::optional<IconPickerResult> result = co_await show;
        if (!self || !result)
            co_return;
        const QString hex = result->color ? gallery3DHexFromColor(*result->color) : QString();
        self->update([hex](Gallery3DBackgroundSettings &b) { b.colorHex = hex; });
    }(this);
}

void Gallery3DBackgroundFieldsState::pickFromLibrary()
{
    [](QPointer<Gallery3DBackgroundFieldsState> self) -> QCoro::Task<void> {
        if (!self || !self->context() || !self->context()->dependencies().chooseAssetPath)
            co_return;
        auto choose = self->context()->dependencies().chooseAssetPath(QStringLiteral("Select Cover Image"));
        const std::optional<QString> path = co_await choose;
        if (!self || !path || path->isEmpty())
            co_return;
        const QString source = *path;
        self->update([source](Gallery3DBackgroundSettings &b) { b.source = source; });
    }(this);
}

void Gallery3DBackgroundFieldsState::pickFromDisk()
{
    [](QPointer<Gallery3DBackgroundFieldsState> self) -> QCoro::Task<void> {
        if (!self || !self->context() || !self->context()->dialogs())
            co_return;
        const QString type = self->value(QStringLiteral("type")).toString();
        QStringList globs;
        for (const QString &ext : extensionsFor(type))
            globs << QStringLiteral("*.") + ext;
        const AppLocalizations &texts = textsOf(self.data());
        const QString filter = texts.text(type == QLatin1String("video") ? QStringLiteral("settingsGridBackgroundVideos")
                                                                          : QStringLiteral("settingsGridBackgroundImages"))
                               + QStringLiteral(" (") + globs.join(QLatin1Char(' ')) + QStringLiteral(")");
        QVariantMap properties;
        properties.insert(QStringLiteral("nameFilters"), QStringList{filter});
        properties.insert(QStringLiteral("title"), texts.text(QStringLiteral("settingsGridBackgroundBrowse")));
        auto choose = self->context()->dialogs()->choosePath(QStringLiteral("Quonta.SettingsPages"), QStringLiteral("BackgroundFileDialog"),
                                                             properties, false);
        const std::optional<QString> path = co_await choose;
        if (!self || !path || path->isEmpty())
            co_return;
        const QString source = *path;
        self->update([source](Gallery3DBackgroundSettings &b) { b.source = source; });
    }(this);
}

// ---- Appearance

ThemeNotifier *AppearancePageState::notifier() const
{
    QQmlEngine *engine = qmlEngine(this);
    Theme *theme = engine ? quonta::providedToQml<Theme>(engine) : nullptr;
    return theme ? theme->notifier() : nullptr;
}

void AppearancePageState::attach(SettingsScope &)
{
    if (ThemeNotifier *n = notifier())
        follow(n, &ThemeNotifier::stateChanged);
    const auto lighting = [this] {
        ThemeNotifier *n = notifier();
        return n ? n->state().ambientLighting() : AmbientLighting();
    };
    addField(QStringLiteral("preset"), {[lighting] { return QVariant(presetName(lighting().preset())); }, {}});
    addField(QStringLiteral("intensity"), {[lighting] { return QVariant(lighting().intensity()); }, {}});
    addField(QStringLiteral("spread"), {[lighting] { return QVariant(lighting().spread()); }, {}});
    addField(QStringLiteral("softness"), {[lighting] { return QVariant(lighting().softness()); }, {}});
    addField(QStringLiteral("primaryColor"), {[lighting] {
                                                 const auto c = lighting().primaryColor();
                                                 return c ? QVariant(QColor::fromRgba(*c)) : QVariant();
                                             },
                                             {}});
    addField(QStringLiteral("secondaryColor"), {[lighting] {
                                                   const auto c = lighting().secondaryColor();
                                                   return c ? QVariant(QColor::fromRgba(*c)) : QVariant();
                                               },
                                               {}});
}

QVariantList AppearancePageState::colorPresets() const
{
    QVariantList out;
    for (const char *hex : {"#60A5FA", "#38BDF8", "#22D3EE", "#2DD4BF", "#34D399", "#A3E635", "#FACC15", "#FBBF24", "#FB923C",
                            "#FB7185", "#F472B6", "#E879F9", "#C084FC", "#A78BFA", "#818CF8", "#94A3B8"})
        out << QVariant(QColor(QString::fromLatin1(hex)));
    return out;
}

void AppearancePageState::change(const QString &field, const QVariant &value, bool persist)
{
    ThemeNotifier *n = notifier();
    if (!n)
        return;
    const AmbientLighting current = n->state().ambientLighting();
    AmbientLightingChanges changes;
    if (field == QLatin1String("preset")) {
        const QString name = value.toString();
        for (AmbientLightingPreset p : {AmbientLightingPreset::original, AmbientLightingPreset::subtle, AmbientLightingPreset::flat,
                                        AmbientLightingPreset::custom})
            if (presetName(p) == name)
                changes.preset = p;
    } else if (field == QLatin1String("intensity")) {
        changes.intensity = value.toDouble();
    } else if (field == QLatin1String("spread")) {
        changes.spread = value.toDouble();
    } else if (field == QLatin1String("softness")) {
        changes.softness = value.toDouble();
    } else if (field == QLatin1String("primaryColor")) {
        QColor c = value.value<QColor>();
        c.setAlpha(255);
        changes.primaryColor = c.rgba();
    } else if (field == QLatin1String("secondaryColor")) {
        QColor c = value.value<QColor>();
        c.setAlpha(255);
        changes.secondaryColor = c.rgba();
    } else {
        return;
    }
    run(field, n->updateAmbientLighting(current.copyWith(changes), persist));
}

void AppearancePageState::resetLighting()
{
    if (ThemeNotifier *n = notifier())
        run(QStringLiteral("preset"), n->updateAmbientLighting(AmbientLighting(), true));
}
