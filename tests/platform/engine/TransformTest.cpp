/*
 * Checks the transform's conventions and its hierarchy: the order of Euler rotations, how
 * position, rotation and scale combine through parents, and how parents, siblings and child paths
 * behave when they change. Expected vectors rest on +Z as forward, +Y as up and +X as right, with
 * a positive yaw turning forward to the right. Placements are compared through ExpectNear, since
 * they pass through quaternions and matrices, while hierarchy checks compare names in order or
 * exact pointers.
 */
#include <glm/gtc/epsilon.hpp>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "tests/support/FrameDriver.h"

namespace {

using platform::engine::GameObject;
using platform::engine::Transform;

class TransformTest : public testsupport::FrameTest {};

// The tolerance of 1e-4 is absolute and applies to each component, which suits the small
// coordinates used here. The vectors are printed in full because the condition alone would report
// no more than false.
void ExpectNear(glm::vec3 actual, glm::vec3 expected, const std::string& what = "") {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(actual, expected, 1e-4f)))
        << what << ": (" << actual.x << ", " << actual.y << ", " << actual.z << ") vs (" << expected.x << ", "
        << expected.y << ", " << expected.z << ")";
}

std::vector<std::string> Names(const Transform* parent) {
    std::vector<std::string> names;
    for (const Transform* child : parent->Children()) names.push_back(child->GameObject()->Name());
    return names;
}

// The first three cases turn about one axis each and fix its direction. The last two fix the
// order: for {90, 90, 0}, yaw before pitch would leave up unchanged and then tip it to forward,
// (0, 0, 1), where the expected result is (1, 0, 0).
TEST_F(TransformTest, EulerAnglesApplyZThenXThenY) {
    struct Case {
        glm::vec3 euler, vector, expected;
    };
    const Case cases[] = {
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},   // yaw turns forward to the right
        {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},  // positive pitch looks down
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},   // roll turns right to up
        {{90, 90, 0}, {0, 1, 0}, {1, 0, 0}},  // X before Y: up -> forward -> right
        {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}},  // Z before Y: right -> up, which yaw keeps
    };
    for (const Case& c : cases) {
        ExpectNear(Transform::EulerToQuaternion(c.euler) * c.vector, c.expected, "rotate");
    }
}

TEST_F(TransformTest, EulerAnglesReadBackInZeroTo360) {
    const glm::vec3 cases[] = {{30, 45, 60}, {350, 10, 200}, {0, 270, 0},
                               {10, 0, 359}, {90, 30, 0},    {270, 0, 0}};
    for (glm::vec3 euler : cases) {
        // The vector rotated below has three different non-zero components, so swapped axes or a
        // changed sign show up in the result.
        const glm::vec3 back = Transform::QuaternionToEuler(Transform::EulerToQuaternion(euler));
        // Straight up or down only y + z is defined; compare the rotations there.
        ExpectNear(Transform::EulerToQuaternion(back) * glm::vec3(1, 2, 3),
                   Transform::EulerToQuaternion(euler) * glm::vec3(1, 2, 3), "same rotation");
        // At these two pitches yaw and roll turn about the same axis, so {90, 30, 0} may come back
        // with the 30 degrees split differently between y and z. The exact comparison works
        // because the values are the literals from the table.
        if (euler.x != 90 && euler.x != 270) ExpectNear(back, euler, "same angles");
    }
    // A negative pitch describes the same rotation as its counterpart in the 0 to 360 range, and
    // that is the form read back: -90 + 360 = 270.
    ExpectNear(Transform::QuaternionToEuler(Transform::EulerToQuaternion({-90, 0, 0})), {270, 0, 0},
               "wrapped");
}

