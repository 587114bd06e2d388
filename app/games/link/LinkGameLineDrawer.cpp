/*
 * Draws a link as a stretched, rotated child of this object and finds it again by its name. The
 * name is the pair id, so Clear can split it at the dashes and match one side without a separate
 * list of lines. Init has to hand over the template before DrawLine runs; without an instance the
 * link is logged as an error and left out.
 */
#include "app/games/link/LinkGameLineDrawer.h"

#include <cmath>
#include <cstdio>
#include <glm/geometric.hpp>
#include <sstream>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/RectTransform.h"

namespace {

std::vector<std::string> Parts(const std::string& name) {
    std::vector<std::string> parts;
    std::stringstream stream(name);
    for (std::string part; std::getline(stream, part, '-');) parts.push_back(part);
    return parts;
}

std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

}  // namespace

// atan2 keeps the quadrant, so a line running straight left gives 180 rather than 0; the factor
// turns radians into degrees.
float LinkGameLineDrawer::TanAngle(glm::vec2 from, glm::vec2 to) {
    return std::atan2(to.y - from.y, to.x - from.x) * 57.29578f;
}

void LinkGameLineDrawer::DrawLine(const std::string& id, glm::vec2 start, glm::vec2 end) {
    platform::engine::GameObject* line = linePrefab.Instantiate(Transform(), false);
    if (!line) {
        platform::engine::Log::Error("LinkGameLineDrawer: no line template; link " + id + " is not drawn");
        return;
    }
    line->SetName(id);
    // The rectangle is placed by its midpoint and turned there: (270, 1450) to (810, 1150) gives a
    // length of about 618, the centre (540, 1300) and an angle of about -29.
    const float length = glm::distance(start, end);
    const glm::vec2 centre = (start + end) * 0.5f;
    const float angle = TanAngle(start, end);
    auto* rect = line->GetComponent<platform::ui::RectTransform>();
    const float height = rect ? rect->SizeDelta().y : 0.0f;
    platform::engine::Log::Info("w:" + Number(length) + ", h:" + Number(height) + ", angle:" + Number(angle));
    if (rect) rect->SetSizeDelta({length, height});
    line->Transform()->SetLocalPosition({centre.x, centre.y, 0.0f});
    line->Transform()->SetLocalEulerAngles({0.0f, 0.0f, angle});
}

// With lines "0-1" and "2-1", Clear(1, "1") removes both and Clear(0, "2") just the second. An
// index outside the name's parts matches nothing.
void LinkGameLineDrawer::Clear(int index, const std::string& value) {
    for (platform::engine::Transform* child : Transform()->Children()) {
        const std::vector<std::string> parts = Parts(child->GameObject()->Name());
        if (index >= 0 && index < static_cast<int>(parts.size()) &&
            parts[static_cast<std::size_t>(index)] == value) {
            platform::engine::Object::Destroy(child->GameObject());
        }
    }
}

void LinkGameLineDrawer::ClearAll() {
    for (platform::engine::Transform* child : Transform()->Children()) {
        platform::engine::Object::Destroy(child->GameObject());
    }
}
