/*
 * Reads one folder with the POSIX directory calls and keeps its rows, their picks and the row a
 * Shift range starts from. openUrl() and openFolder() turn what they are given into an absolute
 * path and pass it to list(), where up() and the filter setters end too. Paths are QStrings in the
 * members and raw bytes at each system call, with encodeName() and decodeName() between the two. A
 * listing replaces the rows, so earlier picks end with it; click() and selectAllFiles() only
 * change flags on the rows listed.
 */
#include "widgets/file_chooser_state.h"

#include <QCollator>
#include <QDir>
#include <QLoggingCategory>
#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcFileChooser, "quonta.dialog.chooser")

namespace {

// The length of the valid UTF-8 sequence at `i`, or 0.
int utf8Length(const QByteArray &raw, qsizetype i)
{
    // A read past the end gives 0, which is no continuation byte, so a sequence cut off by the end
    // of the name counts as invalid.
    const auto byte = [&](qsizetype k) { return k < raw.size() ? uchar(raw[k]) : 0; };
    const uchar lead = byte(i);
    const auto continuation = [&](qsizetype k) { return (byte(k) & 0xC0) == 0x80; };
    if (lead < 0x80)
        return 1;
    // C0 and C1 could only begin overlong forms, so they fall through to 0.
    if (lead >= 0xC2 && lead <= 0xDF)
        return continuation(i + 1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const uchar second = byte(i + 1);
        // After E0, a second byte below A0 would be overlong; after ED, one from A0 up would
        // encode a surrogate (ED A0 80 is U+D800).
        const bool ok = continuation(i + 1) && continuation(i + 2) && !(lead == 0xE0 && second < 0xA0)
                        && !(lead == 0xED && second >= 0xA0);
        return ok ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const uchar second = byte(i + 1);
        // F0 needs a second byte of at least 90 to leave the three-byte range, F4 one below 90 to
        // stay within U+10FFFF.
        const bool ok = continuation(i + 1) && continuation(i + 2) && continuation(i + 3) && !(lead == 0xF0 && second < 0x90)
                        && !(lead == 0xF4 && second >= 0x90);
        return ok ? 4 : 0;
    }
    return 0;
}

bool isDirectory(const QByteArray &path)
{
    struct stat st {};
    // stat() follows links, so a link to a folder counts as a folder and a dangling link does not.
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularFile(const QByteArray &path)
{
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

QString parentOf(const QString &folder)
{
    const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
    // "/a/b" gives "/a"; "/a", whose only slash is at 0, gives the root.
    return slash <= 0 ? QStringLiteral("/") : folder.left(slash);
}

} // namespace

FileChooserState::FileChooserState(QObject *parent) : QObject(parent)
{
    m_notifier.prime(*this);
}

QString FileChooserState::decodeName(const QByteArray &raw)
{
    QString out;
    for (qsizetype i = 0; i < raw.size();) {
        const int n = utf8Length(raw, i);
        if (n > 0) {
            out += QString::fromUtf8(raw.constData() + i, n);
            i += n;
        } else {
            // Bytes below 0x80 are valid by themselves, so only 0x80 to 0xFF get here and land in
            // U+F780 to U+F7FF. Stepping one byte lets a valid sequence right after a bad byte
            // still decode.
            out += QChar(0xF700 + uchar(raw[i]));
            ++i;
        }
    }
    return out;
}

QByteArray FileChooserState::encodeName(const QString &name)
{
    QByteArray out;
    qsizetype run = 0;
    // The loop goes one step past the last character to write out the final run. Whole runs are
    // converted, so surrogate pairs stay together.
    for (qsizetype i = 0; i <= name.size(); ++i) {
        const bool escaped = i < name.size() && name[i].unicode() >= 0xF780 && name[i].unicode() <= 0xF7FF;
        if (i == name.size() || escaped) {
            out += name.mid(run, i - run).toUtf8();
            if (escaped)
                out += char(name[i].unicode() - 0xF700);
            run = i + 1;
        }
    }
    return out;
}

void FileChooserState::setExtensions(const QStringList &extensions)
{
    QStringList lower;
    for (const QString &e : extensions)
        lower.append(e.toLower());
    // Compared after lowering, so "PNG" in place of "png" reads no folder again.
    if (lower == m_extensions)
        return;
    m_extensions = lower;
    emit extensionsChanged();
    relist();
}

void FileChooserState::setNameFilters(const QStringList &filters)
{
    if (filters == m_nameFilters)
        return;
    m_nameFilters = filters;
    m_globs.clear();
    static const QRegularExpression inParentheses(QStringLiteral("\\(([^)]*)\\)"));
    for (const QString &filter : filters) {
        const QRegularExpressionMatch m = inParentheses.match(filter);
        const QString globs = m.hasMatch() ? m.captured(1) : filter;
        for (const QString &glob : globs.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (glob == QLatin1String("*"))
                continue; // every file: no glob narrows the list
            // The expression is anchored at both ends: "*.png" takes "a.png" but not "a.png.txt".
            m_globs.append(QRegularExpression(QRegularExpression::wildcardToRegularExpression(glob),
                                              QRegularExpression::CaseInsensitiveOption));
        }
    }
    emit nameFiltersChanged();
    relist();
}

void FileChooserState::setFoldersOnly(bool foldersOnly)
{
    if (foldersOnly == m_foldersOnly)
        return;
    m_foldersOnly = foldersOnly;
    emit foldersOnlyChanged();
    relist();
}

void FileChooserState::setMultiple(bool multiple)
{
    if (multiple == m_multiple)
        return;
    m_multiple = multiple;
    emit multipleChanged();
}

void FileChooserState::relist()
{
    // Until a folder is open there is nothing to read again, so the filters can be set beforehand.
    if (!m_folder.isEmpty())
        list(m_folder);
}

bool FileChooserState::offers(const QString &name) const
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "a.tar.gz" is judged by "gz"; a name with no dot, or only a leading one, has no extension
    // and fails.
    if (!m_extensions.isEmpty() && !(dot > 0 && m_extensions.contains(name.mid(dot + 1).toLower())))
        return false;
    return m_globs.isEmpty()
           || std::any_of(m_globs.cbegin(), m_globs.cend(), [&](const QRegularExpression &g) { return g.match(name).hasMatch(); });
}

QString FileChooserState::resolve(const QString &typed) const
{
    QString path = typed.trimmed();
    if (path.startsWith(QLatin1String("file:")))
        path = QUrl(path).toLocalFile();
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    if (!path.startsWith(QLatin1Char('/')))
        return {};
    // "/a/../b/" becomes "/b": parentOf() counts on there being no trailing slash, which it would
    // take for the last separator.
    return QDir::cleanPath(path);
}

QString FileChooserState::childPath(const QString &name) const
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String(".") || trimmed == QLatin1String("..") || trimmed.contains(QLatin1Char('/'))
        || m_folder.isEmpty())
        return {};
    return (m_folder.endsWith(QLatin1Char('/')) ? m_folder : m_folder + QLatin1Char('/')) + trimmed;
}

