/*
 * Places objects in a tree by storing only local position, rotation and scale, and deriving world
 * values on demand by walking up the parent links. World setters go the other way, converting
 * through the parent and storing a local value. Nothing is cached, so moving a parent carries its
 * descendants along without an update pass. Ownership follows the same tree: an object sits in its
 * parent's child list or its scene's root list, SiblingList picks which, and SetParent moves the
 * owning pointer from one to the other.
 */
#include "platform/engine/Transform.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/norm.hpp>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/World.h"

namespace platform::engine {
namespace {

// fmod keeps the sign, so -90 becomes 270. The last test catches tiny negatives: -1e-9 + 360
// rounds to 360 as a float and has to read as 0.
float Wrap360(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f) wrapped += 360.0f;
    if (wrapped >= 360.0f) wrapped -= 360.0f;
    return wrapped;
}

float SafeDivide(float value, float by, float fallback) {
    return std::abs(by) > 1e-12f ? value / by : fallback;
}

}  // namespace

Transform::Transform() = default;
Transform::~Transform() = default;

// The rightmost factor acts on a vector first, which is what gives the Z, X, Y order.
glm::quat Transform::EulerToQuaternion(glm::vec3 degrees) {
    const glm::vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

glm::vec3 Transform::QuaternionToEuler(glm::quat rotation) {
    // For R = Ry * Rx * Rz: R[1][2] = -sin x, R[0][2] / R[2][2] give y, R[1][0] / R[1][1] give z
    // (row, column; glm stores columns first).
    const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    // Rounding can leave the element slightly beyond 1, where asin would return NaN.
    const float r12 = std::clamp(m[2][1], -1.0f, 1.0f);
    const float x = std::asin(-r12);
    float y = 0.0f;
    float z = 0.0f;
    // Within about a quarter of a degree of the poles cos x nears zero, and both atan2 calls would
    // be fed little but rounding noise.
    if (std::abs(r12) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: only y + z or y - z is defined; put it all in y.
        y = std::atan2(-m[0][2], m[0][0]);
    }
    const glm::vec3 degrees = glm::degrees(glm::vec3(x, y, z));
    // asin yields -90..90, so x reads back as 0..90 or 270..360. Angles set by a caller can return
    // as another triple for the same rotation: (120, 0, 0) comes back as (60, 180, 180).
    return {Wrap360(degrees.x), Wrap360(degrees.y), Wrap360(degrees.z)};
}

void Transform::SetLocalRotation(glm::quat rotation) {
    // Kept at unit length so that rounding from repeated Rotate calls does not build up.
    localRotation_ = glm::normalize(rotation);
}

glm::vec3 Transform::LocalEulerAngles() const {
    return QuaternionToEuler(localRotation_);
}
void Transform::SetLocalEulerAngles(glm::vec3 degrees) {
    localRotation_ = EulerToQuaternion(degrees);
}

// The parent's matrix is used, not this object's own, because the local position is expressed in
// the parent's space.
glm::vec3 Transform::Position() const {
    return parent_ ? glm::vec3(parent_->LocalToWorldMatrix() * glm::vec4(localPosition_, 1.0f))
                   : localPosition_;
}

void Transform::SetPosition(glm::vec3 position) {
    localPosition_ =
        parent_ ? glm::vec3(parent_->WorldToLocalMatrix() * glm::vec4(position, 1.0f)) : position;
}

glm::quat Transform::Rotation() const {
    return parent_ ? parent_->Rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(glm::quat rotation) {
    rotation = glm::normalize(rotation);
    // Solves parent * local = rotation for local, which puts the inverse on the left.
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->Rotation()) * rotation) : rotation;
}

