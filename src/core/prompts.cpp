// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/prompts.h"

#include <new>

namespace pelorix {

// Rethrows the held failure, which must not be null, so the catch clauses can sort it by type.
QString failureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const Error& e) {
        return e.text();
    } catch (const std::bad_alloc&) {
        // Caught ahead of std::exception, its base class, which would otherwise take it and show
        // what().
        return QStringLiteral("Out of memory");
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Unexpected failure");
    }
}

} // namespace pelorix
