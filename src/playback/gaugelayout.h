// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace pelorix {

/// A gauge window as the user left it: its place (the frame's top-left and the size it has
/// floating), whether it shows, its dial and the value's font.
struct GaugeState {
    int slot = 0; // the column from 0
    QRect geometry;
    bool shown = false;
    bool dial = false;
    double minimum = 0;
    double maximum = 100;
    int divisor = 1;
    QString needle; // "#rrggbb"; empty: the dial's own
    bool tickNumbers = false;
    QString font; // the value label's font as QFont writes it; empty: the window's own
    bool operator==(const GaugeState&) const = default;
};

/// How a split host parts its docked windows: a leaf holds a gauge slot, a split holds its
/// parts side by side or, vertical, one above the other, with their sizes.
struct SplitNode {
    int slot = -1; // -1: a split
    bool vertical = false;
    std::vector<SplitNode> parts;
    std::vector<int> sizes;
    bool operator==(const SplitNode&) const = default;
};

/// A host window of docked gauges: tabs in their order, or a split.
struct HostState {
    bool tabs = false;
    QRect geometry;
    bool shown = false;
    std::vector<int> tabSlots;
    int current = 0;
    SplitNode split;
    bool operator==(const HostState&) const = default;
};

/// The gauge windows of one set of columns, as playback left them.
struct GaugeLayout {
    QStringList columns;
    std::vector<GaugeState> gauges;
    std::vector<HostState> hosts;
    bool operator==(const GaugeLayout&) const = default;
};

/// The file the layouts are kept in, in the user's data folder.
QString gaugeLayoutFile();

/// The layouts kept in path, the last kept first; none when the file is missing or is not one
/// of ours, so a damaged file loses layouts and nothing else.
std::vector<GaugeLayout> readGaugeLayouts(const QString& path);

/// Keeps layout in path in place of the one of the same columns, the most recent first, at
/// most keptLayouts of them, written whole or not at all; throws Error when it cannot.
void keepGaugeLayout(const QString& path, const GaugeLayout& layout);

/// The layout kept in path for exactly these columns, in this order.
std::optional<GaugeLayout> findGaugeLayout(const QString& path, const QStringList& columns);

/// The split with the leaves of slots keep() refuses taken out, and splits left with one part
/// replaced by that part: none when no leaf is left.
template <class Keep> std::optional<SplitNode> prunedSplit(const SplitNode& node, Keep&& keep)
{
    if (node.slot >= 0) {
        return keep(node.slot) ? std::optional<SplitNode>(node) : std::nullopt;
    }
    SplitNode out;
    out.vertical = node.vertical;
    for (std::size_t i = 0; i < node.parts.size(); ++i) {
        if (std::optional<SplitNode> part = prunedSplit(node.parts[i], keep)) {
            out.parts.push_back(std::move(*part));
            out.sizes.push_back(i < node.sizes.size() ? node.sizes[i] : 0);
        }
    }
    if (out.parts.empty()) {
        return std::nullopt;
    }
    if (out.parts.size() == 1) {
        return std::move(out.parts.front());
    }
    return out;
}

/// The slot of a split's first leaf.
int firstSlot(const SplitNode& node);

inline constexpr int keptLayouts = 20;

} // namespace pelorix
