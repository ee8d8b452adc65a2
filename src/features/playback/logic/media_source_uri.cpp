#include "media_source_uri.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

// A letter, a colon and a slash or backslash: a drive path, never a URI with a one-letter scheme.
bool isDrivePath(const QString &text)
{
    return text.size() >= 3 && text.at(0).isLetter() && text.at(0).unicode() < 128 && text.at(1) == QLatin1Char(':') &&
           (text.at(2) == QLatin1Char('/') || text.at(2) == QLatin1Char('\\'));
}

} // namespace

QString mediaSourceUri(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return trimmed;
    if (!isDrivePath(trimmed) && !trimmed.startsWith(QLatin1String("\\\\"))) {
        const QUrl url(trimmed, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty())
            return url.toString(QUrl::FullyEncoded);
    }
    return QUrl::fromLocalFile(trimmed).toString(QUrl::FullyEncoded);
}

QString maskQueryValues(const QString &text)
{
    // A name after "?" or "&" (or its percent-encoded forms), "=", then the value up to the next
    // separator, white space or quote.
    static const QRegularExpression value(QStringLiteral(R"(((?:[?&]|%3[Ff]|%26)[^=&?\s"'<>#]+(?:=|%3[Dd]))[^&\s"'<>#]*)"));
    QString masked = text;
    masked.replace(value, QStringLiteral("\\1***"));
    return masked;
}
