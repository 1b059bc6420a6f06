// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/pullfinder.h"

#include "core/inifile.h"
#include "core/numbers.h"
#include "core/rowexpression.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>

namespace pelorix {

namespace {

// Finds full-throttle runs in a log and keeps the settings for that search in one section of
// analysis.ini. findPulls makes a single pass over the rows with at most one open run, which is
// either kept or dropped when a row ends it. pullFilter writes the same row test as filter text,
// the two guess functions propose columns from their headings, and PullChoices loads and saves
// through one shared path.
const QString section = QStringLiteral("Pulls");

QString choicesPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        + QStringLiteral("/analysis.ini");
}

int firstHeadingMatching(const Worksheet& sheet, const QRegularExpression& pattern)
{
    // Column order decides, not the order of the words in the pattern: with Time, Engine Speed and
    // Target RPM, the RPM guess is column 2.
    for (int c = 1; c <= sheet.LastCol(); ++c) {
        if (pattern.match(sheet.ColumnHeading(c)).hasMatch()) {
            return c;
        }
    }
    return 0;
}

} // namespace

std::vector<Pull> findPulls(const Worksheet& sheet, const PullRule& rule)
{
    std::vector<Pull> pulls;
    if (rule.throttleCol < 1 || rule.rpmCol < 1) {
        return pulls;
    }
    const int rows = sheet.LastRow();
    const std::vector<double> throttle = numberColumn(sheet, rule.throttleCol, rows);
    const std::vector<double> rpm = numberColumn(sheet, rule.rpmCol, rows);
    Pull run;
    // Resets run even when it is not kept. A firstRow of 0 then means that no run is open, so a
    // further call adds nothing. Every row from firstRow to lastRow passed the test, which makes
    // rows() a true count.
    auto close = [&] {
        if (run.firstRow > 0 && run.rows() >= rule.minRows && run.topRpm > run.startRpm) {
            pulls.push_back(run);
        }
        run = Pull();
    };
    for (int r = 1; r <= rows; ++r) {
        const double t = throttle[std::size_t(r - 1)];
        const double n = rpm[std::size_t(r - 1)];
        // NaN, a cell without a number, meets neither test.
        if (!(t >= rule.minThrottle && n > rule.minRpm)) {
            close();
            continue;
        }
        // With a top of 4000 and a dip of 100, 3950 stays in the run, while 3800 closes it and
        // opens the next at this same row.
        if (run.firstRow > 0 && n < run.topRpm - rule.rpmDip) {
            close(); // the RPM fell: a shift or a lift of the load
        }
        if (run.firstRow == 0) {
            run.firstRow = r;
            run.startRpm = n;
            run.topRpm = n;
        }
        run.topRpm = std::max(run.topRpm, n);
        run.lastRow = r;
    }
    // A run still open at the last row has no later row to end it.
    close();
    return pulls;
}

QString pullFilter(const Worksheet& sheet, const PullRule& rule)
{
    // The operators must match the row test in findPulls. Run length and RPM dip are not
    // expressed, so rows of a run too short to count pass as well.
    return QStringLiteral("[%1] >= %2 and [%3] > %4")
        .arg(sheet.ColumnHeading(rule.throttleCol).trimmed(), numberText(rule.minThrottle),
            sheet.ColumnHeading(rule.rpmCol).trimmed(), numberText(rule.minRpm));
}

int guessThrottleColumn(const Worksheet& sheet)
{
    static const QRegularExpression throttle(
        QStringLiteral("tps|throttle|pedal|accel|wped"), QRegularExpression::CaseInsensitiveOption);
    return firstHeadingMatching(sheet, throttle);
}

int guessRpmColumn(const Worksheet& sheet)
{
    static const QRegularExpression rpm(
        QStringLiteral("rpm|engine\\s*speed|nmot"), QRegularExpression::CaseInsensitiveOption);
    return firstHeadingMatching(sheet, rpm);
}

PullChoices PullChoices::load()
{
    PullChoices c;
    IniFile ini;
    try {
        ini.load(choicesPath());
    } catch (const Error&) {
        return c; // an unreadable file keeps the defaults; the next save writes it anew
    }
    c.throttle = ini.value(section, QStringLiteral("ThrottleColumn"));
    c.rpm = ini.value(section, QStringLiteral("RpmColumn"));
    auto number = [&](const char* key, double fallback) {
        const QString text = ini.value(section, QLatin1String(key));
        const std::optional<double> v = wholeNumber(QStringView(text));
        return v ? *v : fallback;
    };
    c.minThrottle = number("MinThrottle", c.minThrottle);
    c.minRpm = number("MinRpm", c.minRpm);
    c.minRows = std::max(2, int(number("MinRows", c.minRows)));
    // A negative dip would part a pull at steady RPM: with -50 and a top of 3000, any RPM below
    // 3050 would close it.
    c.rpmDip = std::max(0.0, number("RpmDip", c.rpmDip));
    return c;
}

void PullChoices::save() const
{
    QDir().mkpath(QFileInfo(choicesPath()).absolutePath());
    IniFile ini;
    try {
        ini.load(choicesPath());
    } catch (const Error&) {
    }
    ini.setValue(section, QStringLiteral("ThrottleColumn"), throttle);
    ini.setValue(section, QStringLiteral("RpmColumn"), rpm);
    ini.setValue(section, QStringLiteral("MinThrottle"), numberText(minThrottle));
    ini.setValue(section, QStringLiteral("MinRpm"), numberText(minRpm));
    ini.setValue(section, QStringLiteral("MinRows"), QString::number(minRows));
    ini.setValue(section, QStringLiteral("RpmDip"), numberText(rpmDip));
    ini.save();
}

} // namespace pelorix
