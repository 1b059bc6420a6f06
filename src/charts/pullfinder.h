// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/workbook.h"

#include <QString>
#include <vector>

namespace pelorix {

/// What makes a wide-open-throttle pull: throttle at or above a level, RPM above a floor and
/// rising (never more than a dip below the highest it reached, so a logger's jitter of a few
/// RPM does not part a pull while a shift does), for at least a number of rows.
struct PullRule {
    int throttleCol = 0;
    int rpmCol = 0;
    double minThrottle = 90;
    double minRpm = 2000;
    int minRows = 10;
    double rpmDip = 100;
};

/// One pull: its rows, the RPM it began at and the highest it reached.
struct Pull {
    int firstRow = 0;
    int lastRow = 0;
    double startRpm = 0;
    double topRpm = 0;
    int rows() const { return lastRow - firstRow + 1; }
};

/// The pulls of rows 1..LastRow of sheet, in row order. A row without a number in either
/// column, or whose throttle or RPM falls short, ends a pull; a row whose RPM is more than the
/// dip below the pull's highest ends one and may begin the next. A pull whose RPM did not
/// rise is none.
std::vector<Pull> findPulls(const Worksheet& sheet, const PullRule& rule);

/// The rule as a filter: "[TPS] >= 90 and [RPM] > 2000".
QString pullFilter(const Worksheet& sheet, const PullRule& rule);

/// The column a log names throttle by (TPS, Throttle, Pedal, Accelerator, wped ...); 0 when
/// none.
int guessThrottleColumn(const Worksheet& sheet);
/// The column a log names engine speed by (RPM, Engine Speed, nmot ...); 0 when none.
int guessRpmColumn(const Worksheet& sheet);

/// The choices of Find Pulls as the user last made them, kept between runs: the columns by
/// heading and the three numbers.
struct PullChoices {
    QString throttle;
    QString rpm;
    double minThrottle = 90;
    double minRpm = 2000;
    int minRows = 10;
    double rpmDip = 100;

    /// The choices kept in the user's config folder; the defaults when none are.
    static PullChoices load();
    /// Keeps the choices; throws Error with the system's text when they cannot be written.
    void save() const;
};

} // namespace pelorix
