/*
 * Parses a MIME multipart archive and rewrites its main page so that it needs no other part.
 * `flattenSavedPage` splits off the outer header, cuts the body into decoded parts at the boundary
 * and picks the root part. A `Flattener` then indexes the parts by location and content id, and
 * replaces each reference it can resolve with a base64 data address. `inlined` and `dataFor` call
 * each other, so a stylesheet inside a frame is flattened before it is encoded into its parent.
 */
#include "saved_page.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QUrl>

namespace {

struct Part {
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;                       // decoded
    // Drops parameters: "text/html; charset=utf-8" gives "text/html". `split` yields at least one
    // piece, so `first` holds for a missing header as well, and the type is then empty.
    QByteArray type() const { return headers.value("content-type").split(';').first().trimmed().toLower(); }
};

// Splits at the blank line; a missing one leaves no body.
std::pair<QByteArray, QByteArray> splitHead(const QByteArray &text)
{
    qsizetype at = text.indexOf("\r\n\r\n");
    qsizetype skip = 4;
    const qsizetype lf = text.indexOf("\n\n");
    // Whichever blank line comes first ends the header, so a body with the other kind of line
    // ending cannot move the split.
    if (lf >= 0 && (at < 0 || lf < at)) {
        at = lf;
        skip = 2;
    }
    if (at < 0)
        return {text, {}};
    return {text.left(at), text.mid(at + skip)};
}

QHash<QByteArray, QByteArray> parseHeaders(const QByteArray &head)
{
    QHash<QByteArray, QByteArray> headers;
    QByteArray last;
    for (QByteArray line : head.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // A line that starts with a space or tab continues the header above it. Long values such
        // as a content type with its boundary are often folded this way, and the boundary would be
        // lost without the join.
        if (!line.isEmpty() && (line.at(0) == ' ' || line.at(0) == '\t')) {
            if (!last.isEmpty())
                headers[last] += ' ' + line.trimmed();
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        // Lines without a name before a colon are skipped.
        if (colon <= 0)
            continue;
        last = line.left(colon).trimmed().toLower();
        // A repeated header replaces the earlier value.
        headers.insert(last, line.mid(colon + 1).trimmed());
    }
    return headers;
}

// A parameter of a header value such as `boundary="x"`.
QByteArray parameter(const QByteArray &value, const QByteArray &name)
{
    for (const QByteArray &piece : value.split(';')) {
        // Only the first "=" separates name and value, so a boundary that contains one, as in
        // `boundary="--=_x"`, comes out whole as `--=_x`. `name` must be given in lower case.
        const qsizetype eq = piece.indexOf('=');
        if (eq < 0 || piece.left(eq).trimmed().toLower() != name)
            continue;
        QByteArray v = piece.mid(eq + 1).trimmed();
        if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
            v = v.mid(1, v.size() - 2);
        return v;
    }
    return {};
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // Lets the caller tell a broken escape from a valid digit of 0.
    return -1;
}

// Undoes "=XX" escapes and the soft line breaks that only wrap long lines. "=3D" gives 3 * 16 + 13
// = 61, the "=" itself. An "=" that starts neither is kept as text.
QByteArray fromQuotedPrintable(const QByteArray &in)
{
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in.at(i);
        if (c != '=') {
            out += c;
            continue;
        }
        if (i + 1 < in.size() && in.at(i + 1) == '\n') { // soft break
            i += 1;
        } else if (i + 2 < in.size() && in.at(i + 1) == '\r' && in.at(i + 2) == '\n') {
            i += 2;
        } else if (i + 2 < in.size() && hexValue(in.at(i + 1)) >= 0 && hexValue(in.at(i + 2)) >= 0) {
            out += char(hexValue(in.at(i + 1)) * 16 + hexValue(in.at(i + 2)));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray decode(const QByteArray &body, const QByteArray &encoding)
{
    const QByteArray e = encoding.trimmed().toLower();
    if (e == "base64")
        return QByteArray::fromBase64(body);
    if (e == "quoted-printable")
        return fromQuotedPrintable(body);
    // Other encodings, such as 7bit, 8bit or none named, hold the bytes as they are.
    return body;
}

QList<Part> splitParts(const QByteArray &body, const QByteArray &boundary)
{
    QList<Part> parts;
    const QByteArray delimiter = "--" + boundary;
    // Text before the first delimiter is a preamble and is passed over.
    qsizetype at = body.indexOf(delimiter);
    while (at >= 0) {
        qsizetype start = at + delimiter.size();
        if (body.mid(start, 2) == "--")
            break; // the closing delimiter
        // The part starts on the line after its delimiter; a delimiter with no line end has no
        // part behind it.
        const qsizetype lineEnd = body.indexOf('\n', start);
        if (lineEnd < 0)
            break;
        start = lineEnd + 1;
        qsizetype next = body.indexOf("\n" + delimiter, start);
        // An archive cut short has no further delimiter, so its last part runs to the end of the
        // body.
        const qsizetype end = next < 0 ? body.size() : next;
        QByteArray text = body.mid(start, end - start);
        if (text.endsWith('\r'))
            text.chop(1); // the line break before a delimiter belongs to it
        const auto [head, content] = splitHead(text);
        Part part;
        part.headers = parseHeaders(head);
        part.body = decode(content, part.headers.value("content-transfer-encoding"));
        parts << part;
        // `next` is at the line break, so one further is the delimiter that the next round expects
        // at `at`.
        at = next < 0 ? -1 : next + 1;
    }
    return parts;
}

QString contentId(const Part &part)
{
    // The header has the id in angle brackets while a "cid:" reference has it bare; stripping them
    // lets the two match.
    QByteArray id = part.headers.value("content-id").trimmed();
    if (id.startsWith('<') && id.endsWith('>'))
        id = id.mid(1, id.size() - 2);
    return QString::fromUtf8(id);
}

// Attribute values are escaped in HTML but part locations are not: "a?x=1&amp;y=2" has to become
// "a?x=1&y=2" to be found.
QString unescapeAttribute(QString value)
{
    return value.replace(u"&amp;"_qs, u"&"_qs).replace(u"&quot;"_qs, u"\""_qs).replace(u"&#39;"_qs, u"'"_qs);
}

// Keeps a reference to the part list, not a copy, so the list must outlive the object and stay
// unchanged, as the index stores positions in it.
class Flattener {
public:
    explicit Flattener(const QList<Part> &parts) : m_parts(parts)
    {
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const QString location = QString::fromUtf8(parts.at(i).headers.value("content-location"));
            // Fragments are dropped here and in `dataFor`; the keys only match while both sides
            // build them the same way.
            if (!location.isEmpty())
                m_byLocation.insert(QUrl(location).adjusted(QUrl::RemoveFragment).toString(), i);
            const QString id = contentId(parts.at(i));
            if (!id.isEmpty())
                m_byLocation.insert(u"cid:"_qs + id, i);
        }
    }

    // The part's bytes with every reference to another part made inline; `depth` bounds
    // frames and stylesheets that name each other.
    QByteArray inlined(qsizetype index, int depth)
    {
        const Part &part = m_parts.at(index);
        const QString type = QString::fromLatin1(part.type());
        const bool html = type == u"text/html";
        // Pictures, fonts and other types hold no references to rewrite. Past depth 4 a page or
        // stylesheet is returned as it stands, which ends the recursion when two parts name each
        // other.
        if (depth > 4 || (!html && type != u"text/css"))
            return part.body;
        const QUrl base(QString::fromUtf8(part.headers.value("content-location")));
        QString text = QString::fromUtf8(part.body);
        // In both patterns group 3 is the bare reference, which `replaceAll` relies on; group 2 is
        // the opening quote, matched again at the end.
        static const QRegularExpression attribute(
            QStringLiteral(R"((\b(?:src|href|poster|background|data)\s*=\s*)(["'])([^"']*)\2)"),
            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression cssUrl(QStringLiteral(R"((url\(\s*)(["']?)([^"')]*)\2(\s*\)))"),
                                               QRegularExpression::CaseInsensitiveOption);
        if (html)
            text = replaceAll(text, attribute, base, depth, true);
        // Runs on HTML as well, for style elements and style attributes. The data addresses put in
        // by the attribute pass are left alone, since `dataFor` refuses them.
        text = replaceAll(text, cssUrl, base, depth, false);
        return text.toUtf8();
    }

