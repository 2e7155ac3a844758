/*
 * Makes Signal another spelling of Event, so both are one type.
 */
#pragma once
#include "foundation/event/Event.h"

namespace ludo {
template <class... Args>
using Signal = Event<Args...>;
}  // namespace ludo
