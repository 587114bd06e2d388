/*
 * Renders small scenes through whole frames and checks the pixels that end up in the cameras'
 * targets, along with the order in which cameras and callbacks run. Each test sets up its cameras
 * and objects, advances with Frames and then reads a target. Tests that loop over cases destroy
 * their objects at the end of each pass, since leftovers would show up in the next one. Camera
 * callbacks and frame hooks capture local variables by reference, so they are removed before those
 * variables go out of scope.
 */
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "platform/engine/CameraCallbacks.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SkinnedMeshRenderer.h"
#include "platform/engine/Time.h"
#include "tests/platform/engine/RenderFixture.h"

namespace {

using namespace rendertest;
using platform::engine::Behaviour;
using platform::engine::CameraClearFlags;
using platform::engine::FrameLoop;
using platform::engine::Object;
using platform::engine::Phase;
using platform::engine::Time;

class RenderSceneTest : public RenderTest {};

std::string Describe(Color32 c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}

// The byte channels are widened to int before the subtraction, so a negative difference works. A
// tolerance of 0 demands an exact match; alpha is not compared.
void ExpectRgb(Color32 actual, Color32 expected, int tolerance, const std::string& what) {
    EXPECT_LE(std::abs(actual.r - expected.r), tolerance) << what << ": " << Describe(actual);
    EXPECT_LE(std::abs(actual.g - expected.g), tolerance) << what << ": " << Describe(actual);
    EXPECT_LE(std::abs(actual.b - expected.b), tolerance) << what << ": " << Describe(actual);
}

// Four vertical strips: red, green, blue, yellow from left to right.
std::shared_ptr<Texture2D> StripTexture() {
    return MakeTexture(64, 8, [](int x, int) {
        const Color32 strips[] = {kRed, kGreen, kBlue, kYellow};
        // Each strip is 16 pixels wide, so x 15 is red and x 16 green. The width of 64 keeps the
        // index within 0..3.
        return strips[x / 16];
    });
}

// Checks the renderer against a second, independent way to the same image. For each pixel the
// camera's own ray is intersected with the quad, the texture is sampled at the hit, and the result
// is compared with what the rasterizer drew.
TEST_F(RenderSceneTest, PerspectiveViewMatchesARayCastThroughEveryPixel) {
    struct Case {
        const char* what;
        bool orthographic;
        glm::vec3 cameraPosition, cameraEuler, quadPosition, quadEuler, quadScale;
    };
    const Case cases[] = {
        {"steeply tilted quad", false, {0, 0, 0}, {0, 0, 0}, {0.3f, -0.2f, 4}, {50, -35, 10}, {3, 2, 1}},
        {"turned camera", false, {2, 1, -1}, {15, -30, 5}, {0, 0, 3}, {0, 20, 0}, {2.5f, 2.5f, 1}},
        {"quad reaching behind the camera", false, {0, 1, 0}, {0, 0, 0}, {0, 0, 4}, {80, 0, 0}, {3, 12, 1}},
        {"orthographic", true, {0, 0, -5}, {0, 10, 0}, {0.5f, 0, 2}, {30, 40, 0}, {6, 4, 1}},
    };
    const auto texture = PatternTexture(64, 64);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Camera* camera = MakeCamera("Eye", 160, 120, c.cameraPosition, c.cameraEuler);
        camera->SetOrthographic(c.orthographic);
        GameObject* quad =
            MakeMeshObject("Quad", Mesh::CreateQuad(), TexturedMaterial(texture), c.quadPosition);
        quad->Transform()->SetEulerAngles(c.quadEuler);
        quad->Transform()->SetLocalScale(c.quadScale);
        Frames(1);

        const RenderTexture& target = *camera->TargetTexture();
        // In the quad's local space the quad is the unit square in the plane z = 0, whatever its
        // position, turn and scale, so one simple intersection serves all cases.
        const glm::mat4 toLocal = quad->Transform()->WorldToLocalMatrix();
        // Where the ray through each pixel centre meets the quad, as uv; z < 0 for a miss.
        const int width = target.Width(), height = target.Height();
        std::vector<glm::vec3> hits;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const auto ray = camera->ScreenPointToRay({x + 0.5f, y + 0.5f, 0.0f});
                // With w = 1 the origin is moved by the matrix's translation; with w = 0 the
                // direction is only turned and scaled.
                const glm::vec3 o(toLocal * glm::vec4(ray.origin, 1.0f));
                const glm::vec3 d(toLocal * glm::vec4(ray.direction, 0.0f));
                // Solves o.z + t * d.z = 0. The direction is not normalised again, so t keeps its
                // sign and a negative one means behind the ray's start, which matters for the quad
                // that reaches behind the camera. A ray parallel to the quad gives an infinite or
                // NaN value, fails the test below and counts as a miss.
                const float t = -o.z / d.z;
                const glm::vec3 p = o + d * t;
                const bool inside = t > 0 && std::abs(p.x) < 0.5f && std::abs(p.y) < 0.5f;
                // The quad spans -0.5..0.5 and uv spans 0..1, so adding 0.5 converts: local (-0.5,
                // 0.25) becomes uv (0, 0.75).
                hits.emplace_back(p.x + 0.5f, p.y + 0.5f, inside ? 1.0f : -1.0f);
            }
        }
        const auto hit = [&](int x, int y) { return hits[static_cast<std::size_t>(y * width + x)]; };
        int compared = 0, covered = 0;
        // The outermost pixels are left out because the outline test looks at all eight
        // neighbours, which must exist in `hits`.
        for (int y = 1; y + 1 < height; ++y) {
            for (int x = 1; x + 1 < width; ++x) {
                const glm::vec3 h = hit(x, y);
                bool edge = false;  // coverage of pixels on the outline is not compared
                // A pixel counts as outline as soon as one neighbour differs from it in hit or
                // miss. Rounding may decide such pixels differently in the two methods.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) edge |= (hit(x + dx, y + dy).z > 0) != (h.z > 0);
                if (edge) continue;
                const Color32 expected =
                    h.z > 0 ? Color32::From(texture->GetPixelBilinear(h.x, h.y)) : Color32(0, 0, 0);
                const Color32 actual = target.GetTexel(x, y);
                ++compared;
                covered += h.z > 0;
                // Up to four steps out of 255 per channel are accepted as the difference between
                // the two ways of interpolating.
                if (std::abs(actual.r - expected.r) > 4 || std::abs(actual.g - expected.g) > 4 ||
                    std::abs(actual.b - expected.b) > 4) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << Describe(actual)
                                  << ", expected " << Describe(expected);
                    // One mismatch ends the test; a wrong projection would otherwise report
                    // thousands of pixels.
                    return;
                }
            }
        }
        // Without this an empty view could pass, since misses expect black and an undrawn target
        // is black as well.
        EXPECT_GT(covered, compared / 10) << "the quad fills a good part of the view";
        Object::DestroyImmediate(camera->GameObject());
        Object::DestroyImmediate(quad);
    }
}