private:
    QString replaceAll(const QString &text, const QRegularExpression &pattern, const QUrl &base, int depth, bool escaped)
    {
        QString out;
        qsizetype last = 0;
        auto it = pattern.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const QString reference = escaped ? unescapeAttribute(m.captured(3)) : m.captured(3);
            const std::optional<QString> inline_ = dataFor(reference.trimmed(), base, depth);
            // `last` is not moved, so the unresolved reference is copied unchanged with the next
            // stretch of text.
            if (!inline_)
                continue;
            out += QStringView(text).mid(last, m.capturedStart(3) - last);
            // Only the reference is replaced; quotes and brackets around it stay, and base64 text
            // contains none that could close them early.
            out += *inline_;
            last = m.capturedEnd(3);
        }
        out += QStringView(text).mid(last);
        return out;
    }

    std::optional<QString> dataFor(const QString &reference, const QUrl &base, int depth)
    {
        if (reference.isEmpty() || reference.startsWith(u"data:"_qs, Qt::CaseInsensitive))
            return std::nullopt;
        // A relative reference is resolved against the part that names it: "../img/a.png#x" in a
        // page at /news/index.html looks up /img/a.png on the same host. The "cid:" prefix is
        // rewritten in lower case to match the index.
        const QString key = reference.startsWith(u"cid:"_qs, Qt::CaseInsensitive)
            ? u"cid:"_qs + reference.mid(4)
            : base.resolved(QUrl(reference)).adjusted(QUrl::RemoveFragment).toString();
        const auto it = m_byLocation.constFind(key);
        if (it == m_byLocation.constEnd())
            return std::nullopt;
        const QByteArray type = m_parts.at(*it).type();
        // The target is flattened one level deeper before it is encoded, since nothing inside the
        // base64 text can be rewritten afterwards.
        return QStringLiteral("data:%1;base64,%2")
            .arg(QString::fromLatin1(type.isEmpty() ? QByteArray("application/octet-stream") : type),
                 QString::fromLatin1(inlined(*it, depth + 1).toBase64()));
    }

    const QList<Part> &m_parts;
    QHash<QString, qsizetype> m_byLocation;
};

} // namespace

