// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/gaugelayout.h"

#include "core/fileerrors.h"
#include "core/wholefilewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <algorithm>

namespace pelorix {

namespace {

// Stores gauge layouts as one JSON file and finds them again by their list of columns. Each struct
// has a writer and a reader, such as splitJson and splitOf, that must agree on the key names.
// Readers replace missing or mistyped values with defaults instead of failing, so older or damaged
// entries still load as far as they can. keepGaugeLayout reads the whole list, changes it and
// writes it all back, and findGaugeLayout searches the same list.
const QString formatName = QStringLiteral("pelorix gauge layouts");

QJsonArray rectJson(const QRect& r) { return { r.x(), r.y(), r.width(), r.height() }; }

// Anything but an array of four gives a null rectangle.
QRect rectOf(const QJsonValue& v)
{
    const QJsonArray a = v.toArray();
    return a.size() == 4 ? QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt()) : QRect();
}

QJsonObject splitJson(const SplitNode& node)
{
    QJsonObject o;
    // A leaf writes its slot and nothing else. splitOf takes the mere presence of this key as the
    // sign of a leaf, so a split must not write it.
    if (node.slot >= 0) {
        o[QStringLiteral("slot")] = node.slot;
        return o;
    }
    o[QStringLiteral("vertical")] = node.vertical;
    QJsonArray parts;
    for (const SplitNode& part : node.parts) {
        parts.append(splitJson(part));
    }
    o[QStringLiteral("parts")] = parts;
    QJsonArray sizes;
    for (int size : node.sizes) {
        sizes.append(size);
    }
    o[QStringLiteral("sizes")] = sizes;
    return o;
}

SplitNode splitOf(const QJsonObject& o, int depth = 0)
{
    SplitNode node;
    if (o.contains(QStringLiteral("slot"))) {
        node.slot = o.value(QStringLiteral("slot")).toInt(-1);
        return node;
    }
    node.vertical = o.value(QStringLiteral("vertical")).toBool();
    // Hosts nest a few splits; a file that nests more is not one of ours.
    if (depth > 64) {
        // Ends the recursion with a split that has no parts, which firstSlot answers with -1 and
        // prunedSplit drops.
        return node;
    }
    for (const QJsonValue& part : o.value(QStringLiteral("parts")).toArray()) {
        node.parts.push_back(splitOf(part.toObject(), depth + 1));
    }
    // Nothing here makes the number of sizes match the parts; prunedSplit fills in 0 for a missing
    // one.
    for (const QJsonValue& size : o.value(QStringLiteral("sizes")).toArray()) {
        node.sizes.push_back(size.toInt());
    }
    return node;
}

QJsonObject layoutJson(const GaugeLayout& layout)
{
    QJsonObject o;
    o[QStringLiteral("columns")] = QJsonArray::fromStringList(layout.columns);
    QJsonArray gauges;
    for (const GaugeState& g : layout.gauges) {
        QJsonObject j;
        j[QStringLiteral("slot")] = g.slot;
        j[QStringLiteral("geometry")] = rectJson(g.geometry);
        j[QStringLiteral("shown")] = g.shown;
        j[QStringLiteral("dial")] = g.dial;
        j[QStringLiteral("minimum")] = g.minimum;
        j[QStringLiteral("maximum")] = g.maximum;
        j[QStringLiteral("divisor")] = g.divisor;
        j[QStringLiteral("needle")] = g.needle;
        j[QStringLiteral("tickNumbers")] = g.tickNumbers;
        j[QStringLiteral("font")] = g.font;
        gauges.append(j);
    }
    o[QStringLiteral("gauges")] = gauges;
    QJsonArray hosts;
    for (const HostState& h : layout.hosts) {
        QJsonObject j;
        j[QStringLiteral("tabs")] = h.tabs;
        j[QStringLiteral("geometry")] = rectJson(h.geometry);
        j[QStringLiteral("shown")] = h.shown;
        // Only the half that applies is written. On reading, the other one comes back empty: no
        // tab slots, or a split without parts.
        if (h.tabs) {
            QJsonArray tabs;
            for (int slot : h.tabSlots) {
                tabs.append(slot);
            }
            j[QStringLiteral("tabSlots")] = tabs;
            j[QStringLiteral("current")] = h.current;
        } else {
            j[QStringLiteral("split")] = splitJson(h.split);
        }
        hosts.append(j);
    }
    o[QStringLiteral("hosts")] = hosts;
    return o;
}

GaugeLayout layoutOf(const QJsonObject& o)
{
    GaugeLayout layout;
    for (const QJsonValue& c : o.value(QStringLiteral("columns")).toArray()) {
        layout.columns.append(c.toString());
    }
    for (const QJsonValue& v : o.value(QStringLiteral("gauges")).toArray()) {
        const QJsonObject j = v.toObject();
        GaugeState g;
        g.slot = j.value(QStringLiteral("slot")).toInt(-1);
        g.geometry = rectOf(j.value(QStringLiteral("geometry")));
        g.shown = j.value(QStringLiteral("shown")).toBool();
        g.dial = j.value(QStringLiteral("dial")).toBool();
        g.minimum = j.value(QStringLiteral("minimum")).toDouble(0);
        g.maximum = j.value(QStringLiteral("maximum")).toDouble(100);
        // At least 1, so a 0 or a negative number in the file cannot end up as a divisor.
        g.divisor = std::max(1, j.value(QStringLiteral("divisor")).toInt(1));
        g.needle = j.value(QStringLiteral("needle")).toString();
        g.tickNumbers = j.value(QStringLiteral("tickNumbers")).toBool();
        g.font = j.value(QStringLiteral("font")).toString();
        // A gauge without a valid slot belongs to no column and is left out; the rest of the
        // layout still loads.
        if (g.slot >= 0) {
            layout.gauges.push_back(g);
        }
    }
    for (const QJsonValue& v : o.value(QStringLiteral("hosts")).toArray()) {
        const QJsonObject j = v.toObject();
        HostState h;
        h.tabs = j.value(QStringLiteral("tabs")).toBool();
        h.geometry = rectOf(j.value(QStringLiteral("geometry")));
        h.shown = j.value(QStringLiteral("shown")).toBool();
        for (const QJsonValue& slot : j.value(QStringLiteral("tabSlots")).toArray()) {
            h.tabSlots.push_back(slot.toInt());
        }
        h.current = j.value(QStringLiteral("current")).toInt();
        h.split = splitOf(j.value(QStringLiteral("split")).toObject());
        layout.hosts.push_back(h);
    }
    return layout;
}

} // namespace