TEST_F(RenderSceneTest, MarkedCornersLandOnTheProjectedCorners) {
    Camera* camera = MakeCamera("Eye", 320, 240);
    GameObject* quad =
        MakeMeshObject("Quad", Mesh::CreateQuad(), TexturedMaterial(QuadrantTexture()), {0.4f, -0.2f, 4});
    quad->Transform()->SetEulerAngles({20, -35, 10});
    quad->Transform()->SetLocalScale({2, 1.5f, 1});
    Frames(1);
    struct Corner {
        glm::vec2 local;
        Color32 color;
    };
    const Corner corners[] = {
        {{-0.5f, -0.5f}, kRed}, {{0.5f, -0.5f}, kGreen}, {{-0.5f, 0.5f}, kBlue}, {{0.5f, 0.5f}, kYellow}};
    for (const Corner& corner : corners) {
        // Scales a corner away from the quad's centre and follows it to the screen. At 0.9 a
        // corner at 0.5 moves to 0.45, still on the quad; at 1.1 it moves to 0.55, just off it.
        const auto at = [&](float factor) {
            return glm::vec2(camera->WorldToScreenPoint(
                quad->Transform()->TransformPoint(glm::vec3(corner.local * factor, 0))));
        };
        // An exact match is possible because each quadrant has one flat colour and the sampled
        // point is far from its borders with the others.
        ExpectRgb(PixelAt(*camera->TargetTexture(), at(0.9f)), corner.color, 0, "just inside the corner");
        ExpectRgb(PixelAt(*camera->TargetTexture(), at(1.1f)), Color32(0, 0, 0), 0, "just outside it");
    }
}

