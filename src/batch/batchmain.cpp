// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/bintable.h"
#include "core/error.h"
#include "core/prompts.h"
#include "core/rowexpression.h"
#include "core/settings.h"
#include "core/version.h"
#include "core/wholefilewriter.h"
#include "core/workbook.h"
#include "report/trendreport.h"
#include "setup/themestore.h"
#include "workbook/logdialect.h"
#include "workbook/logimport.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

using namespace pelorix;

namespace {

// Turns the logs named on the command line into HTML trend reports or, with --bin-table, one log
// into a CSV table of binned values. main parses the arguments into BatchOptions, loads the
// settings and colours once, and then hands each log to reportLog or tableOfLog, which both read
// it through importLog. Paths of written files go to standard output; errors and the questions
// answered on the way go to standard error. A log that fails does not stop the ones after it, but
// it makes the exit status 1.
const QString toolName = QStringLiteral("pelorix2-report");

void printLine(std::FILE* to, QString text)
{
    // One message, one line, whatever the system's text holds.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Together with the replacement above, a "\r\n" inside the text ends up as one space.
    text.remove(QLatin1Char('\r'));
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), to);
    std::fputc('\n', to);
    // Flushed line by line, so output and error lines keep their order when both streams go to the
    // same place.
    std::fflush(to);
}

// Puts the tool's name in front, as in "pelorix2-report: no log given (see --help)".
void printError(const QString& text) { printLine(stderr, toolName + QStringLiteral(": ") + text); }

// Questions are answered from the command line; notices and errors go to standard error.
class BatchPrompts : public Prompts {
public:
    // The one answer serves for the whole run; main takes it from --convert-ls1m.
    explicit BatchPrompts(bool answer)
        : m_answer(answer)
    {
    }

    // Nobody is there to ask, so the question is printed with the answer it gets, in the words of
    // its buttons: with m_answer false, an OK/Cancel question ends in " -> Cancel" and a Yes/No
    // question in " -> No".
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

// How the logs are read where the finder is not to decide; each choice unset leaves the
// finder's answer for that part.
struct DialectChoices {
    bool plain = false; // today's rules, without the finder
    std::optional<char> separator;
    std::optional<char> decimalMark;
    std::optional<bool> quoted;
    std::optional<int> headingLine; // 1..; 0: no heading line
    std::optional<int> unitsRows;
    std::optional<NameValueColumns> nameValue;

    bool any() const
    {
        return plain || separator || decimalMark || quoted || headingLine || unitsRows || nameValue;
    }

