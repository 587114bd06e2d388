/*
 * Checks how scene objects are built, searched, cloned from templates and refused once destroyed.
 * Small marker components carry a label, so a query is judged by which labels come back and in
 * what order. Each test builds its own little tree and asks the engine about it in the same frame,
 * without stepping the frame loop. Template tests go through a factory that builds a fresh card on
 * each call, and a probe component notes what its Awake saw. Where the engine refuses something,
 * the test reads both the returned value and the captured log.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Template.h"
#include "tests/support/FrameDriver.h"

namespace {

using platform::engine::Behaviour;
using platform::engine::GameObject;
using platform::engine::Object;
using platform::engine::Template;
using platform::engine::Transform;

// The label tells instances of the same type apart in the expected lists. It defaults to empty for
// tests that only care whether the component was added.
class Marker : public Behaviour {
public:
    explicit Marker(std::string label = "") : label(std::move(label)) {}
    std::string label;
};
// Derives from Marker so the queries can show that asking for the base type also returns derived
// components, while asking for this type skips plain markers.
class SpecialMarker : public Marker {
public:
    using Marker::Marker;
};
// Not attached to an object in these tests, so a query for it has to come back null.
class Other : public Behaviour {};

// Keeps the order of the query result, so comparing the labels also checks the search order.
std::vector<std::string> Labels(const std::vector<Marker*>& markers) {
    std::vector<std::string> labels;
    for (const Marker* m : markers) labels.push_back(m->label);
    return labels;
}

class GameObjectTest : public testsupport::FrameTest {};

TEST_F(GameObjectTest, NewObjectHasDefaultsAndATransform) {
    GameObject* object = GameObject::Create();
    EXPECT_EQ(object->Name(), "New Game Object");
    EXPECT_EQ(object->Tag(), "Untagged");
    EXPECT_EQ(object->Layer(), 0);
    EXPECT_TRUE(object->ActiveSelf());
    ASSERT_NE(object->Transform(), nullptr);
    EXPECT_EQ(object->GetComponent<Transform>(), object->Transform());
    EXPECT_EQ(object->Transform()->GameObject(), object);
    object->SetLayer(31);
    // 31 is the highest layer accepted. Setting 32 is logged and ignored, so the layer stays 31
    // rather than being clamped or wrapped to 0.
    object->SetLayer(32);
    EXPECT_EQ(object->Layer(), 31);
    EXPECT_TRUE(log.Contains("outside 0..31"));
}

TEST_F(GameObjectTest, ComponentQueriesSearchSelfThenChildrenDepthFirst) {
    // root(a) -> [ left -> [ leftChild(c) ], right(d, special e) ], inactive(f)
    GameObject* root = GameObject::Create("Root");
    root->AddComponent<Marker>("a");
    GameObject* left = GameObject::Create("Left", root);
    GameObject* leftChild = GameObject::Create("LeftChild", left);
    leftChild->AddComponent<Marker>("c");
    GameObject* right = GameObject::Create("Right", root);
    right->AddComponent<Marker>("d");
    right->AddComponent<SpecialMarker>("e");
    GameObject* inactive = GameObject::Create("Inactive", root);
    inactive->AddComponent<Marker>("f");
    // Deactivated after its marker is added, so "f" exists and is missed only because the search
    // skips inactive objects.
    inactive->SetActive(false);

    EXPECT_EQ(root->GetComponentInChildren<Marker>()->label, "a") << "self first";
    EXPECT_EQ(left->GetComponentInChildren<Marker>()->label, "c");
    EXPECT_EQ(root->GetComponentInChildren<SpecialMarker>()->label, "e");
    EXPECT_EQ(root->GetComponentInChildren<Other>(), nullptr);
    // The search finishes Left's subtree before going on to Right, so "c" comes before "d". "e" is
    // listed because a SpecialMarker is also a Marker.
    EXPECT_EQ(Labels(root->GetComponentsInChildren<Marker>()),
              (std::vector<std::string>{"a", "c", "d", "e"}));
    EXPECT_EQ(Labels(root->GetComponentsInChildren<Marker>(true)),
              (std::vector<std::string>{"a", "c", "d", "e", "f"}));
    // The active check covers the object the search starts from as well, not just its descendants.
    EXPECT_EQ(inactive->GetComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(inactive->GetComponentInChildren<Marker>(true)->label, "f");
    EXPECT_EQ(Labels(right->GetComponents<Marker>()), (std::vector<std::string>{"d", "e"}));
    EXPECT_EQ(leftChild->GetComponentInParent<Marker>()->label, "c") << "self first";
    EXPECT_EQ(left->GetComponentInParent<Marker>()->label, "a");
    EXPECT_EQ(right->GetComponentInParent<SpecialMarker>()->label, "e");
    // The search upwards visits LeftChild, Left and Root. "e" sits on Right, a sibling branch, so
    // it is out of reach.
    EXPECT_EQ(leftChild->GetComponentInParent<SpecialMarker>(), nullptr);
}

TEST_F(GameObjectTest, FindByNamePathTagAndTypeSeesActiveObjectsOnly) {
    GameObject* canvas = GameObject::Create("Canvas");
    GameObject* popup = GameObject::Create("Popup", canvas);
    popup->SetTag("Player");
    popup->AddComponent<Marker>("popup");
    GameObject* hidden = GameObject::Create("Hidden", canvas);
    hidden->SetTag("Player");
    hidden->AddComponent<Marker>("hidden");
    hidden->SetActive(false);
    // A root object that shares its name and tag with the nested popup, so the lookups below have
    // to choose between the two.
    GameObject* second = GameObject::Create("Popup");
    second->SetTag("Player");

    EXPECT_EQ(GameObject::Find("Popup"), popup) << "depth-first in scene order";
    EXPECT_EQ(GameObject::Find("Canvas/Popup"), popup);
    EXPECT_EQ(GameObject::Find("/Canvas/Popup"), popup);
    // A leading slash ties the path to a root object. The popup under Canvas does not match,
    // although the plain name finds that one first.
    EXPECT_EQ(GameObject::Find("/Popup"), second);
    EXPECT_EQ(GameObject::Find("Hidden"), nullptr);
    EXPECT_EQ(GameObject::Find("Canvas/Hidden"), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("Player"), popup);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player"), (std::vector<GameObject*>{popup, second}));
    EXPECT_EQ(platform::engine::FindObjectOfType<Marker>()->label, "popup");
    EXPECT_EQ(platform::engine::FindObjectsOfType<Marker>().size(), 1u);
    EXPECT_EQ(platform::engine::FindObjectsOfType<Marker>(true).size(), 2u);

    Object::Destroy(popup);
    EXPECT_EQ(GameObject::Find("Popup"), second)
        << "a destroyed object is not found, even before it is freed";
    // Popup's marker went with its object, Hidden's is on an inactive object, and the second popup
    // has no marker, so nothing is left to find.
    EXPECT_EQ(platform::engine::FindObjectOfType<Marker>(), nullptr);
}

// A template with a child and a recorder of where its Awake saw itself.
class PlacementProbe : public Behaviour {
public:
    // Stays null if Awake runs before the clone has been given its parent.
    platform::engine::Transform* parentAtAwake = nullptr;

protected:
    void Awake() override { parentAtAwake = Transform()->Parent(); }
};

// The builder lambda runs for each instantiation and returns the root of a new tree. The offset of
// 1 and the scale of 0.5 are there so that local and world placement give different numbers under
// a scaled parent.
Template MakeCard() {
    return Template("Card", [] {
        GameObject* root = GameObject::Create("Card");
        root->Transform()->SetLocalPosition({1, 0, 0});
        root->Transform()->SetLocalScale({0.5f, 0.5f, 0.5f});
        root->AddComponent<PlacementProbe>();
        GameObject::Create("Face", root)->AddComponent<Marker>("face");
        return root;
    });
}

// The holder sits at x = 10 with scale 2. Keeping the local position puts the card at 10 + 2 * 1 =
// 12, while keeping the world position leaves it at 1 with an overall scale of 0.5.
TEST_F(GameObjectTest, InstantiateKeepsTheTemplatesLocalOrWorldPlacement) {
    GameObject* holder = GameObject::Create("Holder");
    holder->Transform()->SetPosition({10, 0, 0});
    holder->Transform()->SetLocalScale({2, 2, 2});
    const Template card = MakeCard();

    GameObject* local = card.Instantiate(holder->Transform());
    GameObject* world = card.Instantiate(holder->Transform(), true);
    ASSERT_NE(local, world) << "each instance is a fresh tree";
    EXPECT_EQ(local->Transform()->Parent(), holder->Transform());
    EXPECT_EQ(local->Transform()->LocalPosition(), glm::vec3(1, 0, 0));
    EXPECT_EQ(local->Transform()->Position(), glm::vec3(12, 0, 0));
    EXPECT_EQ(world->Transform()->Position(), glm::vec3(1, 0, 0));
    EXPECT_EQ(world->Transform()->LossyScale(), glm::vec3(0.5f));
    EXPECT_EQ(local->GetComponent<PlacementProbe>()->parentAtAwake, holder->Transform())
        << "Awake runs once the clone is in place";
    // The marker is on the Face child, so the typed form searches below the clone's root. This
    // clone gets no parent, which is why the holder still counts two children.
    EXPECT_EQ(platform::engine::Instantiate<Marker>(card)->label, "face");
    EXPECT_EQ(holder->Transform()->ChildCount(), 2);

    // An explicit position is taken as a world position even with a parent given, so the holder's
    // offset and scale do not show in the result. The quaternion is the identity, with w first.
    GameObject* placed = card.Instantiate({0, 5, 0}, glm::quat(1, 0, 0, 0), holder->Transform());
    EXPECT_EQ(placed->Transform()->Position(), glm::vec3(0, 5, 0));
}

TEST_F(GameObjectTest, EmptyOrFailingTemplateGivesNothingAndSaysWhy) {
    EXPECT_EQ(Template().Instantiate(), nullptr);
    EXPECT_EQ(Template("Null", [] { return static_cast<GameObject*>(nullptr); }).Instantiate(), nullptr);
    // The builder's exception must not leave Instantiate. It becomes a null result, and the
    // exception's text ends up in the log.
    EXPECT_EQ(Template("Throws", []() -> GameObject* { throw std::runtime_error("bad data"); }).Instantiate(),
              nullptr);
    EXPECT_TRUE(log.Contains("is empty"));
    EXPECT_TRUE(log.Contains("'Null' made no object"));
    EXPECT_TRUE(log.Contains("bad data"));
}

TEST_F(GameObjectTest, AddingToADestroyedObjectIsRefused) {
    GameObject* object = GameObject::Create("Gone");
    Object::Destroy(object);
    // The object is still in memory until the frame's deferred phase, so the pointer can be used
    // here and the log can name it.
    EXPECT_EQ(object->AddComponent<Marker>(), nullptr);
    EXPECT_TRUE(log.Contains("destroyed object 'Gone'"));
}

}  // namespace