// The region-capture layout: a 10 x 10 plane at scale s under a camera looking straight down at it,
// with an orthographic size of 5 x the plane's z scale and a target of the plane's proportions.
struct TopDown {
    GameObject* plane;
    // Sits on a child of the plane, so destroying the plane removes the camera too.
    Camera* camera;
};

TopDown MakeTopDown(std::shared_ptr<Texture2D> texture, glm::vec3 scale, int width, int height) {
    TopDown scene;
    scene.plane = MakeMeshObject("Plane", Mesh::CreatePlane(), TexturedMaterial(std::move(texture)));
    scene.plane->Transform()->SetLocalScale(scale);
    GameObject* eye = GameObject::Create("Capture", scene.plane);
    // Local to the plane and therefore scaled with it: at a scale of 0.1 the camera hangs 1 unit
    // above the plane, not 10.
    eye->Transform()->SetLocalPosition({0, 10, 0});
    eye->Transform()->SetLocalEulerAngles({90, 0, 0});
    scene.camera = eye->AddComponent<Camera>();
    scene.camera->SetOrthographic(true);
    // The orthographic size is half the height of the view, and the plane is 10 units long in z,
    // so half its length is 5 times the scale. A z scale of 0.05 gives 0.25, a view 0.5 units high
    // that just holds the plane.
    scene.camera->SetOrthographicSize(scale.z * 5.0f);
    scene.camera->CreateTargetTexture(width, height, 0);
    return scene;
}

TEST_F(RenderSceneTest, TopDownOrthographicCameraGivesThePlaneTextureBack) {
    const auto texture = PatternTexture(512, 512);
    texture->SetPixel(0, 0, Color::Red());  // a marked lower-left corner
    const TopDown scene = MakeTopDown(texture, glm::vec3(0.1f), 512, 512);
    Frames(1);
    const RenderTexture& target = *scene.camera->TargetTexture();
    // 45 dB corresponds to a mean squared error of about 2, or some 1.4 steps per channel, which
    // leaves room for rounding but not for a shifted or mirrored image.
    EXPECT_GT(Psnr(target, *texture), 45.0);
    // One marked pixel hardly moves the average above, so it is checked by itself: it has to
    // return at the same place and without mixing with its neighbours.
    EXPECT_EQ(target.GetTexel(0, 0), kRed) << "upright and unmirrored";
}