// Qt builds this folder from the application's and organization's names, so those must be set
// before the first call. The folder need not exist yet; keepGaugeLayout makes it.
QString gaugeLayoutFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        + QStringLiteral("/gauge-layouts.json");
}

int firstSlot(const SplitNode& node)
{
    // Goes down the first parts until it meets a leaf: a split of (split of 3 and 1) and 0 gives
    // 3. A split without parts gives its own slot, -1.
    return node.slot >= 0 || node.parts.empty() ? node.slot : firstSlot(node.parts.front());
}

std::vector<GaugeLayout> readGaugeLayouts(const QString& path)
{
    std::vector<GaugeLayout> layouts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return layouts;
    }
    // Text that does not parse gives an empty object, so the format check below turns it away as
    // well.
    const QJsonObject top = QJsonDocument::fromJson(file.readAll()).object();
    if (top.value(QStringLiteral("format")).toString() != formatName) {
        return layouts;
    }
    for (const QJsonValue& v : top.value(QStringLiteral("layouts")).toArray()) {
        layouts.push_back(layoutOf(v.toObject()));
    }
    return layouts;
}

void keepGaugeLayout(const QString& path, const GaugeLayout& layout)
{
    std::vector<GaugeLayout> layouts = readGaugeLayouts(path);
    // The lists are compared in order, so the same columns in another order count as a different
    // layout and stay.
    std::erase_if(layouts, [&](const GaugeLayout& l) { return l.columns == layout.columns; });
    layouts.insert(layouts.begin(), layout);
    // The newest is in front, so the cut takes the one kept longest ago: with 20 in the file, a
    // new set of columns makes 21 and the last goes.
    if (layouts.size() > std::size_t(keptLayouts)) {
        layouts.resize(std::size_t(keptLayouts));
    }
    QJsonArray all;
    for (const GaugeLayout& l : layouts) {
        all.append(layoutJson(l));
    }
    QJsonObject top;
    top[QStringLiteral("format")] = formatName;
    top[QStringLiteral("layouts")] = all;
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder is already there, so only a real failure throws, before
    // the file is touched.
    if (!QDir().mkpath(folder)) {
        throw folderError(folder);
    }
    writeWholeFile(path, QJsonDocument(top).toJson(QJsonDocument::Indented), Durability::Flushed);
}

std::optional<GaugeLayout> findGaugeLayout(const QString& path, const QStringList& columns)
{
    for (GaugeLayout& layout : readGaugeLayouts(path)) {
        if (layout.columns == columns) {
            // Moves out of the temporary list, which lives until the loop ends. The first match is
            // enough, as keepGaugeLayout leaves one layout for a list of columns.
            return std::move(layout);
        }
    }
    return std::nullopt;
}

} // namespace pelorix
