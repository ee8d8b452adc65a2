/*
 * Holds one asset's links as text and as a parsed list kept in step with it. Text comes in through
 * setLinksText and is parsed; add, replace and remove change the parsed list, write it back to
 * text, notify, and return that text to the caller. Text that cannot be read is kept as it stands
 * and refuses edits.
 */
#include "asset_links_editor.h"

#include <QLoggingCategory>

using namespace asset_details;

void AssetLinksEditor::setLinksText(const QString &text)
{
    // An edit has already stored its own text, so the same text coming back is not parsed again.
    // Non-empty text that gave no links without being unreadable does get another parse.
    if (text == m_text && (!m_parsed.links.isEmpty() || m_parsed.unreadable || text.isEmpty()))
        return;
    m_text = text;
    m_parsed = parseLinks(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
    m_notifier.publish(*this);
}

// Rows keep the parsed order, so a row's position is the index that replace and remove take.
QVariantList AssetLinksEditor::links() const
{
    QVariantList out;
    for (const Link &link : m_parsed.links) {
        const QString url = linkText(link, QStringLiteral("url"));
        out.append(QVariantMap{{QStringLiteral("label"), linkText(link, QStringLiteral("label"))},
                               {QStringLiteral("url"), url},
                               {QStringLiteral("downloadUrl"), linkText(link, QStringLiteral("download_url"))},
                               {QStringLiteral("iconHost"), iconHost(url)},
                               {QStringLiteral("openable"), isOpenableUrl(url)}});
    }
    return out;
}

QString AssetLinksEditor::publish()
{
    m_text = writeLinks(m_parsed.links);
    m_notifier.publish(*this);
    return m_text;
}

QString AssetLinksEditor::add(const QString &label, const QString &url, const QString &downloadUrl)
{
    // Writing the list here would replace the unreadable text with the new link alone.
    if (m_parsed.unreadable)
        return m_text;
    m_parsed.links.append(makeLink(label, url, downloadUrl));
    return publish();
}

QString AssetLinksEditor::replace(int index, const QString &label, const QString &url, const QString &downloadUrl)
{
    if (m_parsed.unreadable || index < 0 || index >= m_parsed.links.size())
        return m_text;
    // Keys the editor does not know stay as they were.
    Link link = m_parsed.links[index];
    auto set = [&link](const QString &key, const QString &value) {
        for (auto &[k, v] : link)
            if (k == key) {
                // An emptied download_url loses its key, while an emptied label or url stays as an
                // empty string.
                if (value.isEmpty() && key == QStringLiteral("download_url"))
                    link.removeIf([&](const auto &p) { return p.first == key; });
                else
                    v = value;
                // Must leave the loop at once: removeIf invalidates its iterators.
                return;
            }
        if (!value.isEmpty())
            link.append({key, value});
    };
    set(QStringLiteral("label"), label);
    set(QStringLiteral("url"), url);
    set(QStringLiteral("download_url"), downloadUrl);
    m_parsed.links[index] = link;
    return publish();
}

QString AssetLinksEditor::remove(int index)
{
    if (m_parsed.unreadable || index < 0 || index >= m_parsed.links.size())
        return m_text;
    m_parsed.links.removeAt(index);
    return publish();
}

QString AssetLinksEditor::autoLabel(const QString &url) const { return asset_details::autoLabel(url).value_or(QString()); }

QString AssetLinksEditor::urlProblem(const QString &url, bool required) const
{
    if (url.isEmpty())
        return required ? QStringLiteral("required") : QString();
    return url.startsWith(QStringLiteral("http")) ? QString() : QStringLiteral("http");
}

QPointF AssetLinksEditor::editorPosition(const QRectF &anchor, const QSizeF &window) const
{
    return linkEditorPosition(anchor, window);
}

bool AssetLinksEditor::isOpenable(const QString &url) const { return isOpenableUrl(url); }