FileChooserState::Kind FileChooserState::kindOf(const QString &path) const
{
    const QByteArray raw = encodeName(path);
    if (path.isEmpty())
        return Kind::None;
    if (isDirectory(raw))
        return Kind::Folder;
    struct stat st {};
    // lstat() does not follow links, so a dangling link still reports File: the name is taken.
    return ::lstat(raw.constData(), &st) == 0 ? Kind::File : Kind::None;
}

QVariantList FileChooserState::entries() const
{
    QVariantList out;
    for (const Entry &e : m_entries)
        out.append(QVariantMap{{QStringLiteral("name"), e.name},
                               {QStringLiteral("path"), e.path},
                               {QStringLiteral("isDir"), e.isDir},
                               {QStringLiteral("selected"), e.selected}});
    return out;
}

int FileChooserState::selectedCount() const
{
    return int(std::count_if(m_entries.cbegin(), m_entries.cend(), [](const Entry &e) { return e.selected; }));
}

bool FileChooserState::openUrl(const QUrl &folder)
{
    // Other URLs go on as text, and resolve() refuses them unless they read as a path, as "/a/b"
    // without a scheme does.
    return openFolder(folder.isLocalFile() ? folder.toLocalFile() : folder.toString());
}

bool FileChooserState::openFolder(const QString &folder)
{
    QString path = resolve(folder);
    if (path.isEmpty())
        return false;
    const QByteArray raw = encodeName(path);
    // A file only leads to its folder; its row is not picked.
    if (isRegularFile(raw))
        path = parentOf(path);
    else if (!isDirectory(raw))
        return false;
    list(path);
    return true;
}