void Transform::SetPositionAndRotation(glm::vec3 position, glm::quat rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

glm::vec3 Transform::EulerAngles() const {
    return QuaternionToEuler(Rotation());
}
void Transform::SetEulerAngles(glm::vec3 degrees) {
    SetRotation(EulerToQuaternion(degrees));
}

glm::vec3 Transform::LossyScale() const {
    // A plain product per axis, which takes no account of rotations between the levels.
    return parent_ ? parent_->LossyScale() * localScale_ : localScale_;
}

glm::mat4 Transform::LocalToWorldMatrix() const {
    // Read from the right: scale, then rotate, then move, so the local position is not affected by
    // this object's own scale.
    const glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                            glm::scale(glm::mat4(1.0f), localScale_);
    return parent_ ? parent_->LocalToWorldMatrix() * local : local;
}

glm::mat4 Transform::WorldToLocalMatrix() const {
    // Worked out afresh on each call, so it pays to hold the result when converting many points.
    // An inverse exists only while no scale along the parent chain is zero.
    return glm::inverse(LocalToWorldMatrix());
}

glm::vec3 Transform::TransformPoint(glm::vec3 point) const {
    // With w = 1 the matrix adds its translation; TransformVector passes w = 0 to leave it out.
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(point, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(glm::vec3 point) const {
    return glm::vec3(WorldToLocalMatrix() * glm::vec4(point, 1.0f));
}
glm::vec3 Transform::TransformDirection(glm::vec3 direction) const {
    // Scale is left out, so the length of the direction is kept.
    return Rotation() * direction;
}
glm::vec3 Transform::InverseTransformDirection(glm::vec3 direction) const {
    return glm::inverse(Rotation()) * direction;
}
glm::vec3 Transform::TransformVector(glm::vec3 vector) const {
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(vector, 0.0f));
}
glm::vec3 Transform::InverseTransformVector(glm::vec3 vector) const {
    return glm::vec3(WorldToLocalMatrix() * glm::vec4(vector, 0.0f));
}

glm::vec3 Transform::Forward() const {
    return Rotation() * glm::vec3(0, 0, 1);
}
glm::vec3 Transform::Up() const {
    return Rotation() * glm::vec3(0, 1, 0);
}
glm::vec3 Transform::Right() const {
    return Rotation() * glm::vec3(1, 0, 0);
}

void Transform::LookAt(glm::vec3 worldPosition, glm::vec3 worldUp) {
    glm::vec3 forward = worldPosition - Position();
    // A target at this object's own position gives no direction to face, so the rotation stays as
    // it is.
    if (glm::length2(forward) < 1e-12f) return;
    forward = glm::normalize(forward);
    // The order of the operands matters: up +Y crossed with forward +Z gives +X, in agreement with
    // Right().
    glm::vec3 right = glm::cross(worldUp, forward);
    if (glm::length2(right) < 1e-12f) {
        // Up is along the view line: any right angle to it will do.
        right = glm::cross(std::abs(forward.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1), forward);
    }
    right = glm::normalize(right);
    // Both inputs are unit length and at right angles, so the result needs no normalizing.
    const glm::vec3 up = glm::cross(forward, right);
    // The columns are where the local X, Y and Z axes end up.
    SetRotation(glm::quat_cast(glm::mat3(right, up, forward)));
}

void Transform::LookAt(const Transform& target, glm::vec3 worldUp) {
    LookAt(target.Position(), worldUp);
}

void Transform::Rotate(glm::vec3 eulerDegrees, Space relativeTo) {
    const glm::quat by = EulerToQuaternion(eulerDegrees);
    if (relativeTo == Space::Self) {
        // Multiplying on the right turns about the object's own axes; the world branch multiplies
        // on the left to turn about the world's.
        SetLocalRotation(localRotation_ * by);
    } else {
        SetRotation(by * Rotation());
    }
}

void Transform::Rotate(glm::vec3 axis, float angleDegrees, Space relativeTo) {
    if (glm::length2(axis) < 1e-12f) return;
    const glm::quat by = glm::angleAxis(glm::radians(angleDegrees), glm::normalize(axis));
    if (relativeTo == Space::Self) {
        SetLocalRotation(localRotation_ * by);
    } else {
        SetRotation(by * Rotation());
    }
}

void Transform::Translate(glm::vec3 translation, Space relativeTo) {
    // Self follows this object's axes but not its scale, so a translation of length 1 moves one
    // world unit even when the object is scaled.
    SetPosition(Position() + (relativeTo == Space::Self ? TransformDirection(translation) : translation));
}

Transform* Transform::Root() {
    Transform* at = this;
    while (at->parent_) at = at->parent_;
    return at;
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* at = this; at; at = at->parent_) {
        if (at == ancestor) return true;
    }
    return false;
}

std::vector<std::unique_ptr<GameObject>>& Transform::SiblingList() const {
    return parent_ ? parent_->children_ : GameObject()->Scene()->roots_;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (!IsAlive() || !GameObject()->IsAlive()) return;
    if (parent && !parent->IsAlive()) {
        Log::Error("SetParent: the new parent of '" + GameObject()->Name() + "' is destroyed");
        return;
    }
    if (parent == parent_) return;
    // IsChildOf is also true for the object itself, so this one test covers both refusals. Letting
    // either through would close a loop, and walks up the parent links would never end.
    if (parent && parent->IsChildOf(this)) {
        Log::Error("SetParent: '" + GameObject()->Name() + "' cannot go under itself or its own descendant");
        return;
    }
    // The world placement has to be read while parent_ still points to the old parent.
    const glm::vec3 worldPosition = Position();
    const glm::quat worldRotation = Rotation();
    const glm::vec3 worldScale = LossyScale();
    engine::Scene* scene = GameObject()->Scene();

    // SiblingList chooses by parent_, so the old list must be fetched before that changes.
    auto& from = SiblingList();
    auto at = std::find_if(from.begin(), from.end(), [&](const auto& p) { return p.get() == GameObject(); });
    // The pointer is moved out before the erase, which would otherwise destroy the object and its
    // whole subtree. Until it is handed to the new list, `self` is the only owner.
    std::unique_ptr<engine::GameObject> self = std::move(*at);
    from.erase(at);
    self->scene_ = nullptr;
    if (parent) {
        parent_ = parent;
        parent->children_.push_back(std::move(self));
    } else {
        parent_ = nullptr;
        World::Get().AddRoot(*scene, std::move(self));
    }

    if (worldPositionStays) {
        // These setters now convert through the new parent. For scale, world 6 under a parent of 2
        // gives local 3; an axis where the parent's scale is almost zero keeps its local value.
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        const glm::vec3 parentScale = parent_ ? parent_->LossyScale() : glm::vec3(1.0f);
        localScale_ = {SafeDivide(worldScale.x, parentScale.x, localScale_.x),
                       SafeDivide(worldScale.y, parentScale.y, localScale_.y),
                       SafeDivide(worldScale.z, parentScale.z, localScale_.z)};
    }
    // Called last, so that the new parent and the final placement are already in effect.
    World::Get().HierarchyChanged(*GameObject());
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)]->Transform();
}

