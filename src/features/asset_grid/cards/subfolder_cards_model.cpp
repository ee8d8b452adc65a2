/*
 * Turns the children of one folder into card rows and keeps them current. A new scope or a library
 * switch goes through follow(), which renews the connections and then rebuilds; a new folder id,
 * tree state, library path or preview path goes straight to rebuild(). That method reads the tree,
 * picks a picture for each child through folderPicture() and hands the whole list to setItems().
 * The preview providers asked on the way are held and watched until the next rebuild, so a path
 * that turns up later still reaches its card.
 */
#include "subfolder_cards_model.h"

#include "card_texts.h"
#include "core/folders/folders_scope.h"
#include "localization/localization.h"
#include "core/providers/app_scope.h"

#include <QColor>
#include <QFileInfo>
#include <QUrl>

namespace {

QList<ListModel<SubfolderCard>::Role> roles()
{
    return {
        {"folderId", [](const SubfolderCard &c) { return QVariant(c.folder.id); }},
        {"name", [](const SubfolderCard &c) { return QVariant(c.folder.name); }},
        // Transparent when the folder has no colour: the view takes the theme's primary.
        {"folderColor", [](const SubfolderCard &c) {
             // The low 32 bits of the stored number are read as alpha, red, green and blue, so
             // -65536 becomes 0xFFFF0000, an opaque red.
             return QVariant::fromValue(c.folder.color ? QColor::fromRgba(QRgb(quint32(*c.folder.color))) : QColor(Qt::transparent));
         }},
        {"iconId", [](const SubfolderCard &c) {
             const QString icon = c.folder.icon.value_or(QString());
             return QVariant(icon.startsWith(QStringLiteral("custom::")) ? QString() : icon);
         }},
        {"customIconPath", [](const SubfolderCard &c) {
             const QString icon = c.folder.icon.value_or(QString());
             // The prefix has 8 characters, so "custom::a.png" gives "a.png". At most one of
             // iconId and customIconPath is filled for a card.
             return QVariant(icon.startsWith(QStringLiteral("custom::")) ? icon.mid(8) : QString());
         }},
        {"isPinned", [](const SubfolderCard &c) { return QVariant(c.folder.isPinned); }},
        {"hasSubfolders", [](const SubfolderCard &c) { return QVariant(!c.folder.children.isEmpty()); }},
        {"countsText", [](const SubfolderCard &c) { return QVariant(c.countsText); }},
        {"picture", [](const SubfolderCard &c) { return QVariant(c.picture); }},
    };
}

} // namespace

SubfolderCardsModel::SubfolderCardsModel(QObject *parent)
    : ListModel<SubfolderCard>(roles(), [](const SubfolderCard &c) { return c.folder.id; }, parent)
{
}

SubfolderCardsModel::~SubfolderCardsModel()
{
    // QObject drops connections only in its own destructor, after this class's members are gone;
    // cutting them here keeps a late signal from running rebuild() on destroyed members.
    m_connections.disconnectAll();
    m_pathConnections.disconnectAll();
}

void SubfolderCardsModel::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    // Runs before the signal, so listeners find the rows of the new scope. A null scope leaves no
    // connections and no rows.
    follow();
    emit scopeChanged();
}

void SubfolderCardsModel::setFolderId(const QString &folderId)
{
    if (folderId == m_folderId)
        return;
    m_folderId = folderId;
    rebuild();
    emit folderIdChanged();
}

void SubfolderCardsModel::follow()
{
    m_connections.disconnectAll();
    if (m_scope) {
        // Queued, because follow() cuts this very connection and must look up the folders provider
        // after the emitting code has returned.
        m_connections << connect(m_scope, &AppScope::librarySwitched, this, &SubfolderCardsModel::follow, Qt::QueuedConnection);
        m_connections << connect(FoldersScope::of(*m_scope).foldersWithCountsProvider(), &AsyncProviderBase::stateChanged,
                                 this, &SubfolderCardsModel::rebuild);
        m_connections << connect(m_scope, &AppScope::libraryPathChanged, this, &SubfolderCardsModel::rebuild);
    }
    rebuild();
}

QString SubfolderCardsModel::folderPicture(const std::optional<QString> &latest, const QString &libraryPath,
                                           const std::function<std::optional<QString>(const QString &)> &previewPath)
{
    if (!latest || latest->isEmpty() || libraryPath.isEmpty())
        return {};
    auto existing = [](const std::optional<QString> &path) { return path && !path->isEmpty() && QFileInfo::exists(*path); };
    if (const auto path = previewPath(*latest); existing(path))
        return *path;
    QString reference = *latest;
    // With forward slashes only, "a\b\c.jpg" splits into three segments and "b" is tried as an
    // asset id; the same form then serves as the path inside the library.
    reference.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList segments = reference.split(QLatin1Char('/'));
    if (segments.size() >= 3)
        if (const auto path = previewPath(segments.at(segments.size() - 2)); existing(path))
            return *path;
    const QString inLibrary = libraryPath + QLatin1Char('/') + reference;
    return QFileInfo::exists(inLibrary) ? inLibrary : QString();
}

void SubfolderCardsModel::rebuild()
{
    m_pathConnections.disconnectAll();
    QList<std::shared_ptr<AssetPreviewPathProvider>> watched;
    QList<SubfolderCard> rows;
    if (m_scope && !m_folderId.isEmpty()) {
        const auto &tree = FoldersScope::of(*m_scope).foldersWithCountsProvider()->state();
        // While the tree has no value, or does not hold the folder, the rows stay empty and
        // setItems() clears the cards.
        const FolderWithCount *folder = tree.hasValue() ? FolderWithCount::findInTree(tree.value(), m_folderId) : nullptr;
        if (folder) {
            const AppLocalizations &texts = Localization::textsFor(this);
            const QString library = m_scope->libraryPath();
            auto previewPath = [&](const QString &assetId) -> std::optional<QString> {
                auto provider = PicturesScope::of(*m_scope).assetPreviewPathProvider().get({assetId, PreviewSize::small});
                // Noted even when it has no path yet, since its later change is what brings the
                // picture.
                watched << provider;
                return provider->state();
            };
            for (const FolderWithCount &child : folder->children) {
                SubfolderCard card{child, card_texts::folderCounts(texts, int(child.children.size()), child.assetCount), {}};
                const QString path = folderPicture(child.latestThumbnail, library, previewPath);
                card.picture = path.isEmpty() ? QString() : QUrl::fromLocalFile(path).toString();
                rows << card;
            }
        }
    }
    // Until this assignment the previous providers stay referenced, so one that was asked for
    // again is not released in between.
    m_paths = watched;
    // Queued, because rebuild() cuts these connections and replaces the providers, which must not
    // happen while one of them is still emitting.
    for (const auto &provider : std::as_const(m_paths))
        m_pathConnections << connect(provider.get(), &DerivedProviderBase::stateChanged, this, &SubfolderCardsModel::rebuild,
                                     Qt::QueuedConnection);
    setItems(rows);
}

AppScope *SubfolderCardsModel::scope() const { return m_scope; }
