#pragma once
// The end of a driver's receive: exactly ACount bytes or nothing. Bytes beyond ACount stay in
// the received buffer for the next receive; fewer than ACount stay there until the next send.

#include <cstddef>
#include <cstdint>

#include "Types.h"

// Moves the first ACount bytes of AReceived into ADelivered and points AData at them; false
// (AData untouched) while fewer have arrived.
inline bool DeliverReceived(TDynBytes& AReceived, TDynBytes& ADelivered, size_t ACount, const uint8_t*& AData) {
    if (AReceived.size() < ACount)
        return false;
    const auto end = AReceived.begin() + static_cast<std::ptrdiff_t>(ACount);
    ADelivered.assign(AReceived.begin(), end);
    AReceived.erase(AReceived.begin(), end);
    AData = ADelivered.data();
    return true;
}