TEST_F(RenderSceneTest, RenderTexturesOfThePlaneProportionsRenderAndReadBackAtTheirSize) {
    struct Case {
        glm::vec3 scale;
        int width, height;
    };
    // The target's width to height follows the plane's x to z scale. For 0.3 to 0.7 at height 512
    // the exact width is 219.4; rounding it down makes the view slightly narrower than the plane,
    // so no background shows at the sides.
    const Case cases[] = {{{1, 1, 0.5f}, 512, 256}, {{0.5f, 1, 1}, 256, 512}, {{0.3f, 1, 0.7f}, 219, 512}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        auto texture = QuadrantTexture();
        texture->SetWrapMode(platform::engine::TextureWrapMode::Clamp);  // no colour from the far edge
        const TopDown scene = MakeTopDown(texture, c.scale * 0.1f, c.width, c.height);
        std::shared_ptr<Texture2D> readBack;
        // The copy is made inside the frame, in its EndOfFrame phase, and `readBack` carries it
        // out to the checks.
        const auto hook = FrameLoop::Get().Add(Phase::EndOfFrame, [&] {
            const std::shared_ptr<RenderTexture> source = scene.camera->TargetTexture();
            readBack = std::make_shared<Texture2D>(source->Width(), source->Height(),
                                                   platform::engine::TextureFormat::RGB24, false);
            // ReadPixels takes no source argument and reads the active render texture, so the
            // target is made active just for the call and released right after it.
            RenderTexture::SetActive(source);
            readBack->ReadPixels(platform::engine::Rect(0, 0, static_cast<float>(source->Width()),
                                                        static_cast<float>(source->Height())),
                                 0, 0);
            RenderTexture::SetActive(nullptr);
            readBack->Apply();
        });
        Frames(1);
        FrameLoop::Get().Remove(hook);
        // Stays null if the hook never ran, and the checks below dereference it.
        ASSERT_TRUE(readBack);
        EXPECT_EQ(readBack->Width(), c.width);
        EXPECT_EQ(readBack->Height(), c.height);
        // Two pixels in from the far edges, matching the 2 used at the near ones: at width 512 the
        // last column is 511 and w is 509.
        const int w = c.width - 3, h = c.height - 3;
        ExpectRgb(readBack->GetTexel(2, 2), kRed, 0, "lower left");
        ExpectRgb(readBack->GetTexel(w, 2), kGreen, 0, "lower right");
        ExpectRgb(readBack->GetTexel(2, h), kBlue, 0, "upper left");
        ExpectRgb(readBack->GetTexel(w, h), kYellow, 0, "upper right");
        EXPECT_FALSE(log.Contains("ReadPixels")) << "the whole rectangle was inside";
        Object::DestroyImmediate(scene.plane);
    }
}

