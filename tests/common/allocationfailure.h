// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace pelorix {

/// Large allocations as a machine short of memory makes them fail, for the test that links
/// this (it replaces operator new there): while armed, the allocations of at least minBytes
/// are counted, and the one numbered failAt (from 1) throws std::bad_alloc; 0 only counts.
/// Small allocations, and all of them while disarmed, go through.
class AllocationFailure {
public:
    AllocationFailure(std::size_t minBytes, int failAt);
    ~AllocationFailure();
    AllocationFailure(const AllocationFailure&) = delete;
    AllocationFailure& operator=(const AllocationFailure&) = delete;

    /// The large allocations asked for while armed, the failed one included.
    int seen() const;
    /// Stops counting and failing before the object goes.
    void disarm();
};

} // namespace pelorix
