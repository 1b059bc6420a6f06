// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/csvassociation.h"

#include "core/error.h"
#include "core/fileerrors.h"
#include "core/programicon.h"
#include "core/wholefilewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>

namespace pelorix {

namespace {

#ifdef Q_OS_WIN

// Makes a program the user's opener of ".csv" files. On Windows two registry defaults are set, one
// for the open command and one for the icon. Elsewhere a desktop entry is built in memory, the
// user's mimeapps.list is read and edited as bytes, and both files are then written. The text
// helpers build on each other: an argument is quoted for the Exec line first and escaped for the
// key file after that. Failures leave as thrown errors, so a caller that gets control back
// normally has both parts in place.
void setDefaultValue(const QString& key, const QString& value)
{
    QSettings registry(key, QSettings::NativeFormat);
    // In the native format the name "Default" stands for the unnamed default value of the key,
    // which is the one the shell reads.
    registry.setValue(QStringLiteral("Default"), value);
    // setValue reports nothing itself. The sync forces the write now, so that the status read next
    // tells whether the registry took it.
    registry.sync();
    if (registry.status() != QSettings::NoError) {
        throw Error(QStringLiteral("Cannot write the registry key \"%1\": access denied").arg(key));
    }
}

#else

const QByteArray desktopId = (desktopName + QStringLiteral(".desktop")).toUtf8();
const QByteArray csvType = QByteArrayLiteral("text/csv");
const QByteArray defaultsHeader = QByteArrayLiteral("[Default Applications]");

// One argument of an Exec line. It is quoted only when it holds a character the desktop entry
// format reserves: launchers that split the line on blanks (the generic xdg-open) take the
// quotes for part of the program's name. Inside quotes " ` $ \ take a backslash; a percent sign
// is doubled anywhere, so it is not taken for a field code.
QString execArgument(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument is quoted too, as it would otherwise vanish from the line. The lambda can
    // use reserved without a capture because it is static.
    const bool quote = argument.isEmpty()
        || std::any_of(
            argument.begin(), argument.end(), [](QChar c) { return reserved.contains(c); });
    QString text;
    for (const QChar c : argument) {
        // With quotes, /opt/a b/50% becomes "/opt/a b/50%%", while /opt/50% stays bare as
        // /opt/50%%. The backslash is added only inside quotes, the second percent sign in both
        // cases.
        if (quote && (c == u'"' || c == u'`' || c == u'$' || c == u'\\')) {
            text += u'\\';
        } else if (c == u'%') {
            text += u'%';
        }
        text += c;
    }
    return quote ? u'"' + text + u'"' : text;
}

// A value of the key-file format: backslashes and control characters as escape sequences.
QString keyFileValue(const QString& value)
{
    QString escaped;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\\':
            escaped += QStringLiteral("\\\\");
            break;
        case u'\n':
            escaped += QStringLiteral("\\n");
            break;
        case u'\t':
            escaped += QStringLiteral("\\t");
            break;
        case u'\r':
            escaped += QStringLiteral("\\r");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// The Icon and StartupWMClass lines carry the same desktopName that the entry's file name is made
// from, so the three must change together.
QByteArray desktopEntry(const QString& programPath)
{
    // The field code is added after execArgument, which would double its percent sign.
    // keyFileValue comes last because a reader undoes the escapes in the opposite order: /a$b is
    // quoted to "/a\$b" and then stored as "/a\\$b".
    const QString exec = keyFileValue(execArgument(programPath) + QStringLiteral(" %f"));
    return QByteArrayLiteral("[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Pelorix\n"
                             "GenericName=Data Log Viewer\n"
                             "Comment=Open engine and vehicle data logs\n")
        + "Exec=" + exec.toUtf8() + "\n" + "Icon=" + desktopName.toUtf8() + "\n"
        + "StartupWMClass=" + desktopName.toUtf8() + "\n"
        + QByteArrayLiteral("Terminal=false\n"
                            "MimeType=text/csv;\n"
                            "Categories=Office;Viewer;\n");
}

// mimeapps.list with our entry first for text/csv under [Default Applications]. Works on the
// bytes, so every other line stays exactly as it was, whatever its encoding or line end.
QByteArray withCsvDefault(const QByteArray& text)
{
    QList<QByteArray> lines = text.split('\n');
    // split leaves an empty piece after a final line end, and one empty piece for an empty text.
    // It is dropped here because the join at the end adds the last line end again.
    if (text.isEmpty() || text.endsWith('\n')) {
        lines.removeLast();
    }
    const QByteArray cr = text.contains("\r\n") ? QByteArrayLiteral("\r") : QByteArray();
    // A last line without a line end gets the file's carriage return, since it will be followed by
    // a newline in the result.
    if (!lines.isEmpty() && !text.endsWith('\n')) {
        lines.last() += cr;
    }

    int sections = 0;
    bool inDefaults = false;
    qsizetype insertAt = -1;
    bool found = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray t = lines[i].trimmed();
        if (t.startsWith('[')) {
            inDefaults = t == defaultsHeader;
            // The header may occur more than once. A text/csv line is rewritten under each of
            // them, but a new line goes under the first.
            if (inDefaults && ++sections == 1) {
                insertAt = i + 1;
            }
            continue;
        }
        if (!inDefaults) {
            continue;
        }
        // The place moves past each line that isn't blank, so a new entry lands before the blank
        // lines that close the section. With the header at 0, one entry at 1 and a blank line at
        // 2, insertAt ends as 2.
        if (sections == 1 && !t.isEmpty()) {
            insertAt = i + 1;
        }
        const qsizetype eq = t.indexOf('=');
        // eq is -1 for a line without "=" and 0 for one without a key; neither can name a type.
        if (t.startsWith('#') || eq <= 0 || t.left(eq).trimmed() != csvType) {
            continue;
        }
        // The handlers named before stay behind ours, as fallbacks.
        QByteArray value = desktopId + ';';
        // Our own id is left out of the old handlers, so a second registration doesn't list it
        // twice: "a.desktop;ours;b.desktop" becomes "ours;a.desktop;b.desktop;".
        for (const QByteArray& id : t.mid(eq + 1).split(';')) {
            const QByteArray other = id.trimmed();
            if (!other.isEmpty() && other != desktopId) {
                value += other + ';';
            }
        }
        lines[i] = csvType + '=' + value + (lines[i].endsWith('\r') ? cr : QByteArray());
        found = true;
    }
    if (!found) {
        const QByteArray entry = csvType + '=' + desktopId + ';' + cr;
        if (insertAt >= 0) {
            lines.insert(insertAt, entry);
        } else {
            // A new section is set off by one blank line, unless the file is empty or already ends
            // with one.
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) {
                lines.append(cr);
            }
            lines.append(defaultsHeader + cr);
            lines.append(entry);
        }
    }
    return lines.join('\n') + '\n';
}

// The system's answer may name a folder that doesn't exist yet, so it is made here; mkpath also
// succeeds when the folder is already there.
QString writableFolder(QStandardPaths::StandardLocation location)
{
    const QString folder = QStandardPaths::writableLocation(location);
    if (folder.isEmpty()) {
        throw Error(QStringLiteral("No folder for %1 could be found")
                        .arg(QStandardPaths::displayName(location)));
    }
    if (!QDir().mkpath(folder)) {
        throw folderError(folder);
    }
    return folder;
}

// A file that doesn't exist reads as empty, from which withCsvDefault makes a new list. A file
// that exists but can't be read throws, so its contents aren't taken for empty and replaced.
QByteArray readFile(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        return QByteArray();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw fileError(FileStep::Open, path, file.errorString());
    }
    const QByteArray bytes = file.readAll();
    // readAll returns what it got even when reading broke off, so the error state has to be asked
    // separately.
    if (file.error() != QFileDevice::NoError) {
        throw fileError(FileStep::Read, path, file.errorString());
    }
    return bytes;
}

