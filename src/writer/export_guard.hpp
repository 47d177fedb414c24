// Every export runs its body through call_guarded, so no C++ exception reaches the host.
#pragma once

namespace kwo {

// Runs body and returns its result; returns fallback if body throws (in practice only
// std::bad_alloc from a growing buffer).
template <class Result, class Body>
Result call_guarded(Result fallback, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return fallback;
    }
}

} // namespace kwo