    // The dialect of one log: the finder's (or today's), with the choices put over it.
    LogDialect dialectOf(const QString& log) const
    {
        // This is the base the choices below are laid over, so a part without a choice keeps the
        // value it gets here.
        LogDialect d = plain ? LogDialect {} : findDialect(log);
        if (separator) {
            d.separator = *separator;
            // A comma cannot both part the fields and mark the decimals, so a decimal comma in the
            // base gives way to the point. An explicit decimal mark is applied after this;
            // readDialectChoices has already refused a comma for both.
            if (*separator == ',') {
                d.decimalMark = '.';
            }
        }
        if (decimalMark) {
            d.decimalMark = *decimalMark;
        }
        if (quoted) {
            d.quoted = *quoted;
        }
        if (headingLine) {
            d.headingLine = *headingLine > 0;
            d.skipLines = std::max(*headingLine - 1, 0);
            d.format = LoggerFormat::none;
        }
        if (unitsRows) {
            d.unitsRows = *unitsRows;
            // However many rows are left out below the heading, only the first names the units: 2
            // gives unitsRows 2 and unitsRow 1, while 0 gives 0 for both.
            d.unitsRow = *unitsRows > 0 ? 1 : 0;
        }
        if (nameValue) {
            d.nameValue = *nameValue;
        }
        return d;
    }
};

// Takes a separator by its name in upper or lower case, or as the character itself. Other text
// gives nullopt, which the caller turns into an error message.
std::optional<char> separatorNamed(const QString& name)
{
    const QString n = name.toLower();
    if (n == QLatin1String("comma") || n == QLatin1String(",")) {
        return ',';
    }
    if (n == QLatin1String("semicolon") || n == QLatin1String(";")) {
        return ';';
    }
    if (n == QLatin1String("tab") || n == QLatin1String("\t")) {
        return '\t';
    }
    if (n == QLatin1String("pipe") || n == QLatin1String("|")) {
        return '|';
    }
    return std::nullopt;
}

// TIME,NAME,VALUE[,UNIT]: column numbers from 1, TIME and UNIT 0 for none.
std::optional<NameValueColumns> nameValueNamed(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    // This check has to come before the loop, which writes into an array of four. With three
    // parts, as in "1,2,3", the fourth number stays 0, meaning no unit column.
    if (parts.size() < 3 || parts.size() > 4) {
        return std::nullopt;
    }
    int numbers[4] = { 0, 0, 0, 0 };
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        numbers[i] = parts[i].trimmed().toInt(&ok);
        // An empty part is not a number, so "1,2,3," is refused here rather than read as having no
        // unit.
        if (!ok || numbers[i] < 0) {
            return std::nullopt;
        }
    }
    NameValueColumns c;
    c.enabled = true;
    c.timeCol = numbers[0];
    c.nameCol = numbers[1];
    c.valueCol = numbers[2];
    c.unitCol = numbers[3];
    // Name and value are required and must be different columns; the time may be 0 but may not
    // share a column with either. "0,1,2" passes, "1,2,2" does not.
    if (c.nameCol == 0 || c.valueCol == 0 || c.nameCol == c.valueCol
        || (c.timeCol != 0 && (c.timeCol == c.nameCol || c.timeCol == c.valueCol))) {
        return std::nullopt;
    }
    return c;
}

// Everything the command line decides, filled by parseArguments and only read afterwards. Empty
// binColumns means that reports are written; otherwise it holds exactly three names.
struct BatchOptions {
    QStringList logs;
    QString output;
    ReportOptions report;
    bool disableColors = false;
    QString theme;
    // Kept apart from theme so that an empty title asked for with --theme is not taken for the
    // option being left out.
    bool themeGiven = false;
    QString themeFile;
    // Unset keeps the trim setting that LoadSettings reads; main puts a set value over it.
    std::optional<bool> trim;
    bool convertLs1m = false;
    DialectChoices dialect;
    // A binned table in place of the report: the X, Y and Z column names, the bins, a filter.
    QStringList binColumns;
    int xBins = 16;
    int yBins = 16;
    QString where;
};

// The options of a dialect, in the order parseArguments names them.
struct DialectOptions {
    // The members are references, so the options must outlive this struct; it is made only for the
    // call to readDialectChoices. They share one type and are filled by position, so a swapped
    // pair would compile without complaint.
    const QCommandLineOption& plain;
    const QCommandLineOption& separator;
    const QCommandLineOption& decimalComma;
    const QCommandLineOption& decimalPoint;
    const QCommandLineOption& quotes;
    const QCommandLineOption& noQuotes;
    const QCommandLineOption& headingLine;
    const QCommandLineOption& unitsRows;
    const QCommandLineOption& nameValue;
};