TEST_F(RenderSceneTest, CamerasDrawOnlyActiveEnabledRenderersOfTheirLayers) {
    struct Case {
        const char* what;
        int layer;
        int mask;
        bool objectActive, parentActive, rendererEnabled, drawn;
    };
    // A mask holds one bit per layer, so -1 selects all of them and 1 << 8 only layer 8. Layer 31
    // uses the sign bit, which makes its mask negative; the shift is done unsigned for that
    // reason.
    const Case cases[] = {
        {"default layer, every layer", 0, -1, true, true, true, true},
        {"its layer", 8, 1 << 8, true, true, true, true},
        {"another layer", 9, 1 << 8, true, true, true, false},
        {"empty mask", 0, 0, true, true, true, false},
        {"layer 31", 31, static_cast<int>(1u << 31), true, true, true, true},
        {"inactive object", 0, -1, false, true, true, false},
        {"inactive parent", 0, -1, true, false, true, false},
        {"disabled renderer", 0, -1, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Camera* camera = MakeCamera("Eye", 16, 16);
        camera->SetCullingMask(c.mask);
        GameObject* parent = GameObject::Create("Parent");
        GameObject* quad =
            MakeMeshObject("Quad", Mesh::CreateQuad(), TexturedMaterial(QuadrantTexture()), {0, 0, 1});
        quad->Transform()->SetParent(parent->Transform());
        quad->SetLayer(c.layer);
        quad->SetActive(c.objectActive);
        // The quad itself stays active in the parent case, so this checks that a switched-off
        // parent hides its children.
        parent->SetActive(c.parentActive);
        quad->GetComponent<MeshRenderer>()->SetEnabled(c.rendererEnabled);
        Frames(1);
        const Color32 centre = camera->TargetTexture()->GetTexel(8, 8);
        // The texture holds no black, so a drawn quad always shows here. Both transparent and
        // opaque black count as background.
        EXPECT_EQ(centre != Color32(0, 0, 0, 0) && centre != Color32(0, 0, 0, 255), c.drawn)
            << Describe(centre);
        Object::DestroyImmediate(camera->GameObject());
        Object::DestroyImmediate(parent);
    }
}

TEST_F(RenderSceneTest, CamerasRenderByDepthAndClearByTheirFlags) {
    // A near blue quad on layer 1 seen by the first camera; a far yellow quad on layer 2 seen by the
    // second, both smaller than the view; both cameras draw into one target.
    struct Case {
        CameraClearFlags flags;
        Color32 centre, corner;
    };
    // The first camera leaves a green view with a blue quad at distance 2. A colour clear replaces
    // all of it with red before yellow is drawn. Clearing depth alone keeps the green corner but
    // forgets the blue quad's distance, so yellow at 4 covers it. Without a clear that distance
    // still stands, and yellow is rejected as farther away.
    const Case cases[] = {
        {CameraClearFlags::SolidColor, kYellow, kRed},
        {CameraClearFlags::Skybox, kYellow, kRed},
        {CameraClearFlags::Depth, kYellow, kGreen},
        {CameraClearFlags::Nothing, kBlue, kGreen},
    };
    const auto solid = [](Color32 c) {
        return TexturedMaterial(MakeTexture(1, 1, [c](int, int) { return c; }));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.flags));
        std::vector<std::string> order;
        const auto id =
            Camera::AddPreRenderCallback([&](Camera& cam) { order.push_back(cam.GameObject()->Name()); });
        Camera* second = MakeCamera("Second", 32, 32);  // enabled first, drawn last
        Camera* first = MakeCamera("First", 32, 32);
        // Replaces the target that MakeCamera gave this camera, so that the second one finds the
        // first one's pixels and depth.
        first->SetTargetTexture(second->TargetTexture());
        first->SetDepth(-1.0f);
        first->SetBackgroundColor(Color(0, 1, 0));
        // Bit 1 selects layer 1, the near quad; the second camera's bit 2 selects the far one.
        // Neither camera sees the other's quad, so the centre shows how the two passes combine.
        first->SetCullingMask(1 << 1);
        second->SetDepth(3.0f);
        second->SetClearFlags(c.flags);
        second->SetBackgroundColor(Color(1, 0, 0));
        second->SetCullingMask(1 << 2);
        GameObject* near = MakeMeshObject("Near", Mesh::CreateQuad(), solid(kBlue), {0, 0, 2});
        near->SetLayer(1);
        GameObject* far = MakeMeshObject("Far", Mesh::CreateQuad(), solid(kYellow), {0, 0, 4});
        far->SetLayer(2);
        Frames(1);
        EXPECT_EQ(order, (std::vector<std::string>{"First", "Second"}));
        const RenderTexture& target = *second->TargetTexture();
        ExpectRgb(target.GetTexel(16, 16), c.centre, 0, "centre");
        ExpectRgb(target.GetTexel(1, 1), c.corner, 0, "corner");
        // The callback writes to `order`, which belongs to this pass of the loop, so it must be
        // gone before the next pass begins.
        Camera::RemovePreRenderCallback(id);
        for (GameObject* o : {first->GameObject(), second->GameObject(), near, far})
            Object::DestroyImmediate(o);
    }
}

TEST_F(RenderSceneTest, MaterialSamplesItsChosenUvChannel) {
    for (int channel = 0; channel < Mesh::kUvChannels; ++channel) {
        SCOPED_TRACE(channel);
        auto mesh = Mesh::CreateQuad();
        // All four vertices of a channel share one uv, so the whole quad takes the colour of a
        // single strip. Channel 2 gets u 0.625, which is texel 40 of 64 and lies in the blue
        // strip. With four strips, the test relies on there being at most four channels.
        for (int k = 0; k < Mesh::kUvChannels; ++k) {
            // Every vertex of channel k points into strip k.
            const std::vector<glm::vec2> uvs(4, glm::vec2((k + 0.5f) / 4.0f, 0.5f));
            mesh->SetUVs(k, uvs);
        }
        auto material = TexturedMaterial(StripTexture());
        material->SetUvChannel(channel);
        Camera* camera = MakeCamera("Eye", 8, 8);
        GameObject* quad = MakeMeshObject("Quad", mesh, material, {0, 0, 0.5f});
        Frames(1);
        const Color32 strips[] = {kRed, kGreen, kBlue, kYellow};
        ExpectRgb(camera->TargetTexture()->GetTexel(4, 4), strips[channel], 0, "strip of the channel");
        Object::DestroyImmediate(camera->GameObject());
        Object::DestroyImmediate(quad);
    }
}

