/*
 * Builds the Show scene's animals from JSON models and printed page images, and reads the sprites,
 * clips and page ids that go with them. A page id leads to its parts through Parts and to its
 * texture through PrintOf; BuildAnimal joins the two under one root and wires an animation whose
 * frames Pose computes. Models, prints and ids sit in one shared cache that a frame loop reset
 * empties, while LoadSprite and LoadClip decode their file again on each call. A failed load is
 * logged and shows up as null or as a short id list, not as an exception.
 */
#include "app/scenes/show/ShowContent.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>

#include "app/scenes/show/AnimalModelStateMachine.h"
#include "app/scenes/show/ChangeSkinBehaviour.h"
#include "app/scenes/show/LookAtCameraBehaviour.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Log.h"
#include "platform/engine/Material.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/SkinnedMeshRenderer.h"
#include "platform/engine/Texture2D.h"
#include "platform/engine/Transform.h"
#include "platform/media/AudioSource.h"
#include "platform/media/ImageConversion.h"
#include "platform/media/Wav.h"
#include "platform/services/Gesture.h"

namespace zorp::Scene::Show {
namespace {

namespace fs = std::filesystem;
using namespace platform;
using engine::GameObject;

constexpr float kPi = 3.14159265f;

// Vertices go into the mesh unshifted and the part's object is placed at `pivot`, so positions
// count from the pivot and Pose turns the part about that point.
struct PartData {
    std::string name;
    glm::vec3 pivot{0.0f};
    std::shared_ptr<engine::Mesh> mesh;
};

// Both maps are keyed by page id. `models` holds only models that loaded, while `prints` also
// holds null for a page whose image failed.
struct Cache {
    std::map<std::string, std::vector<PartData>> models;
    std::map<std::string, std::shared_ptr<engine::Texture2D>> prints;
    std::vector<std::string> ids;
    bool idsRead = false;
};

// The cache is made on first use and not deleted here, so the raw pointer in the reset callback
// stays valid. A reset assigns an empty Cache in place: the reference from C() survives it, but a
// pointer obtained from Parts does not.
Cache& C() {
    static Cache* cache = [] {
        auto* created = new Cache();
        engine::FrameLoop::Get().OnReset([created] { *created = Cache(); });
        return created;
    }();
    return *cache;
}

// A file that cannot be opened gives an empty vector, just like an empty file, so callers learn of
// it only from the decoder's result.
std::vector<std::uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The pointer aims into a std::map node, so loading further models does not move it. Failures are
// not cached: the next call for the same id reads the file and logs again.
const std::vector<PartData>* Parts(const std::string& id) {
    Cache& c = C();
    if (auto it = c.models.find(id); it != c.models.end()) return &it->second;
    // The id becomes a file name, so an empty one or one with a path separator is turned away,
    // without a log line.
    if (id.empty() || id.find_first_of("/\\") != std::string::npos) return nullptr;
    const fs::path path = ShowContent::Root() / "models" / (id + ".json");
    std::ifstream in(path);
    if (!in) {
        engine::Log::Error("ShowContent: no model for '" + id + "' at " + path.string());
        return nullptr;
    }
    std::vector<PartData> parts;
    // A missing key or a wrong type throws, as do the two checks in the loop, so one bad part
    // rejects the whole model. The map is touched only after the loop, which keeps half-read
    // models out of the cache.
    try {
        const auto doc = nlohmann::json::parse(in);
        for (const auto& p : doc.at("parts")) {
            PartData part;
            part.name = p.at("name").get<std::string>();
            const auto& pivot = p.at("pivot");
            part.pivot = {pivot.at(0).get<float>(), pivot.at(1).get<float>(), pivot.at(2).get<float>()};
            const auto positions = p.at("positions").get<std::vector<float>>();
            const auto uvs = p.at("uvs").get<std::vector<float>>();
            const auto triangles = p.at("triangles").get<std::vector<int>>();
            std::vector<glm::vec3> v;
            std::vector<glm::vec2> uv;
            // The array is flat, three floats to a vertex: 9 floats give 3 vertices, and a tenth
            // would be dropped. Adding to `i` instead of subtracting from size() keeps an empty
            // array from wrapping the unsigned value.
            for (std::size_t i = 0; i + 2 < positions.size(); i += 3)
                v.emplace_back(positions[i], positions[i + 1], positions[i + 2]);
            for (std::size_t i = 0; i + 1 < uvs.size(); i += 2) uv.emplace_back(uvs[i], uvs[i + 1]);
            // One uv pair is needed per vertex: 12 position floats and 8 uv floats both give 4.
            if (uv.size() != v.size()) throw std::runtime_error("uvs do not match positions");
            auto mesh = std::make_shared<engine::Mesh>(id + "-" + part.name);
            mesh->SetVertices(v);
            mesh->SetUv(uv);
            if (!mesh->SetTriangles(triangles)) throw std::runtime_error("bad triangles");
            mesh->RecalculateNormals();
            part.mesh = std::move(mesh);
            parts.push_back(std::move(part));
        }
    } catch (const std::exception& e) {
        engine::Log::Error("ShowContent: the model of '" + id + "' is broken: " + e.what());
        return nullptr;
    }
    return &c.models.emplace(id, std::move(parts)).first->second;
}

std::shared_ptr<engine::Texture2D> PrintOf(const std::string& id) {
    Cache& c = C();
    if (auto it = c.prints.find(id); it != c.prints.end()) return it->second;
    const fs::path path = ShowContent::Root().parent_path() / "book" / "print" / (id + ".png");
    auto texture = media::ImageConversion::LoadImage(ReadAll(path));
    if (!texture) engine::Log::Warning("ShowContent: no printed page for '" + id + "'");
    // A null texture is stored too, so a missing page is read and warned about once until the next
    // reset. Animals of the same page start with the same texture object.
    c.prints[id] = texture;
    return texture;
}

// The short animation: two hops, the head nodding and the feet kicking; at 1 all parts are at rest.
void Pose(GameObject* pivot, const std::vector<engine::Handle<GameObject>>& parts, float t) {
    // The absolute value turns one sine period into two hops: height 0.06 at t = 0.25 and at 0.75,
    // and 0 at t = 0, 0.5 and 1.
    if (pivot) pivot->Transform()->SetLocalPosition({0.0f, 0.06f * std::abs(std::sin(2.0f * kPi * t)), 0.0f});
    for (const auto& part : parts) {
        GameObject* object = part.Get();
        if (!object) continue;
        float angle = 0.0f;
        // The head makes one full swing, 18 at t = 0.25 and -18 at 0.75. The feet run at twice
        // that rate, -14 at t = 0.125 and 14 at 0.375. Parts with other names are held at angle 0.
        if (object->Name() == "head") angle = 18.0f * std::sin(2.0f * kPi * t);
        if (object->Name() == "feet") angle = -14.0f * std::sin(4.0f * kPi * t);
        object->Transform()->SetLocalEulerAngles({angle, 0.0f, 0.0f});
    }
}

}  // namespace

fs::path ShowContent::Root() {
    return fs::path(engine::Application::StreamingAssetsPath()) / "show";
}

fs::path ShowContent::SoundsFolder() {
    return Root().parent_path() / "Sounds";
}

const std::vector<std::string>& ShowContent::PageIds() {
    Cache& c = C();
    if (c.idsRead) return c.ids;
    // Set before reading, so a failed read is not tried again until the cache is reset. If an
    // entry in the middle has no id, the ids before it stay in the list.
    c.idsRead = true;
    const fs::path path = fs::path(engine::Application::StreamingAssetsPath()) / "book" / "show.json";
    try {
        std::ifstream in(path);
        const auto doc = nlohmann::json::parse(in);
        for (const auto& page : doc.at("pages")) c.ids.push_back(page.at("id").get<std::string>());
    } catch (const std::exception& e) {
        engine::Log::Error("ShowContent: cannot read " + path.string() + ": " + e.what());
    }
    return c.ids;
}

// For "page-fox-02" the dashes are at 4 and 8, so substr(5, 3) gives "fox". Two dashes side by
// side also give an empty key.
std::string ShowContent::KeyOf(const std::string& id) {
    const auto first = id.find('-');
    if (first == std::string::npos) return {};
    const auto second = id.find('-', first + 1);
    if (second == std::string::npos) return {};
    return id.substr(first + 1, second - first - 1);
}

std::shared_ptr<engine::Sprite> ShowContent::LoadSprite(const fs::path& png) {
    std::string error;
    auto texture = media::ImageConversion::LoadImage(ReadAll(png), &error);
    if (!texture) {
        engine::Log::Warning("ShowContent: no sprite " + png.string() + ": " + error);
        return nullptr;
    }
    texture->SetName(png.stem().string());
    auto sprite =
        engine::Sprite::Create(texture, engine::Rect(0.0f, 0.0f, static_cast<float>(texture->Width()),
                                                     static_cast<float>(texture->Height())));
    sprite->SetName(png.stem().string());
    return sprite;
}

std::shared_ptr<media::AudioClip> ShowContent::LoadClip(const fs::path& wav) {
    std::string error;
    auto clip = media::Wav::Decode(ReadAll(wav), wav.stem().string(), &error);
    if (!clip) engine::Log::Warning("ShowContent: no clip " + wav.string() + ": " + error);
    return clip;
}

GameObject* ShowContent::BuildAnimal(const std::string& id) {
    // Looked up before anything is created, so a page without a model leaves no stray objects
    // behind.
    const std::vector<PartData>* parts = Parts(id);
    if (!parts) return nullptr;
    GameObject* root = GameObject::Create(id + "-animal");
    root->AddComponent<services::TapGesture>();
    root->AddComponent<services::TransformGesture>()->SetEnabled(false);
    root->AddComponent<media::AudioSource>();
    auto* animator = root->AddComponent<engine::Animator>();
    GameObject* pivot = GameObject::Create("Pivot", root);
    pivot->AddComponent<LookAtCameraBehaviour>();

    // Each animal gets its own material, shared by all its parts. ApplySkin can therefore repaint
    // the whole animal through one renderer without changing another animal of the same page; the
    // meshes, in contrast, are shared through the cache.
    auto material = std::make_shared<engine::Material>();
    material->SetCullMode(engine::CullMode::Off);
    material->SetMainTexture(PrintOf(id));
    std::vector<engine::Handle<GameObject>> handles;
    for (const PartData& part : *parts) {
        GameObject* object = GameObject::Create(part.name, pivot);
        object->Transform()->SetLocalPosition(part.pivot);
        auto* renderer = object->AddComponent<engine::SkinnedMeshRenderer>();
        renderer->SetSharedMesh(part.mesh);
        renderer->SetSharedMaterial(material);
        handles.emplace_back(object);
    }

    auto controller = std::make_shared<engine::AnimatorController>();
    const int base = controller->AddLayer(kBaseLayer);
    // The pose callback lives on in the controller, so it captures handles, which Pose checks on
    // each call, and not raw pointers.
    engine::Handle<GameObject> pivotHandle(pivot);
    controller->AddState(base, "Idle");
    controller->AddState(base, kPlayShortState, kPlayShortSeconds,
                         [pivotHandle, handles](float t) { Pose(pivotHandle.Get(), handles, t); });
    controller->AddTransition(base, "", kPlayShortState, kPlayShortTrigger);
    controller->AddBehaviour(base, kPlayShortState, std::make_shared<AnimalModelStateMachine>());
    animator->SetController(std::move(controller));
    return root;
}

engine::Template ShowContent::AnimalTemplate(const std::string& id) {
    // The id is captured by copy because the builder can run after the caller's string is gone.
    return engine::Template(id + "-animal", [id] { return BuildAnimal(id); });
}

GameObject* ShowContent::MakePageModel(int pageNumber, engine::Transform* parent) {
    const auto& ids = PageIds();
    // With 3 ids, pages 1 to 3 are valid and 0 or 4 give null. The cast keeps the comparison
    // signed.
    if (pageNumber < 1 || pageNumber > static_cast<int>(ids.size())) return nullptr;
    const std::string& id = ids[static_cast<std::size_t>(pageNumber - 1)];
    GameObject* model = BuildAnimal(id);
    if (!model) return nullptr;
    if (parent) model->Transform()->SetParent(parent, false);
    model->AddComponent<ChangeSkinBehaviour>()->textureName = id;
    return model;
}

// Changing the first renderer's material is enough, because BuildAnimal gives all parts the same
// one. A model without a renderer or material is left as it is.
void ShowContent::ApplySkin(GameObject& model, std::shared_ptr<engine::Texture> skin) {
    auto* renderer = model.GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
    if (!renderer || !renderer->SharedMaterial()) return;
    renderer->SharedMaterial()->SetMainTexture(std::move(skin));
}

// Null can mean no renderer, no material, or a material that has no texture.
std::shared_ptr<engine::Texture> ShowContent::SkinOf(const GameObject& model) {
    auto* renderer = model.GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
    if (!renderer || !renderer->SharedMaterial()) return nullptr;
    return renderer->SharedMaterial()->MainTexture();
}

}  // namespace zorp::Scene::Show