// Reads the dialect options into choices; prints what is wrong and answers false.
bool readDialectChoices(
    const QCommandLineParser& parser, DialectChoices& choices, const DialectOptions& o)
{
    // Both options of such a pair set the same choice, so giving both is an error rather than the
    // last one winning.
    auto exclusive = [&](const QCommandLineOption& a, const QCommandLineOption& b) {
        if (parser.isSet(a) && parser.isSet(b)) {
            printError(QStringLiteral("--%1 and --%2 exclude each other")
                           .arg(a.names().first(), b.names().first()));
            return false;
        }
        return true;
    };
    if (!exclusive(o.decimalComma, o.decimalPoint) || !exclusive(o.quotes, o.noQuotes)) {
        return false;
    }
    choices.plain = parser.isSet(o.plain);
    if (parser.isSet(o.separator)) {
        choices.separator = separatorNamed(parser.value(o.separator));
        if (!choices.separator) {
            printError(QStringLiteral("--separator takes comma, semicolon, tab or pipe, not \"%1\"")
                           .arg(parser.value(o.separator)));
            return false;
        }
    }
    if (parser.isSet(o.decimalComma) || parser.isSet(o.decimalPoint)) {
        choices.decimalMark = parser.isSet(o.decimalComma) ? ',' : '.';
    }
    // Needs both choices read first. An unset optional compares unequal to a comma, so this
    // message appears only when the command line names a comma for both.
    if (choices.decimalMark == ',' && choices.separator == ',') {
        printError(QStringLiteral("--decimal-comma needs a separator that is not a comma"));
        return false;
    }
    // Stays unset when neither option is given, which leaves the base dialect's answer in
    // dialectOf.
    if (parser.isSet(o.quotes) || parser.isSet(o.noQuotes)) {
        choices.quoted = parser.isSet(o.quotes);
    }
    // The two numeric options follow one rule, so the loop pairs each with the field it fills. 0
    // is a proper value for both and has to be told from "not given", hence the optional fields.
    for (const auto& [option, out] : { std::pair { &o.headingLine, &choices.headingLine },
             std::pair { &o.unitsRows, &choices.unitsRows } }) {
        if (!parser.isSet(*option)) {
            continue;
        }
        bool ok = false;
        const int n = parser.value(*option).toInt(&ok);
        if (!ok || n < 0) {
            printError(QStringLiteral("--%1 takes a number from 0, not \"%2\"")
                           .arg(option->names().first(), parser.value(*option)));
            return false;
        }
        *out = n;
    }
    if (parser.isSet(o.nameValue)) {
        choices.nameValue = nameValueNamed(parser.value(o.nameValue));
        if (!choices.nameValue) {
            printError(QStringLiteral("--name-value takes TIME,NAME,VALUE[,UNIT], column numbers "
                                      "from 1 (TIME and UNIT 0 for none), not \"%1\"")
                           .arg(parser.value(o.nameValue)));
            return false;
        }
    }
    return true;
}