TEST_F(TransformTest, WorldPlacementComposesThroughParents) {
    GameObject* parent = GameObject::Create("Parent");
    parent->Transform()->SetPosition({10, 0, 0});
    parent->Transform()->SetEulerAngles({0, 90, 0});
    parent->Transform()->SetLocalScale({2, 2, 2});
    GameObject* child = GameObject::Create("Child", parent);
    Transform* t = child->Transform();
    t->SetLocalPosition({0, 0, 1});

    // The local point is scaled, then turned, then moved: (0, 0, 1) becomes (0, 0, 2), yaw makes
    // it (2, 0, 0) and the parent's position adds 10.
    ExpectNear(t->Position(), {12, 0, 0}, "position");
    ExpectNear(t->Forward(), {1, 0, 0}, "forward");
    ExpectNear(t->LossyScale(), {2, 2, 2}, "scale");
    // Through the child's own offset, z = 1 is z = 2 in the parent's space, which doubles to 4 and
    // lands at 10 + 4.
    ExpectNear(t->TransformPoint({0, 0, 1}), {14, 0, 0}, "point");
    ExpectNear(t->InverseTransformPoint({14, 0, 0}), {0, 0, 1}, "inverse point");
    ExpectNear(t->TransformDirection({0, 0, 1}), {1, 0, 0}, "direction ignores scale");
    ExpectNear(t->TransformVector({0, 0, 1}), {2, 0, 0}, "vector has scale");
    ExpectNear(glm::vec3(t->WorldToLocalMatrix() * glm::vec4(12, 0, 0, 1)), {0, 0, 0}, "world to local");

    // The world offset from the parent is (0, 5, 0). Undoing the yaw leaves it unchanged, and
    // dividing by the scale of 2 gives 2.5.
    t->SetPosition({10, 5, 0});
    ExpectNear(t->LocalPosition(), {0, 2.5f, 0}, "local from world");
    // The quaternion takes w first, so this is the identity. To face that way in the world the
    // child needs a local yaw of -90, read back as 270.
    t->SetRotation(glm::quat(1, 0, 0, 0));
    ExpectNear(t->LocalEulerAngles(), {0, 270, 0}, "local rotation undoes the parent's");
}

TEST_F(TransformTest, SetParentKeepsWorldPlacementOrLocalValues) {
    GameObject* parent = GameObject::Create("Parent");
    parent->Transform()->SetPosition({10, 0, 0});
    parent->Transform()->SetEulerAngles({0, 90, 0});
    parent->Transform()->SetLocalScale({2, 2, 2});

    for (bool worldPositionStays : {true, false}) {
        SCOPED_TRACE(worldPositionStays ? "world stays" : "local stays");
        GameObject* object = GameObject::Create("Object");
        Transform* t = object->Transform();
        t->SetLocalPosition({1, 2, 3});
        t->SetLocalEulerAngles({0, 30, 0});
        t->SetLocalScale({4, 4, 4});
        // Keeping the world placement means new local values, for instance a scale of 4 / 2 = 2.
        // Keeping the local values moves the object: (1, 2, 3) doubles to (2, 4, 6), turns to (6,
        // 4, -2) and ends at (16, 4, -2), and the yaws add up to 30 + 90.
        t->SetParent(parent->Transform(), worldPositionStays);
        EXPECT_EQ(t->Parent(), parent->Transform());
        if (worldPositionStays) {
            ExpectNear(t->Position(), {1, 2, 3}, "position");
            ExpectNear(t->EulerAngles(), {0, 30, 0}, "rotation");
            ExpectNear(t->LossyScale(), {4, 4, 4}, "scale");
        } else {
            ExpectNear(t->LocalPosition(), {1, 2, 3}, "local position");
            ExpectNear(t->Position(), parent->Transform()->TransformPoint({1, 2, 3}),
                       "moved with the parent");
            ExpectNear(t->EulerAngles(), {0, 120, 0}, "rotation adds up");
        }
        // Back to a root: it stays in its scene.
        t->SetParent(nullptr, true);
        EXPECT_EQ(t->Parent(), nullptr);
        EXPECT_EQ(object->Scene(), parent->Scene());
    }
}

TEST_F(TransformTest, SetParentRefusesCycles) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B", a);
    GameObject* c = GameObject::Create("C", b);
    // A would go under its own grandchild, then under itself. Either would form a loop that a walk
    // up the parents, such as Root, could not leave, so both are refused with a log line and A
    // stays a root.
    a->Transform()->SetParent(c->Transform());
    a->Transform()->SetParent(a->Transform());
    EXPECT_EQ(a->Transform()->Parent(), nullptr);
    EXPECT_EQ(c->Transform()->Root(), a->Transform());
    EXPECT_EQ(log.Count("cannot go under itself"), 2u);
}

