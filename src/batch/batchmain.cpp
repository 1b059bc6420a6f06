// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/error.h"
#include "core/prompts.h"
#include "core/settings.h"
#include "core/version.h"
#include "core/wholefilewriter.h"
#include "core/workbook.h"
#include "report/trendreport.h"
#include "setup/themestore.h"
#include "workbook/logimport.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <new>
#include <optional>

using namespace pelorix;

namespace {

const QString toolName = QStringLiteral("pelorix2-report");

void printLine(std::FILE* to, QString text)
{
    // One message, one line, whatever the system's text holds.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.remove(QLatin1Char('\r'));
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), to);
    std::fputc('\n', to);
    std::fflush(to);
}

void printError(const QString& text) { printLine(stderr, toolName + QStringLiteral(": ") + text); }

// Questions are answered from the command line; notices and errors go to standard error.
class BatchPrompts : public Prompts {
public:
    explicit BatchPrompts(bool answer)
        : m_answer(answer)
    {
    }

    bool confirm(const QString& text, Buttons buttons) override
    {
        const bool ok = buttons == Buttons::OkCancel;
        const QString answer = m_answer ? (ok ? QStringLiteral("OK") : QStringLiteral("Yes"))
                                        : (ok ? QStringLiteral("Cancel") : QStringLiteral("No"));
        printError(text + QStringLiteral(" -> ") + answer);
        return m_answer;
    }
    void inform(const QString& text) override { printError(text); }
    void error(const QString& text) override { printError(text); }

private:
    bool m_answer;
};

struct BatchOptions {
    QStringList logs;
    QString output;
    ReportOptions report;
    bool disableColors = false;
    QString theme;
    bool themeGiven = false;
    QString themeFile;
    std::optional<bool> trim;
    bool convertLs1m = false;
};

// Answers the options, or the exit status when the program is to end here.
std::optional<BatchOptions> parseArguments(const QStringList& arguments, int& status)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes the trend report of each LOG as an HTML table."));
    const QCommandLineOption output({ QStringLiteral("o"), QStringLiteral("output") },
        QStringLiteral("Report file; default: the save folder (or the current folder when it is "
                       "unset or missing) and the log's name up to its first \".\", with "
                       "\".html\"."),
        QStringLiteral("FILE"));
    const QCommandLineOption title(QStringLiteral("title"),
        QStringLiteral("\"HTML Title\" (default: none)."), QStringLiteral("TEXT"));
    const QCommandLineOption bold(QStringLiteral("bold"), QStringLiteral("\"Bold Text\"."));
    const QCommandLineOption disable(
        QStringLiteral("disable-colors"), QStringLiteral("\"Disable Colors\"."));
    const QCommandLineOption theme(QStringLiteral("theme"),
        QStringLiteral("The first theme with that title (default: the first theme)."),
        QStringLiteral("NAME"));
    const QCommandLineOption themeFile(QStringLiteral("theme-file"),
        QStringLiteral("Theme file (default: pelorix.thm in the install folder)."),
        QStringLiteral("FILE"));
    const QCommandLineOption trim(
        QStringLiteral("trim"), QStringLiteral("Cut fields to three places after the point."));
    const QCommandLineOption noTrim(
        QStringLiteral("no-trim"), QStringLiteral("Keep fields whole (default: TRIM_LOG)."));
    const QCommandLineOption convert(QStringLiteral("convert-ls1m"),
        QStringLiteral("Answer OK when an LS1m conversion is offered (default: Cancel)."));
    const QCommandLineOption version(
        QStringLiteral("version"), QStringLiteral("Shows the version and ends."));
    const QCommandLineOption help(
        { QStringLiteral("h"), QStringLiteral("help") }, QStringLiteral("Shows this help."));
    parser.addOptions(
        { output, title, bold, disable, theme, themeFile, trim, noTrim, convert, version, help });
    parser.addPositionalArgument(
        QStringLiteral("LOG"), QStringLiteral("A CSV, LOG or XLS log."), QStringLiteral("LOG..."));

    status = 1;
    if (!parser.parse(arguments)) {
        printError(parser.errorText());
        return std::nullopt;
    }
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        // The usage line names the tool, not the path it was started by.
        if (!arguments.isEmpty()) {
            text.replace(QStringLiteral("Usage: ") + arguments.first(),
                QStringLiteral("Usage: ") + toolName);
        }
        const QByteArray bytes = text.toLocal8Bit();
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
        status = 0;
        return std::nullopt;
    }
    if (parser.isSet(version)) {
        printLine(stdout, toolName + QLatin1Char(' ') + versionText);
        status = 0;
        return std::nullopt;
    }
    BatchOptions o;
    o.logs = parser.positionalArguments();
    if (o.logs.isEmpty()) {
        printError(QStringLiteral("no log given (see --help)"));
        return std::nullopt;
    }
    if (parser.isSet(output) && o.logs.size() > 1) {
        printError(QStringLiteral("--output takes one log; %1 were given").arg(o.logs.size()));
        return std::nullopt;
    }
    if (parser.isSet(trim) && parser.isSet(noTrim)) {
        printError(QStringLiteral("--trim and --no-trim exclude each other"));
        return std::nullopt;
    }
    o.output = parser.value(output);
    o.report.title = parser.value(title);
    o.report.bold = parser.isSet(bold);
    o.disableColors = parser.isSet(disable);
    o.themeGiven = parser.isSet(theme);
    o.theme = parser.value(theme);
    o.themeFile = parser.value(themeFile);
    if (parser.isSet(trim) || parser.isSet(noTrim)) {
        o.trim = parser.isSet(trim);
    }
    o.convertLs1m = parser.isSet(convert);
    return o;
}

