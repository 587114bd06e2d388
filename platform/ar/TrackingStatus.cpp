/*
 * Names each tracking status with a string literal, so the returned view stays valid.
 */
#include "platform/ar/TrackingStatus.h"

namespace platform::ar {

std::string_view ToString(TrackingStatus s) {
    switch (s) {
        case TrackingStatus::NoPose:
            return "NoPose";
        case TrackingStatus::Limited:
            return "Limited";
        case TrackingStatus::Detected:
            return "Detected";
        case TrackingStatus::Tracked:
            return "Tracked";
        case TrackingStatus::ExtendedTracked:
            return "ExtendedTracked";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "Unknown";
}

}  // namespace platform::ar