// "A,B,C" or "[A],[B],[C]", the brackets for names that hold a comma.
QStringList columnNames(const QString& text)
{
    // One bracket anywhere switches to the bracketed form, where text outside brackets is dropped:
    // "[Air, in],[RPM],[TPS]" gives "Air, in", "RPM" and "TPS". Without brackets every comma parts
    // two names and spaces stay, so "A, B" gives "A" and " B".
    if (!text.contains(u'[')) {
        return text.split(u',');
    }
    QStringList names;
    // A name runs to the first closing bracket, so it cannot hold one itself. Capture 1 is the
    // name without its brackets.
    static const QRegularExpression bracketed(QStringLiteral("\\[([^\\]]*)\\]"));
    for (auto m = bracketed.globalMatch(text); m.hasNext();) {
        names << m.next().captured(1);
    }
    return names;
}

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
    const QCommandLineOption plain(QStringLiteral("plain"),
        QStringLiteral("Read text logs by the plain rules: commas, \".\" decimals, headings on "
                       "line 1 (default: as each log is written, found from its first lines)."));
    const QCommandLineOption separator(QStringLiteral("separator"),
        QStringLiteral("The field separator: comma, semicolon, tab or pipe."),
        QStringLiteral("SEP"));
    const QCommandLineOption decimalComma(QStringLiteral("decimal-comma"),
        QStringLiteral("Numbers are written with a decimal comma."));
    const QCommandLineOption decimalPoint(QStringLiteral("decimal-point"),
        QStringLiteral("Numbers are written with a decimal point."));
    const QCommandLineOption quotes(QStringLiteral("quotes"),
        QStringLiteral("A field in double quotes may hold the separator."));
    const QCommandLineOption noQuotes(
        QStringLiteral("no-quotes"), QStringLiteral("Double quotes are part of the fields."));
    const QCommandLineOption headingLine(QStringLiteral("heading-line"),
        QStringLiteral("The line of the headings (lines above it are skipped); 0: no headings."),
        QStringLiteral("N"));
    const QCommandLineOption unitsRows(QStringLiteral("units-rows"),
        QStringLiteral("Rows below the heading that are not data; the first names the units."),
        QStringLiteral("N"));
    const QCommandLineOption nameValue(QStringLiteral("name-value"),
        QStringLiteral("Rows of one sample each into one column per name: the columns of the "
                       "time (0: none), the name, the value and the unit (0 or left out: none)."),
        QStringLiteral("TIME,NAME,VALUE[,UNIT]"));
    const QCommandLineOption binTable(QStringLiteral("bin-table"),
        QStringLiteral("Writes a table of Z by bins of X and Y as CSV (with --output) in place of "
                       "the report: one row per cell that holds values, with its bins' edges, "
                       "count, mean, min and max. Names in brackets may hold commas."),
        QStringLiteral("X,Y,Z"));
    const QCommandLineOption bins(QStringLiteral("bins"),
        QStringLiteral("Equal bins of X and of Y from the lowest to the highest value counted "
                       "(default: 16,16)."),
        QStringLiteral("NX,NY"));
    const QCommandLineOption where(QStringLiteral("where"),
        QStringLiteral("Counts only the rows that pass the filter, such as "
                       "\"[TPS] > 90 and [RPM] > 2000\"."),
        QStringLiteral("EXPR"));
    const QCommandLineOption version(
        QStringLiteral("version"), QStringLiteral("Shows the version and ends."));
    const QCommandLineOption help(
        { QStringLiteral("h"), QStringLiteral("help") }, QStringLiteral("Shows this help."));
    // An option has to be registered here before parse() knows it; one left out would be reported
    // as unknown.
    parser.addOptions({ output, title, bold, disable, theme, themeFile, trim, noTrim, convert,
        plain, separator, decimalComma, decimalPoint, quotes, noQuotes, headingLine, unitsRows,
        nameValue, binTable, bins, where, version, help });
    parser.addPositionalArgument(
        QStringLiteral("LOG"), QStringLiteral("A CSV, LOG or XLS log."), QStringLiteral("LOG..."));

    // Failure is the preset, so the error exits below need only print and return; help and version
    // set 0 themselves.
    status = 1;
    // parse() only reports failure, whereas process() would print its own message and end the
    // program. This way errors carry the tool's name and main keeps the exit status.
    if (!parser.parse(arguments)) {
        printError(parser.errorText());
        return std::nullopt;
    }
    // Help and version come before the check for logs, since both are asked for without naming
    // one.
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        // The usage line names the tool, not the path it was started by.
        if (!arguments.isEmpty()) {
            text.replace(QStringLiteral("Usage: ") + arguments.first(),
                QStringLiteral("Usage: ") + toolName);
        }
        // Written directly because printLine would join the many lines of the help into one.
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
    // One file cannot hold the reports of several logs; each would replace the one before. As
    // --bin-table requires --output, this also limits a table run to a single log.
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
    // The braces fill DialectOptions by position, so this order must match its members.
    if (!readDialectChoices(parser, o.dialect,
            { plain, separator, decimalComma, decimalPoint, quotes, noQuotes, headingLine,
                unitsRows, nameValue })) {
        return std::nullopt;
    }
    if (parser.isSet(binTable)) {
        o.binColumns = columnNames(parser.value(binTable));
        // tableOfLog reads exactly three names by index, and main takes a list that is not empty
        // as the sign to write a table, so a wrong count must end here.
        if (o.binColumns.size() != 3) {
            printError(QStringLiteral("--bin-table takes three column names, X,Y,Z"));
            return std::nullopt;
        }
        if (!parser.isSet(output)) {
            printError(QStringLiteral("--bin-table writes to the file --output names"));
            return std::nullopt;
        }
        if (parser.isSet(bins)) {
            const QStringList counts = parser.value(bins).split(u',');
            bool xOk = false;
            bool yOk = false;
            // With a count other than two, both flags stay false and the range check below refuses
            // the text, so "16" fails just as "0,16" does.
            if (counts.size() == 2) {
                o.xBins = counts[0].trimmed().toInt(&xOk);
                o.yBins = counts[1].trimmed().toInt(&yOk);
            }
            if (!xOk || !yOk || o.xBins < 1 || o.yBins < 1 || o.xBins > 10000 || o.yBins > 10000) {
                printError(QStringLiteral("--bins takes two whole numbers from 1 to 10000, NX,NY"));
                return std::nullopt;
            }
        }
        o.where = parser.value(where);
    } else if (parser.isSet(bins) || parser.isSet(where)) {
        printError(QStringLiteral("--bins and --where go with --bin-table"));
        return std::nullopt;
    }
    return o;
}

