// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLatin1StringView>

namespace pelorix {

/// Gives object its designer name as objectName, so tests find it by that name; returns it.
template <class T> T* named(T* object, const char* name)
{
    object->setObjectName(QLatin1StringView(name));
    return object;
}

} // namespace pelorix
