// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/error.h"

#include <QString>
#include <exception>
#include <functional>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

namespace pelorix {

/// The questions, notices and error boxes the program shows; tests pass a scripted one.
class Prompts {
public:
    /// TrustCancel asks whether to trust a server's certificate or host key; Cancel is the
    /// default answer.
    enum class Buttons { OkCancel, YesNo, TrustCancel };
    enum class SaveAnswer { Save, Discard, Cancel };

    virtual ~Prompts() = default;
    /// Asks a question; true for OK, Yes or Trust.
    virtual bool confirm(const QString& text, Buttons buttons = Buttons::OkCancel) = 0;
    /// An information box with OK.
    virtual void inform(const QString& text) = 0;
    /// An error box with OK.
    virtual void error(const QString& text) = 0;
    /// Asks whether changed work is saved first: "Save", "Discard" or "Cancel". Prompts that
    /// cannot ask answer Cancel, which loses nothing.
    virtual SaveAnswer askSave(const QString& text)
    {
        (void)text;
        return SaveAnswer::Cancel;
    }
};

/// The text a failure is shown with: an Error's own text, "Out of memory", the library's
/// text of any other standard exception (a thread the system refuses, a length beyond a
/// container's reach), "Unexpected failure" for anything else.
QString failureText(const std::exception_ptr& failure);

/// Runs body and shows whatever it throws through prompts, worded by failureText; answers
/// whether body ran to its end. This is the one place where failures meet the user, so
/// nothing thrown by a handler or a worker reaches the event loop.
template <class Body> bool reportErrors(Prompts& prompts, Body&& body)
{
    try {
        body();
        return true;
    } catch (...) {
        prompts.error(failureText(std::current_exception()));
    }
    return false;
}

namespace detail {

// How many of a signal's first arguments slot takes, as Qt's own connections allow: a slot
// may leave off the last ones (a private signal's tag among them).
template <class Slot, class Arguments, std::size_t count> constexpr std::size_t argumentsTaken()
{
    constexpr bool takes = []<std::size_t... i>(std::index_sequence<i...>)
    {
        return std::is_invocable_v<const Slot&, std::tuple_element_t<i, Arguments>...>;
    }
    (std::make_index_sequence<count> {});
    if constexpr (takes) {
        return count;
    } else if constexpr (count > 0) {
        return argumentsTaken<Slot, Arguments, count - 1>();
    } else {
        static_assert(count > 0, "the slot takes none of the signal's arguments");
        return 0;
    }
}

} // namespace detail

/// A slot for QObject::connect that runs slot through reportErrors: what the handler throws
/// is shown once through prompts, which must outlive the connection, and the window stays
/// usable. slot takes the signal's first arguments, or none.
template <class Slot> auto guarded(Prompts& prompts, Slot slot)
{
    return [&prompts, slot = std::move(slot)](auto&&... args) {
        reportErrors(prompts, [&] {
            using Arguments = std::tuple<decltype(args)...>;
            constexpr std::size_t taken
                = detail::argumentsTaken<Slot, Arguments, sizeof...(args)>();
            auto all = std::forward_as_tuple(std::forward<decltype(args)>(args)...);
            [&]<std::size_t... i>(std::index_sequence<i...>)
            {
                std::invoke(slot, std::get<i>(std::move(all))...);
            }
            (std::make_index_sequence<taken> {});
        });
    };
}

} // namespace pelorix
