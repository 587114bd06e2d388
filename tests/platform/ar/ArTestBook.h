#pragma once

#include <memory>
#include <string>

#include "platform/ar/Dataset.h"
#include "platform/ar/DatasetBuilder.h"
#include "platform/ar/ImageTracker.h"
#include "platform/ar/SyntheticCamera.h"
#include "tools/make-pages/BookArt.h"

// The book's own art drawn small for tests, and one dataset built from it once per test program.
namespace artest {

inline constexpr const char* kRabbit = "page01-rabbit-color";
inline constexpr const char* kCat = "page02-cat-color";
inline constexpr const char* kDog = "page03-dog-color";  // drawn, but not in the dataset
inline constexpr const char* kCard = "card01-apple";     // 0.6 x 0.9

const bookart::Book& Book();
// "TestBook": the rabbit, the cat and the card, with the production build settings.
std::shared_ptr<const platform::ar::Dataset> BookDataset();

// A small camera: 400 x 300 pixels, 60 degrees across.
platform::ar::CameraIntrinsics TestCamera();

platform::ar::SyntheticTarget Sheet(const std::string& name, const platform::ar::TargetPose& pose,
                                    bool coloured = true);

// Largest corner distance in pixels.
double CornerError(const platform::ar::Quad& a, const platform::ar::Quad& b);

}  // namespace artest
