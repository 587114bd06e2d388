#pragma once

#include <string_view>

namespace platform::ar {

// Per-target tracking status.
enum class TrackingStatus {
    NoPose,           // not seen
    Limited,          // followed on too few points for a trustworthy pose; counts as not found
    Detected,         // found by detection in this frame
    Tracked,          // followed from frame to frame with a good fit
    ExtendedTracked,  // the fit was lost a moment ago; the last pose is held for a few frames
};

// Detected, Tracked and ExtendedTracked count as found.
constexpr bool IsFound(TrackingStatus s) {
    return s == TrackingStatus::Detected || s == TrackingStatus::Tracked ||
           s == TrackingStatus::ExtendedTracked;
}

std::string_view ToString(TrackingStatus s);

}  // namespace platform::ar