// The result is a separate vector, so reparenting a child while looping over it does not disturb
// the loop.
std::vector<Transform*> Transform::Children() const {
    std::vector<Transform*> live;
    for (const auto& child : children_) {
        if (child->IsAlive()) live.push_back(child->Transform());
    }
    return live;
}

int Transform::GetSiblingIndex() const {
    const auto& list = SiblingList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == GameObject()) return static_cast<int>(i);
    }
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    auto& list = SiblingList();
    const int from = GetSiblingIndex();
    // The list holds at least this object, so the upper bound is never below 0.
    const int to = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (from == to) return;
    auto first = list.begin();
    // Only the range between the two places shifts, and the others keep their order. In A B C D,
    // moving 0 to 2 gives B C A D, and moving 3 to 1 gives A D B C.
    if (from < to) {
        std::rotate(first + from, first + from + 1, first + to + 1);
    } else {
        std::rotate(first + to, first + from, first + from + 1);
    }
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(static_cast<int>(SiblingList().size()) - 1);
}

// Takes one name per level and follows the first live child that matches, without going back: with
// two children called Panel, only the first is searched for Button.
Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        // Without a slash the position is npos, and substr then takes the rest of the path.
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (const auto& child : at->children_) {
            if (child->IsAlive() && child->Name() == name) {
                next = child->Transform();
                break;
            }
        }
        if (!next) return nullptr;
        at = next;
    }
    // An empty path never leaves the start, and the answer is then null rather than this object.
    return at == this ? nullptr : const_cast<Transform*>(at);
}

}  // namespace platform::engine