TEST_F(TransformTest, SiblingOrderFollowsIndexChanges) {
    GameObject* parent = GameObject::Create("Parent");
    for (const char* name : {"A", "B", "C", "D"}) GameObject::Create(name, parent);
    Transform* p = parent->Transform();
    Transform* c = p->Find("C");
    c->SetSiblingIndex(0);
    EXPECT_EQ(Names(p), (std::vector<std::string>{"C", "A", "B", "D"}));
    EXPECT_EQ(c->GetSiblingIndex(), 0);
    // The index is the place the child has after the move: C leaves the front, the others close
    // up, and it goes in at 2.
    c->SetSiblingIndex(2);
    EXPECT_EQ(Names(p), (std::vector<std::string>{"A", "B", "C", "D"}));
    p->GetChild(0)->SetAsLastSibling();
    EXPECT_EQ(Names(p), (std::vector<std::string>{"B", "C", "D", "A"}));
    p->GetChild(3)->SetAsFirstSibling();
    // The list is A, B, C, D again at this point. An index past the end puts the child last
    // instead of failing.
    c->SetSiblingIndex(99);
    EXPECT_EQ(Names(p), (std::vector<std::string>{"A", "B", "D", "C"}));
    EXPECT_EQ(p->GetChild(4), nullptr);

    // Reparenting appends; roots of a scene have an order too.
    GameObject* root1 = GameObject::Create("R1");
    GameObject::Create("R2");
    // Moves A under R1. Its former siblings keep their order, and taking it away shifts the
    // indices of those that followed it.
    p->GetChild(0)->SetParent(root1->Transform());
    EXPECT_EQ(Names(p), (std::vector<std::string>{"B", "D", "C"}));
    root1->Transform()->SetAsLastSibling();
    std::vector<std::string> roots;
    for (GameObject* root : parent->Scene()->GetRootGameObjects()) roots.push_back(root->Name());
    EXPECT_EQ(roots, (std::vector<std::string>{"Parent", "R2", "R1"}));
}

// Each part of the path names a direct child of the one before. The panel is inactive throughout,
// so the lookup must not depend on the active state.
TEST_F(TransformTest, FindFollowsAChildPathIncludingInactiveObjects) {
    GameObject* root = GameObject::Create("Root");
    GameObject* panel = GameObject::Create("Panel", root);
    GameObject* button = GameObject::Create("Button", panel);
    panel->SetActive(false);
    EXPECT_EQ(root->Transform()->Find("Panel/Button"), button->Transform());
    EXPECT_EQ(root->Transform()->Find("Panel"), panel->Transform());
    EXPECT_EQ(root->Transform()->Find("Button"), nullptr) << "children only, not any descendant";
    EXPECT_EQ(root->Transform()->Find("Panel/Missing"), nullptr);
}

// The last target lies straight above, where the direction is parallel to world up. A right vector
// taken from the cross product of the two would have zero length there, so that case needs an axis
// chosen another way.
TEST_F(TransformTest, LookAtPointsForwardAtTheTargetWithUpKeptUp) {
    Transform* t = GameObject::Create("Looker")->Transform();
    t->SetPosition({1, 1, 1});
    t->LookAt(glm::vec3(1, 1, 5));
    ExpectNear(t->Forward(), {0, 0, 1}, "forward");
    t->LookAt(glm::vec3(4, 5, 1));
    // (4, 5, 1) - (1, 1, 1) is (3, 4, 0), of length 5, so forward is (0.6, 0.8, 0).
    ExpectNear(t->Forward(), glm::normalize(glm::vec3(3, 4, 0)), "forward");
    EXPECT_NEAR(t->Right().y, 0.0f, 1e-5f) << "no roll: right stays level";
    EXPECT_GT(t->Up().y, 0.0f);
    t->LookAt(glm::vec3(1, 9, 1));  // straight up: still a valid rotation
    ExpectNear(t->Forward(), {0, 1, 0}, "forward up");
}

// A transform with fields of its own, as UI layout needs.
class WideTransform : public Transform {
public:
    int width = 7;
};

TEST_F(TransformTest, DerivedTransformReplacesTheOriginalKeepingPlacementAndChildren) {
    GameObject* object = GameObject::Create("Panel");
    object->Transform()->SetLocalPosition({1, 2, 3});
    GameObject* child = GameObject::Create("Child", object);
    // Adding a component derived from Transform swaps out the one the object was created with. The
    // child was attached before the swap, so links in both directions have to be moved to the new
    // one. A pointer to the former transform must not be kept across this call.
    auto* wide = object->AddComponent<WideTransform>();
    EXPECT_EQ(object->Transform(), wide);
    EXPECT_EQ(object->GetComponent<WideTransform>(), wide);
    // Counted through the base type, which would also find the original transform if it were still
    // attached.
    EXPECT_EQ(object->GetComponents<Transform>().size(), 1u);
    ExpectNear(wide->LocalPosition(), {1, 2, 3}, "placement kept");
    EXPECT_EQ(child->Transform()->Parent(), wide);
    EXPECT_EQ(wide->GetChild(0), child->Transform());
    EXPECT_EQ(object->AddComponent<WideTransform>(), wide) << "added twice gives the same one";
}

}  // namespace