// The report colours of the options; throws Error when the theme cannot be had.
ReportColors chooseColors(const BatchOptions& o, const InstallRec& settings)
{
    // Decided before the theme file is touched, so a run without colours does not depend on that
    // file.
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
        // Element 0 of a theme is its title. The comparison is exact, including upper and lower
        // case, and the first match wins when titles repeat.
        if (t[0] == o.theme) {
            return t;
        }
    }
    // main calls this inside reportErrors, so an unknown title ends the run before a log is read.
    throw Error(QStringLiteral("no theme titled \"%1\"").arg(o.theme));
}

// Imports one log as the program's open does, in the dialect the options choose; answers
// whether it was read.
bool importLog(Worksheet& sheet, const QString& log, const BatchOptions& o,
    const InstallRec& settings, Prompts& prompts)
{
    return reportErrors(prompts, [&] {
        // trimLog already holds the outcome of --trim or --no-trim here, as main writes it into
        // the settings before the first log.
        ImportOptions options { settings.trimLog == 1 };
        if (o.dialect.any()) {
            // Worked out for each log anew, so logs from different sources can go through one run
            // with the same choices.
            options.dialect = o.dialect.dialectOf(log);
        }
        readLog(sheet, log, options);
        finishImport(sheet, settings, prompts);
    });
}

// Imports one log and writes its report; answers whether it did. written holds the reports
// of this run, each with its log: logs whose names agree up to the first "." (run.1.csv and
// run.2.csv) would otherwise write one file, the last one keeping it.
bool reportLog(const QString& log, const BatchOptions& o, const InstallRec& settings,
    const ReportColors& colors, Prompts& prompts, QHash<QString, QString>& written)
{
    const QString title = QFileInfo(log).fileName();
    QString path = o.output;
    if (path.isEmpty()) {
        // A save folder that is set but no longer exists is passed over for the current folder,
        // not created.
        const QString folder
            = !settings.saveFolder.isEmpty() && QFileInfo(settings.saveFolder).isDir()
            ? settings.saveFolder
            : QDir::currentPath();
        path = folder + QLatin1Char('/') + reportBaseName(title) + QStringLiteral(".html");
    }
    // The absolute path is the key, so one file reached by a relative and by a full path counts as
    // the same report.
    const QString key = QFileInfo(path).absoluteFilePath();
    const auto earlier = written.constFind(key);
    // Only a different log is refused; the same log named twice simply writes its report again.
    // The check stands before the import, so a refused log is not read at all.
    if (earlier != written.cend()
        && QFileInfo(*earlier).absoluteFilePath() != QFileInfo(log).absoluteFilePath()) {
        printError(QStringLiteral("%1: no report written: %2 is the report of %3, written before")
                       .arg(QDir::toNativeSeparators(log), QDir::toNativeSeparators(path),
                           QDir::toNativeSeparators(*earlier)));
        return false;
    }
    Worksheet sheet;
    if (!importLog(sheet, log, o, settings, prompts)) {
        return false;
    }
    // Set after the import, so the report carries the file's name whatever title the import may
    // have left.
    sheet.title = title;
    try {
        // Failures end here in a message and false, so the remaining logs still get their turn. A
        // ReportCreateError is printed by its own text alone; for others the path is put in front.
        writeTrendReport(sheet, colors, o.report, path);
    } catch (const ReportCreateError& e) {
        printError(e.text());
        return false;
    } catch (...) {
        printError(QDir::toNativeSeparators(path) + QStringLiteral(": ")
            + failureText(std::current_exception()));
        return false;
    }
    // Recorded only once the report is written, so a log that failed does not keep a later one
    // from using the name.
    written.insert(key, log);
    printLine(stdout, QDir::toNativeSeparators(path));
    return true;
}