void FileChooserState::up()
{
    // With no folder open yet, parentOf() of the empty path gives "/", so this opens the root.
    if (m_folder != QLatin1String("/"))
        list(parentOf(m_folder));
}

void FileChooserState::list(const QString &folder)
{
    QList<Entry> dirs;
    QList<Entry> files;
    const QByteArray raw = encodeName(folder);
    DIR *dir = ::opendir(raw.constData());
    // A folder that cannot be read still becomes the current one, with no rows and readable()
    // false.
    m_readable = dir != nullptr;
    if (!dir)
        qCInfo(lcFileChooser).noquote() << "The file chooser cannot read" << folder;
    while (dir) {
        const dirent *item = ::readdir(dir);
        if (!item)
            break;
        // Copied at once, since the next readdir() may overwrite the entry.
        const QByteArray name(item->d_name);
        if (name.startsWith('.'))
            continue; // hidden, and "." and ".."
        const QByteArray full = (raw.endsWith('/') ? raw : raw + '/') + name;
        Entry entry;
        entry.name = decodeName(name);
        entry.path = decodeName(full);
        // The extensions and globs never hide a folder. Dangling links, pipes and devices are
        // neither kind and get no row.
        if (isDirectory(full)) {
            entry.isDir = true;
            dirs.append(entry);
        } else if (!m_foldersOnly && isRegularFile(full) && offers(entry.name)) {
            files.append(entry);
        }
    }
    if (dir)
        ::closedir(dir);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Digits compare as numbers: "img2" comes before "img10".
    collator.setNumericMode(true);
    const auto byName = [&](const Entry &a, const Entry &b) { return collator.compare(a.name, b.name) < 0; };
    std::sort(dirs.begin(), dirs.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    m_folder = folder;
    m_entries = dirs + files;
    // The anchor is an index into the old rows; kept, it could point past the end of the new ones.
    m_anchor = -1;
    m_notifier.publish(*this);
}

void FileChooserState::click(int index, int modifiers)
{
    if (index < 0 || index >= m_entries.size() || m_entries[index].isDir != m_foldersOnly)
        return;
    // Without modifiers the click takes the last branch below, which leaves one row picked.
    if (!m_multiple)
        modifiers = Qt::NoModifier;
    // The anchor stays put here, so the next Shift click measures from the same row: click 2,
    // Shift 5 picks 2 to 5, then Shift 0 picks 0 to 2. With no anchor yet, Shift is ignored.
    if ((modifiers & Qt::ShiftModifier) && m_anchor >= 0) {
        const int from = std::min(m_anchor, index);
        const int to = std::max(m_anchor, index);
        // Ctrl with Shift adds the range to the picks instead of replacing them.
        if (!(modifiers & Qt::ControlModifier))
            for (Entry &e : m_entries)
                e.selected = false;
        for (int i = from; i <= to; ++i)
            if (m_entries[i].isDir == m_foldersOnly)
                m_entries[i].selected = true;
    } else if (modifiers & Qt::ControlModifier) {
        m_entries[index].selected = !m_entries[index].selected;
        m_anchor = index;
    } else {
        for (Entry &e : m_entries)
            e.selected = false;
        m_entries[index].selected = true;
        m_anchor = index;
    }
    m_notifier.publish(*this);
}

void FileChooserState::selectAllFiles()
{
    if (!m_multiple || m_foldersOnly)
        return;
    for (Entry &e : m_entries)
        e.selected = !e.isDir;
    m_notifier.publish(*this);
}

QStringList FileChooserState::selectedPaths() const
{
    QStringList out;
    // Paths come in the order of the rows, not of the clicks.
    for (const Entry &e : m_entries)
        if (e.selected)
            out.append(e.path);
    return out;
}