#endif

} // namespace

void registerCsvAssociation(const QString& programPath)
{
#ifdef Q_OS_WIN
    const QString program = QDir::toNativeSeparators(programPath);
    // Both the program and %1 stand in quotes, so paths with blanks arrive as single arguments.
    setDefaultValue(QStringLiteral("HKEY_CLASSES_ROOT\\.csv\\shell\\open\\command"),
        QLatin1Char('"') + program + QStringLiteral("\" \"%1\""));
    setDefaultValue(
        QStringLiteral("HKEY_CLASSES_ROOT\\.csv\\DefaultIcon"), program + QStringLiteral(",1"));
#else
    const QString applications = writableFolder(QStandardPaths::ApplicationsLocation);
    const QString config = writableFolder(QStandardPaths::GenericConfigLocation);
    const QString mimeapps = config + QStringLiteral("/mimeapps.list");
    // The list is read and edited before anything is written, so an unreadable list leaves both
    // files alone. The desktop entry is written first, so the list doesn't name an entry that
    // failed to be written.
    const QByteArray list = withCsvDefault(readFile(mimeapps));
    // mimeapps.list is the user's choice of program for every type, not only ours.
    writeWholeFile(applications + u'/' + QString::fromLatin1(desktopId), desktopEntry(programPath),
        Durability::Flushed);
    writeWholeFile(mimeapps, list, Durability::Flushed);
#endif
}

} // namespace pelorix