std::optional<QByteArray> flattenSavedPage(const QByteArray &archive)
{
    const auto [head, body] = splitHead(archive);
    const QHash<QByteArray, QByteArray> headers = parseHeaders(head);
    const QByteArray contentType = headers.value("content-type");
    const QByteArray boundary = parameter(contentType, "boundary");
    if (!contentType.trimmed().toLower().startsWith("multipart/related") || boundary.isEmpty())
        return std::nullopt;
    const QList<Part> parts = splitParts(body, boundary);
    QByteArray start = parameter(contentType, "start");
    if (start.startsWith('<') && start.endsWith('>'))
        start = start.mid(1, start.size() - 2);
    qsizetype root = -1;
    // The part named by the "start" parameter is the root; the first HTML part stands in when
    // there is no such parameter or no part has that id. `root < 0` in the conditions stops at the
    // first match.
    for (qsizetype i = 0; i < parts.size() && root < 0; ++i)
        if (!start.isEmpty() && contentId(parts.at(i)) == QString::fromUtf8(start))
            root = i;
    for (qsizetype i = 0; i < parts.size() && root < 0; ++i)
        if (parts.at(i).type() == "text/html")
            root = i;
    if (root < 0)
        return std::nullopt;
    Flattener flattener(parts);
    return flattener.inlined(root, 0);
}