// The report colours of the options; throws Error when the theme cannot be had.
ReportColors chooseColors(const BatchOptions& o, const InstallRec& settings)
{
    if (o.disableColors) {
        return DisabledColors;
    }
    const QString path
        = o.themeFile.isEmpty() ? themeFilePath(settings.installFolder) : o.themeFile;
    const std::vector<Theme> themes = LoadThemes(path);
    if (!o.themeGiven) {
        return themes.front();
    }
    for (const Theme& t : themes) {
        if (t[0] == o.theme) {
            return t;
        }
    }
    throw Error(QStringLiteral("no theme titled \"%1\"").arg(o.theme));
}

// Imports one log as the program's open does and writes its report; answers whether it did.
bool reportLog(const QString& log, const BatchOptions& o, const InstallRec& settings,
    const ReportColors& colors, Prompts& prompts)
{
    Worksheet sheet;
    const bool imported = reportErrors(prompts, [&] {
        readLog(sheet, log, ImportOptions { settings.trimLog == 1 });
        finishImport(sheet, settings, prompts);
    });
    if (!imported) {
        return false;
    }
    sheet.title = QFileInfo(log).fileName();
    QString path = o.output;
    if (path.isEmpty()) {
        const QString folder
            = !settings.saveFolder.isEmpty() && QFileInfo(settings.saveFolder).isDir()
            ? settings.saveFolder
            : QDir::currentPath();
        path = folder + QLatin1Char('/') + reportBaseName(sheet.title) + QStringLiteral(".html");
    }
    try {
        writeTrendReport(sheet, colors, o.report, path);
    } catch (const ReportCreateError& e) {
        printError(e.text());
        return false;
    } catch (const Error& e) {
        printError(QDir::toNativeSeparators(path) + QStringLiteral(": ") + e.text());
        return false;
    } catch (const std::bad_alloc&) {
        printError(QDir::toNativeSeparators(path) + QStringLiteral(": Out of memory"));
        return false;
    }
    printLine(stdout, QDir::toNativeSeparators(path));
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    pelorix::ignoreFileSizeSignal();
    QCoreApplication app(argc, argv);
    // The program's name, so the settings and data folders are the program's own.
    QCoreApplication::setApplicationName(QStringLiteral("pelorix2"));
    QCoreApplication::setApplicationVersion(versionText);

    int status = 1;
    const std::optional<BatchOptions> options
        = parseArguments(QCoreApplication::arguments(), status);
    if (!options) {
        return status;
    }
    BatchPrompts prompts(options->convertLs1m);

    InstallRec settings;
    ReportColors colors;
    const bool ready = reportErrors(prompts, [&] {
        LoadSettings(settings, &prompts);
        ensureInstallFolder(settings);
        if (options->trim) {
            settings.trimLog = *options->trim ? 1 : 0;
        }
        colors = chooseColors(*options, settings);
    });
    if (!ready) {
        return 1;
    }

    bool allWritten = true;
    for (const QString& log : options->logs) {
        allWritten = reportLog(log, *options, settings, colors, prompts) && allWritten;
    }
    return allWritten ? 0 : 1;
}