// Covers copy on first use: asking for Mesh() or Material() gives an object its own copy, while
// the asset and the other object using it stay as they were. This is checked first on the objects
// themselves and then in the rendered image.
TEST_F(RenderSceneTest, PerObjectMeshAndMaterialCopiesLeaveTheSharedAssetsAlone) {
    auto mesh = Mesh::CreateQuad();
    auto material = TexturedMaterial(MakeTexture(1, 1, [](int, int) { return Color32(255, 255, 255); }));
    Camera* camera = MakeCamera("Eye", 64, 32);
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(1.0f);
    GameObject* left = MakeMeshObject("Left", mesh, material, {-1, 0, 1});
    GameObject* right = MakeMeshObject("Right", mesh, material, {1, 0, 1});

    auto* filter = left->GetComponent<MeshFilter>();
    // This call makes the copy and also puts it in place of the shared mesh, so the later calls
    // return the same pointer.
    const std::shared_ptr<Mesh> own = filter->Mesh();
    EXPECT_EQ(filter->Mesh(), own) << "one copy, made on first use";
    EXPECT_EQ(filter->SharedMesh(), own) << "the object now shares its own copy";
    EXPECT_NE(own, mesh);
    std::vector<glm::vec3> shrunk(own->Vertices().begin(), own->Vertices().end());
    // The quad is centred on its origin, so halving moves its edges from 0.5 to 0.25 on each side
    // and it shrinks in place.
    for (glm::vec3& v : shrunk) v *= 0.5f;
    own->SetVertices(shrunk);
    auto* renderer = left->GetComponent<MeshRenderer>();
    renderer->Material()->SetColor(Color(1, 0, 0));
    EXPECT_EQ(renderer->Material(), renderer->SharedMaterial());
    EXPECT_NE(renderer->SharedMaterial(), material);

    // Would read -0.25 if the edit had reached the asset.
    EXPECT_FLOAT_EQ(mesh->Vertices()[0].x, -0.5f) << "the asset keeps its vertices";
    EXPECT_EQ(material->Color(), Color::White()) << "and its colour";
    EXPECT_EQ(right->GetComponent<MeshFilter>()->SharedMesh(), mesh);
    EXPECT_EQ(right->GetComponent<MeshRenderer>()->SharedMaterial(), material);
    EXPECT_EQ(own->Name(), mesh->Name() + " Instance");

    Frames(1);
    const RenderTexture& target = *camera->TargetTexture();
    // One unit is 16 pixels: the left quad spans x 8..24 shrunk to 12..20; the right one 40..56.
    ExpectRgb(target.GetTexel(16, 16), kRed, 0, "left centre, tinted");
    // Column 10 is inside the full-size quad but outside the shrunk one, so black proves the edit
    // was drawn. Column 42 is the opposite check: white there only if the right quad kept its full
    // width.
    ExpectRgb(target.GetTexel(10, 16), Color32(0, 0, 0), 0, "left quad shrunk");
    ExpectRgb(target.GetTexel(42, 16), Color32(255, 255, 255), 0, "right quad full size, untinted");
}

TEST_F(RenderSceneTest, SkinnedMeshRendererDrawsItsOwnMeshWithItsMaterialTexture) {
    Camera* camera = MakeCamera("Eye", 16, 16);
    GameObject* model = GameObject::Create("Model");
    model->Transform()->SetPosition({0, 0, 1});
    auto* skin = model->AddComponent<platform::engine::SkinnedMeshRenderer>();
    skin->SetSharedMesh(Mesh::CreateQuad());
    // A material without a texture, so the first frame shows plain white, the colour the sampler
    // returns when it has no texture.
    skin->SetSharedMaterial(std::make_shared<Material>());
    Frames(1);
    ExpectRgb(camera->TargetTexture()->GetTexel(8, 8), Color32(255, 255, 255), 0, "untextured reads white");
    // The skin replaces "_MainTex" on the model's own material, as a capture does.
    skin->Material()->SetTexture(Material::kMainTex, QuadrantTexture());
    // The target still holds the white picture, so another frame is needed before the new texture
    // can be seen.
    Frames(1);
    ExpectRgb(camera->TargetTexture()->GetTexel(2, 2), kRed, 0, "skin lower left");
    ExpectRgb(camera->TargetTexture()->GetTexel(13, 13), kYellow, 0, "skin upper right");
    EXPECT_NEAR(skin->Bounds().Size().x, 1.0f, 1e-6f);
}

