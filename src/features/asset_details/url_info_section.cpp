/*
 * Builds the link card and capture list for the asset shown by a details panel. setDetails() hands
 * over the panel, follow() subscribes to its asset, scope and language, and each of those signals
 * ends in rebuild(), as does a change the captures provider reports for the current id. rebuild()
 * rewrites the rows, captures and failure flag from scratch, then publishes. m_assetId is the
 * shared key: empty means no web link is shown, and retry(), choose() and toggleFileInfo() then do
 * nothing.
 */
#include "url_info_section.h"

#include "asset_details_panel_state.h"
#include "features/asset_details/logic/date_format.h"
#include "features/asset_display/asset_display_scope.h"
#include "features/asset_display/logic/url_asset_data.h"
#include "localization/localization.h"
#include "view_feedback.h"

#include <QDateTime>
#include <QUrl>

UrlInfoSectionState::UrlInfoSectionState(QObject *parent) : QObject(parent) {}

UrlInfoSectionState::~UrlInfoSectionState()
{
    // Cut by hand because the QObject base drops connections only after the members are destroyed;
    // a signal in between would run rebuild() on dead members.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    disconnect(m_providerConnection);
}

void UrlInfoSectionState::setDetails(AssetDetailsPanelState *details)
{
    if (details == m_details)
        return;
    m_details = details;
    follow();
    m_notifier.publish(*this);
}

void UrlInfoSectionState::follow()
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    if (m_details) {
        // The link card follows the asset and the language.
        m_connections << connect(m_details, &AssetDetailsPanelState::assetChanged, this, &UrlInfoSectionState::rebuild)
                      << connect(m_details, &AssetDetailsPanelState::scopeChanged, this, &UrlInfoSectionState::rebuild);
        // The language is reached through the panel's QML engine, so it can be null and is then
        // not followed.
        if (Localization *language = ViewFeedback{m_details.data()}.localization())
            m_connections << connect(language, &Localization::changed, this, &UrlInfoSectionState::rebuild);
    }
    rebuild();
}

void UrlInfoSectionState::rebuild()
{
    // The conditional yields a temporary whose life this reference extends, so the asset stays
    // valid to the end of the function.
    const std::optional<Asset> &asset = m_details ? m_details->asset() : std::nullopt;
    AppScope *scope = m_details ? m_details->scope() : nullptr;
    const QString id = asset && scope && isUrlAsset(asset->mimeType) ? asset->id : QString();
    // The subscription is renewed only when the id changes; a rebuild for a new language or new
    // captures keeps the current watch.
    if (id != m_assetId) {
        disconnect(m_providerConnection);
        m_watch.reset();
        // Set before connecting and watching, so that a rebuild triggered from there sees an
        // unchanged id and does not subscribe again.
        m_assetId = id;
        if (!id.isEmpty()) {
            UrlCapturesProvider *provider = AssetDisplayScope::of(*scope).urlCapturesProvider();
            m_providerConnection = connect(provider, &UrlCapturesProvider::changed, this, [this](const QString &changedId) {
                if (changedId == m_assetId)
                    rebuild();
            });
            m_watch = provider->watch(id);
        }
    }
    QList<InfoRow> rows;
    m_captures.clear();
    m_captureIds.clear();
    m_failed = false;
    // Past this return both asset and scope are present, since a non-empty id is taken only when
    // they are; the code below dereferences them unchecked.
    if (m_assetId.isEmpty()) {
        m_linkRows.show({});
        m_notifier.publish(*this);
        return;
    }
    const AppLocalizations &t = Localization::textsFor(this);
    const QString locale = t.localeName();
    auto label = [&t](const char *key) { return t.select(QStringLiteral("urlViewerLabel"), QString::fromLatin1(key)); };
    auto row = [&rows](const QString &name, const QString &value, bool copyable, const QString &tooltip = {}) {
        rows.append({.label = name, .value = value, .copyable = copyable, .copyTooltip = tooltip});
    };
    const std::optional<QString> source = urlAssetSource(asset->links);
    row(label("source"), source ? *source : QStringLiteral("-"), source.has_value(), source ? label("copy") : QString());
    if (source)
        row(label("domain"), QUrl(*source, QUrl::TolerantMode).host(), false);
    row(label("savedDate"), asset_details::formatDate(asset->importedAt, locale), false);

    const UrlCapturesProvider::Entry entry = AssetDisplayScope::of(*scope).urlCapturesProvider()->entry(m_assetId);
    QString count;
    switch (entry.status) {
    case UrlCapturesProvider::Status::Loading:
        count = label("loading");
        break;
    case UrlCapturesProvider::Status::Failed:
        count = label("captureUnavailable");
        m_failed = true;
        break;
    case UrlCapturesProvider::Status::Loaded:
        // Zero captures give the "noCapture" text, three give "3".
        count = entry.captures.isEmpty() ? label("noCapture") : QString::number(entry.captures.size());
        for (const UrlCapture &capture : entry.captures) {
            const QString at = capture.importedAt.value_or(QString()).trimmed();
            // Both ISO forms are tried, with and without milliseconds; text that parses as neither
            // leaves the date empty instead of showing raw input.
            const bool dated = QDateTime::fromString(at, Qt::ISODateWithMs).isValid() || QDateTime::fromString(at, Qt::ISODate).isValid();
            m_captures.append(QVariantMap{{QStringLiteral("label"), t.select(QStringLiteral("urlViewerLabel"), capture.labelKey())},
                                          {QStringLiteral("date"), dated ? asset_details::formatDate(at, locale) : QString()}});
            // Kept in step with m_captures, so a row's index in the view finds its capture id in
            // choose().
            m_captureIds << capture.id;
        }
        break;
    }
    row(label("captures"), count, false);
    m_linkRows.show(std::move(rows));
    m_notifier.publish(*this);
}

void UrlInfoSectionState::retry()
{
    AppScope *scope = m_details ? m_details->scope() : nullptr;
    if (scope && !m_assetId.isEmpty())
        AssetDisplayScope::of(*scope).urlCapturesProvider()->invalidate(m_assetId);
}

void UrlInfoSectionState::choose(int index)
{
    AppScope *scope = m_details ? m_details->scope() : nullptr;
    // With three captures, indexes 0 to 2 pass; -1 or 3 is ignored.
    if (scope && index >= 0 && index < m_captureIds.size())
        AssetDisplayScope::of(*scope).urlArchiveSelectionProvider()->choose(m_assetId, m_captureIds.at(index));
}

void UrlInfoSectionState::toggleFileInfo()
{
    if (m_assetId.isEmpty())
        return;
    // remove() returns false when the id was absent, so the first call opens the card and the
    // second closes it, separately for each asset.
    if (!m_open.remove(m_assetId))
        m_open.insert(m_assetId);
    m_notifier.publish(*this);
}
