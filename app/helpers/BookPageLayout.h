#pragma once

#include <array>
#include <glm/vec2.hpp>

namespace zorp::Project::Helper::BookPageLayout {

// The printed page as both book scenes (Record, Story) draw it, in canvas units of a portrait phone
// (1080 x 1920): one set of numbers, so a decoration chosen in Record sits in the same place in
// Story.
constexpr glm::vec2 kPage{900.0f, 1000.0f};
constexpr glm::vec2 kPageNumber{600.0f, 70.0f};
constexpr float kPageNumberAbove = 450.0f;
constexpr glm::vec2 kTitle{620.0f, 150.0f};
constexpr float kTitleAbove = 340.0f;
constexpr glm::vec2 kIcon{110.0f, 110.0f};
// Where each icon sits on the page, in flag order, from the page's centre.
constexpr std::array<glm::vec2, 6> kIconPlaces{
    {{-330, -300}, {-180, -330}, {330, 120}, {-320, 230}, {300, 250}, {280, -310}}};
constexpr int kBackgroundVariants = 3;
constexpr int kTitleVariants = 3;

}  // namespace zorp::Project::Helper::BookPageLayout