// Notes the renders of the camera on its object.
class RenderProbe : public Behaviour, public platform::engine::CameraCallbacks {
public:
    // The list is borrowed and written on each render, so it must live as long as the probe can
    // still be called.
    explicit RenderProbe(std::vector<std::string>* events) : events_(events) {}
    void OnPreRender() override { events_->push_back(GameObject()->Name() + ":pre"); }
    void OnPostRender() override { events_->push_back(GameObject()->Name() + ":post"); }

private:
    std::vector<std::string>* events_;
};

TEST_F(RenderSceneTest, PreRenderCallbacksRunBeforeEachRenderOfEveryCamera) {
    // Like the region capture: before the AR camera renders, the plane's uvs are rewritten for this
    // frame; the capture camera, rendering later, must see this frame's uvs.
    Camera* ar = MakeCamera("AR", 8, 8);
    Camera* capture = MakeCamera("Capture", 8, 8);
    // Cameras render in ascending depth, so this puts the capture after the AR camera, in time to
    // see the uvs written for the same frame.
    capture->SetDepth(1.0f);
    GameObject* quad =
        MakeMeshObject("Quad", Mesh::CreateQuad(), TexturedMaterial(StripTexture()), {0, 0, 1});
    // Taking the object's own mesh up front gives the callback a fixed pointer to the mesh that is
    // drawn.
    std::shared_ptr<Mesh> own = quad->GetComponent<MeshFilter>()->Mesh();
    std::vector<std::string> events;
    // Only the AR object carries a probe, so the capture camera adds just its name to the list,
    // through the callback below.
    ar->GameObject()->AddComponent<RenderProbe>(&events);
    const auto id = Camera::AddPreRenderCallback([&](Camera& camera) {
        events.push_back(camera.GameObject()->Name());
        // The callback runs for every camera. The name is logged before this return, so both
        // appear, but the uvs are rewritten once per frame.
        if (&camera != ar) return;
        // The frame number picks the strip: frame 6 gives 6 % 4 = 2, u 0.625 and blue.
        // Neighbouring frames never share a strip, so uvs left over from the previous frame would
        // show the wrong colour.
        const float strip = static_cast<float>(Time::FrameCount() % 4);
        const std::vector<glm::vec2> uvs(4, glm::vec2((strip + 0.5f) / 4.0f, 0.5f));
        own->SetUVs(0, uvs);
    });
    const Color32 strips[] = {kRed, kGreen, kBlue, kYellow};
    for (int frame = 0; frame < 5; ++frame) {
        events.clear();
        Frames(1);
        // Fixes the full order: the global callback comes before the component's own hook, and the
        // first camera finishes before the second one starts.
        EXPECT_EQ(events, (std::vector<std::string>{"AR", "AR:pre", "AR:post", "Capture"}));
        ExpectRgb(capture->TargetTexture()->GetTexel(4, 4), strips[Time::FrameCount() % 4], 0,
                  "this frame's uvs");
    }
    // The cameras stay enabled for the last frame, so an empty list means that the listeners are
    // silent, not that rendering stopped.
    ar->GameObject()->GetComponent<RenderProbe>()->SetEnabled(false);
    Camera::RemovePreRenderCallback(id);
    events.clear();
    Frames(1);
    EXPECT_TRUE(events.empty()) << "removed and disabled listeners hear nothing";
}

}  // namespace