// Imports one log and writes its binned table; answers whether it did.
bool tableOfLog(
    const QString& log, const BatchOptions& o, const InstallRec& settings, Prompts& prompts)
{
    Worksheet sheet;
    if (!importLog(sheet, log, o, settings, prompts)) {
        return false;
    }
    BinTableRequest request;
    // Pointers to the three fields in the order of binColumns, so one loop looks up X, Y and Z.
    // Columns count from 1, and 0 means that the sheet has no column of that name.
    int* cols[] = { &request.xCol, &request.yCol, &request.zCol };
    for (int i = 0; i < 3; ++i) {
        *cols[i] = columnNamed(sheet, o.binColumns[i]);
        if (*cols[i] == 0) {
            printError(QDir::toNativeSeparators(log)
                + QStringLiteral(": no column named \"%1\"").arg(o.binColumns[i]));
            return false;
        }
    }
    request.xBins = o.xBins;
    request.yBins = o.yBins;
    return reportErrors(prompts, [&] {
        try {
            // The filter is built against the imported sheet, so it has to wait until the log is
            // read. Its errors are thrown on as Error with "--where: " in front, which tells the
            // user which argument to look at.
            request.mask = RowFilter(o.where, sheet).passes(sheet, sheet.LastRow());
        } catch (const ExpressionError& e) {
            throw Error(QStringLiteral("--where: ") + e.text());
        }
        // The whole table is computed before writeWholeFile is entered, so a failure while
        // building it leaves an existing output file as it was.
        writeWholeFile(
            o.output, binTableCsv(buildBinTable(sheet, request)), Durability::Regenerated);
        printLine(stdout, QDir::toNativeSeparators(o.output));
    });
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
    // --convert-ls1m thus answers yes to whatever confirm() is asked during the run; without it
    // the answer is no.
    BatchPrompts prompts(options->convertLs1m);

    InstallRec settings;
    ReportColors colors;
    // The order matters: the command line's trim choice must follow LoadSettings or be overwritten
    // by it, and chooseColors needs the install folder to find the default theme file.
    const bool ready = reportErrors(prompts, [&] {
        LoadSettings(settings, &prompts);
        ensureInstallFolder(settings);
        if (options->trim) {
            settings.trimLog = *options->trim ? 1 : 0;
        }
        // A binned table has no colours, so that kind of run does not load a theme and cannot fail
        // for want of one.
        if (options->binColumns.isEmpty()) {
            colors = chooseColors(*options, settings);
        }
    });
    if (!ready) {
        return 1;
    }

    bool allWritten = true;
    // Shared by all calls of reportLog, which is how one log learns that an earlier one has taken
    // its file name.
    QHash<QString, QString> reports;
    for (const QString& log : options->logs) {
        const bool written = options->binColumns.isEmpty()
            ? reportLog(log, *options, settings, colors, prompts, reports)
            : tableOfLog(log, *options, settings, prompts);
        // The log has been handled before this line, so a failure earlier in the list never skips
        // it. Once false, allWritten stays false.
        allWritten = written && allWritten;
    }
    return allWritten ? 0 : 1;
}
