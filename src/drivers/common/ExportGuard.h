#pragma once
// Every export of a plug-in runs its body through GuardExport: nothing may propagate into the
// host, whatever the body throws.

template <class TResult, class TBody>
TResult GuardExport(TResult AFailure, TBody&& ABody) noexcept {
    try {
        return ABody();
    } catch (...) {
        return AFailure;
    }
}
