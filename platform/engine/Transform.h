#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"

namespace platform::engine {

class Scene;

enum class Space { Self, World };

// Placement of a scene object and its place among its siblings. Every object has exactly one.
// A parent owns its children; a root is owned by its scene. Euler angles are in degrees and
// applied Z, then X, then Y; forward is +Z, up +Y, right +X.
class Transform : public Component {
public:
    Transform();
    ~Transform() override;

    glm::vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(glm::vec3 position) { localPosition_ = position; }
    glm::quat LocalRotation() const { return localRotation_; }
    void SetLocalRotation(glm::quat rotation);
    glm::vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(glm::vec3 scale) { localScale_ = scale; }
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(glm::vec3 degrees);

    glm::vec3 Position() const;
    void SetPosition(glm::vec3 position);
    glm::quat Rotation() const;
    void SetRotation(glm::quat rotation);
    void SetPositionAndRotation(glm::vec3 position, glm::quat rotation);
    glm::vec3 EulerAngles() const;
    void SetEulerAngles(glm::vec3 degrees);
    // World scale as far as a scale can express it (exact without rotated, non-uniform parents).
    glm::vec3 LossyScale() const;

    glm::mat4 LocalToWorldMatrix() const;
    glm::mat4 WorldToLocalMatrix() const;
    glm::vec3 TransformPoint(glm::vec3 point) const;
    glm::vec3 InverseTransformPoint(glm::vec3 point) const;
    // Rotation only.
    glm::vec3 TransformDirection(glm::vec3 direction) const;
    glm::vec3 InverseTransformDirection(glm::vec3 direction) const;
    // Rotation and scale, no translation.
    glm::vec3 TransformVector(glm::vec3 vector) const;
    glm::vec3 InverseTransformVector(glm::vec3 vector) const;

    glm::vec3 Forward() const;
    glm::vec3 Up() const;
    glm::vec3 Right() const;

    // Turns forward toward `worldPosition`, with up as close to `worldUp` as it can be.
    void LookAt(glm::vec3 worldPosition, glm::vec3 worldUp = {0.0f, 1.0f, 0.0f});
    void LookAt(const Transform& target, glm::vec3 worldUp = {0.0f, 1.0f, 0.0f});
    void Rotate(glm::vec3 eulerDegrees, Space relativeTo = Space::Self);
    void Rotate(glm::vec3 axis, float angleDegrees, Space relativeTo = Space::Self);
    void Translate(glm::vec3 translation, Space relativeTo = Space::Self);

    Transform* Parent() const { return parent_; }
    Transform* Root();
    // Moves this object under `parent` (null: a root of its own scene), as the last child.
    // With worldPositionStays the world placement is kept, else the local values are.
    // Refused (with an error line) when `parent` is this object or one of its descendants.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    bool IsChildOf(const Transform* ancestor) const;  // true for itself too

    // Children in sibling order. A child destroyed this frame stays listed (answering false to
    // IsAlive) until the frame's DeferredDestroy phase, so index loops over children stay valid.
    int ChildCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;      // null when out of range
    std::vector<Transform*> Children() const;  // the live children, a copy
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);  // clamped to the valid range
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // A descendant by a path of child names ("Panel/Button"), inactive ones included.
    Transform* Find(std::string_view path) const;

    // Euler angles in degrees, applied Z, then X, then Y; read back in 0..360.
    static glm::quat EulerToQuaternion(glm::vec3 degrees);
    static glm::vec3 QuaternionToEuler(glm::quat rotation);

private:
    friend class World;
    friend class engine::GameObject;

    std::vector<std::unique_ptr<engine::GameObject>>& SiblingList() const;

    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    Transform* parent_ = nullptr;
    std::vector<std::unique_ptr<engine::GameObject>> children_;
};

}  // namespace platform::engine
