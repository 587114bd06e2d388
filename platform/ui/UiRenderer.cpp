/*
 * Turns the UI object tree into a flat list of screen triangles each frame and runs that list on a
 * render target. A frame loop hook leads to Render, which walks the root canvases, gathers the
 * graphics and input fields under each, and sends images and texts down separate paths that both
 * end as DrawList entries. The target receives the triangles when the list is executed, so
 * textures recorded as raw pointers must live until then. One process-wide hook state holds the
 * switch, the language subscription and the list, and the hook has to be installed again for each
 * new loop generation.
 */
#include "platform/ui/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <glm/vec3.hpp>
#include <numbers>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/DrawList.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Rasterizer.h"
#include "platform/l10n/LocalizationManager.h"
#include "platform/rx/Disposable.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UIView.h"

namespace platform::ui {
namespace {

// Appends to both lists without clearing them. An object's own graphics go in before those of its
// children, and children follow in index order, so a child is later drawn over its parent. A dead
// or inactive object ends the walk for its whole subtree; disabled graphics are still collected,
// and Render filters them out.
void CollectGraphics(engine::Transform* at, std::vector<Graphic*>& out, std::vector<InputField*>& fields,
                     bool isRoot) {
    engine::GameObject* object = at->GameObject();
    if (!object->IsAlive() || !object->ActiveInHierarchy()) return;
    // A disabled nested canvas hides everything below it. The root skips this test because Render
    // took it from the list of root canvases.
    if (!isRoot) {
        if (auto* nested = object->GetComponent<Canvas>(); nested && !nested->Enabled()) return;
    }
    for (Graphic* graphic : object->GetComponents<Graphic>()) out.push_back(graphic);
    for (InputField* field : object->GetComponents<InputField>()) fields.push_back(field);
    for (int i = 0; i < at->ChildCount(); ++i) {
        if (engine::Transform* child = at->GetChild(i); child && child->IsAlive())
            CollectGraphics(child, out, fields, false);
    }
}

// The part of a rectangle swept by a ray turning from `start` by `sweep` radians around `centre`
// (counter-clockwise for positive sweeps): a fan from the centre over the rectangle's edge.
std::vector<glm::vec2> Wedge(const engine::Rect& r, glm::vec2 centre, float start, float sweep) {
    // Finds where a ray from the centre leaves the rectangle: the nearest of the sides it heads
    // towards. For a 100 by 50 rectangle around its own centre, angle 0 gives 50 and straight up
    // gives 25. Components within 1e-6 of zero are skipped, since the float cosine of a right
    // angle is not exactly zero; from a centre on the left edge it would give distance 0 and
    // collapse the point onto the centre.
    auto edgePoint = [&](float angle) {
        const glm::vec2 d(std::cos(angle), std::sin(angle));
        float t = INFINITY;
        if (d.x > 1e-6f) t = std::min(t, (r.XMax() - centre.x) / d.x);
        if (d.x < -1e-6f) t = std::min(t, (r.XMin() - centre.x) / d.x);
        if (d.y > 1e-6f) t = std::min(t, (r.YMax() - centre.y) / d.y);
        if (d.y < -1e-6f) t = std::min(t, (r.YMin() - centre.y) / d.y);
        return centre + d * (std::isfinite(t) ? t : 0.0f);
    };
    std::vector<glm::vec2> fan{centre};
    constexpr int kSteps = 64;  // fine enough that the corners are met closely
    // Counting up to and including kSteps puts a point on both end rays: 65 edge points, which
    // with the centre make 64 triangles.
    for (int i = 0; i <= kSteps; ++i)
        fan.push_back(edgePoint(start + sweep * static_cast<float>(i) / kSteps));
    return fan;
}

// The image's drawn shape in its local units, as a triangle fan around its first point.
std::vector<glm::vec2> Shape(const Image& image, const engine::Rect& r) {
    const float amount = image.FillAmount();
    std::vector<glm::vec2> quad{
        {r.XMin(), r.YMin()}, {r.XMax(), r.YMin()}, {r.XMax(), r.YMax()}, {r.XMin(), r.YMax()}};
    // A full fill returns the plain rectangle whatever the method, so a complete radial image has
    // exact corners instead of sampled ones. An empty fill returns no points, which DrawImage
    // takes as nothing to draw.
    if (image.GetType() != Image::Type::Filled || amount >= 1.0f) return quad;
    if (amount <= 0.0f) return {};
    const bool fromEnd = image.FillOrigin() == 1;
    switch (image.GetFillMethod()) {
        case Image::FillMethod::Horizontal: {
            // With a width of 200 and an amount of 0.25, the strip runs from 0 to 50, or from 150
            // to 200 when it fills from the far end.
            const float w = r.width * amount;
            const float x0 = fromEnd ? r.XMax() - w : r.XMin();
            return {{x0, r.YMin()}, {x0 + w, r.YMin()}, {x0 + w, r.YMax()}, {x0, r.YMax()}};
        }
        case Image::FillMethod::Vertical: {
            const float h = r.height * amount;
            const float y0 = fromEnd ? r.YMax() - h : r.YMin();
            return {{r.XMin(), y0}, {r.XMax(), y0}, {r.XMax(), y0 + h}, {r.XMin(), y0 + h}};
        }
        default:
            break;
    }
    // Radial fills, clockwise unless asked otherwise. Radial360 starts at the bottom, right, top or
    // left (origin 0..3) around the centre; Radial90 turns about a corner, Radial180 about an edge.
    constexpr float kPi = std::numbers::pi_v<float>;
    // The origin indexes the four-entry tables below, so it has to stay within 0 to 3.
    const int origin = std::clamp(image.FillOrigin(), 0, 3);
    glm::vec2 centre = r.Center();
    float range = 2.0f * kPi;
    float start = -0.5f * kPi + static_cast<float>(origin) * 0.5f * kPi;
    if (image.GetFillMethod() == Image::FillMethod::Radial90) {
        const glm::vec2 corners[] = {
            {r.XMin(), r.YMin()}, {r.XMin(), r.YMax()}, {r.XMax(), r.YMax()}, {r.XMax(), r.YMin()}};
        centre = corners[origin];
        range = 0.5f * kPi;
        // Origin 0 is the lower left corner: the ray starts at 90 degrees, along the left side,
        // and turns clockwise to 0 along the bottom. Origin 1, the upper left, starts at 0 and
        // turns down to -90.
        start = static_cast<float>(origin) * -0.5f * kPi + 0.5f * kPi;  // from the corner's first edge
    } else if (image.GetFillMethod() == Image::FillMethod::Radial180) {
        const glm::vec2 edges[] = {{r.Center().x, r.YMin()},
                                   {r.XMin(), r.Center().y},
                                   {r.Center().x, r.YMax()},
                                   {r.XMax(), r.Center().y}};
        centre = edges[origin];
        range = kPi;
        // Origin 0 sits in the middle of the bottom edge and turns clockwise from 180 degrees to 0
        // over the rectangle; origin 1, in the middle of the left edge, goes from 90 to -90.
        start = kPi - static_cast<float>(origin) * 0.5f * kPi;
    }
    // Angles grow counter-clockwise, so a clockwise fill needs a negative sweep: a half-filled
    // clockwise Radial180 sweeps -90 degrees.
    return Wedge(r, centre, start, (image.FillClockwise() ? -1.0f : 1.0f) * range * amount);
}

// Records one draw for the image, or none when it is fully transparent, has no area or is filled
// to nothing. The area test also protects the divisions by width and height below.
void DrawImage(engine::DrawList& raster, const Canvas& canvas, const Image& image) {
    const RectTransform* rect = image.Rect();
    if (!rect) return;
    const float alpha = image.GetColor().a * CanvasGroup::InheritedAlpha(image);
    if (alpha <= 0.0f) return;
    const engine::Rect drawn = image.DrawingRect();
    if (drawn.width <= 0.0f || drawn.height <= 0.0f) return;
    const std::vector<glm::vec2> shape = Shape(image, drawn);
    if (shape.size() < 3) return;

    glm::vec2 uvMin(0.0f), uvMax(1.0f);
    // Stays null without a sprite texture, and the draw then shows the tint alone.
    const engine::Texture* texture = nullptr;
    if (const auto& sprite = image.GetSprite(); sprite && sprite->GetTexture()) {
        uvMin = sprite->UvMin();
        uvMax = sprite->UvMax();
        texture = sprite->GetTexture().get();
    }
    engine::Color tint = image.GetColor();
    tint.a = alpha;
    std::vector<engine::ScreenVertex> vertices;
    vertices.reserve(shape.size());
    for (const glm::vec2& p : shape) {
        // Texture coordinates come from the point's place in the whole drawing rectangle, not in
        // the filled part. A horizontal fill of 0.25 from the left therefore shows the left
        // quarter of the sprite instead of squeezing all of it into the strip.
        const glm::vec2 t((p.x - drawn.x) / drawn.width, (p.y - drawn.y) / drawn.height);
        const glm::vec3 world = rect->TransformPoint({p.x, p.y, 0.0f});
        vertices.push_back(
            {canvas.WorldToScreenPoint(world), uvMin + (uvMax - uvMin) * t, engine::Color::White()});
    }
    // Expands the fan into triangles that share point 0: four points give 0,1,2 and 0,2,3. This
    // holds for the quads and for the radial wedges, whose point 0 is the centre.
    std::vector<int> indices;
    for (int i = 1; i + 1 < static_cast<int>(vertices.size()); ++i)
        indices.insert(indices.end(), {0, i, i + 1});
    engine::DrawState state;
    state.texture = texture;
    state.tint = tint;
    state.blend = engine::BlendMode::Transparent;
    // Depth plays no part, so what lies on top is decided by the order of the draws alone.
    state.depthTest = false;
    state.depthWrite = false;
    raster.DrawScreenTriangles(vertices, indices, state);
}

// A text's rectangle on the screen, in whole pixels, and screen pixels per local unit.
struct ScreenBox {
    int left = 0, top = 0, width = 0, height = 0;
    float scale = 1.0f;
};

// Measures the rectangle by projecting two opposite corners, with screen y growing upwards, so
// `top` is the larger y. The scale is the screen length of one local unit along x. Returns false
// for a collapsed or non-finite projection, and the caller then draws no text.
bool BoxOf(const Canvas& canvas, const RectTransform& rect, ScreenBox& box) {
    const engine::Rect r = rect.GetRect();
    const glm::vec2 a = canvas.WorldToScreenPoint(rect.TransformPoint({r.XMin(), r.YMin(), 0.0f}));
    const glm::vec2 b = canvas.WorldToScreenPoint(rect.TransformPoint({r.XMax(), r.YMax(), 0.0f}));
    const glm::vec2 unit = canvas.WorldToScreenPoint(rect.TransformPoint({r.XMin() + 1.0f, r.YMin(), 0.0f}));
    const float scale = std::hypot(unit.x - a.x, unit.y - a.y);
    if (!std::isfinite(scale) || scale <= 1e-4f || !std::isfinite(a.x + a.y + b.x + b.y)) return false;
    // Keeps far-off coordinates within what an int holds before they are rounded. NaN would pass
    // through the clamp, which is why the finite test comes first.
    constexpr float kLimit = 1 << 20;
    const auto whole = [&](float v) { return static_cast<int>(std::lround(std::clamp(v, -kLimit, kLimit))); };
    box.left = whole(std::min(a.x, b.x));
    box.top = whole(std::max(a.y, b.y));
    // The size is taken between rounded edges, not rounded by itself: edges at 10.4 and 20.6
    // become 10 and 21, a width of 11.
    box.width = std::max(0, whole(std::max(a.x, b.x)) - box.left);
    box.height = std::max(0, box.top - whole(std::min(a.y, b.y)));
    box.scale = scale;
    return true;
}

// Converts a font size from local units to whole screen pixels, so 14 at a scale of 1.5 becomes
// 21. The result stays within 1 to 2048, however small or large the canvas scale gets.
int Scaled(int size, float scale) {
    return static_cast<int>(std::clamp(std::lround(static_cast<float>(size) * scale), 1L, 2048L));
}

// Glyph quads per atlas page and colour, drawn as one draw each.
class GlyphBatch {
  public:
    // Places the glyph's bitmap relative to the pen position: `left` is added to x, and `top` is
    // the height of the upper edge above the baseline. The width of the page divides both u and v,
    // so pages have to be square. The glyph must have a valid page index.
    void Add(const GlyphAtlas& atlas, const GlyphAtlas::Glyph& glyph, int x, int baselineY,
             const engine::Color& color) {
        const float side = static_cast<float>(atlas.Page(glyph.page)->Width());
        const float x0 = static_cast<float>(x + glyph.left);
        const float y1 = static_cast<float>(baselineY + glyph.top);
        const float x1 = x0 + static_cast<float>(glyph.width), y0 = y1 - static_cast<float>(glyph.rows);
        const float u0 = static_cast<float>(glyph.x) / side,
                    u1 = static_cast<float>(glyph.x + glyph.width) / side;
        const float v0 = static_cast<float>(glyph.y) / side,
                    v1 = static_cast<float>(glyph.y + glyph.rows) / side;
        Run& run = RunFor(atlas.Page(glyph.page).get(), color);
        // Indices count within the run, so each quad starts from the number of vertices already
        // there; the second quad uses 4 to 7.
        const int base = static_cast<int>(run.vertices.size());
        run.vertices.push_back({{x0, y0}, {u0, v0}, color});
        run.vertices.push_back({{x1, y0}, {u1, v0}, color});
        run.vertices.push_back({{x1, y1}, {u1, v1}, color});
        run.vertices.push_back({{x0, y1}, {u0, v1}, color});
        run.indices.insert(run.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    void Draw(engine::DrawList& list) const {
        for (const Run& run : runs_) {
            engine::DrawState state;
            state.texture = run.page;
            state.blend = engine::BlendMode::Transparent;
            state.depthTest = false;
            state.depthWrite = false;
            list.DrawScreenTriangles(run.vertices, run.indices, state);
        }
    }

  private:
    struct Run {
        const engine::Texture* page;
        engine::Color color;
        std::vector<engine::ScreenVertex> vertices;
        std::vector<int> indices;
    };
    // Finds the run by a linear search, which suits the few pages and colours of one text. Red,
    // blue and red glyphs on one page end up in two runs. The returned reference holds only until
    // the next call, because adding a run may move the vector's contents.
    Run& RunFor(const engine::Texture* page, const engine::Color& color) {
        for (Run& run : runs_) {
            if (run.page == page && run.color == color) return run;
        }
        runs_.push_back({page, color, {}, {}});
        return runs_.back();
    }
    std::vector<Run> runs_;
};

// A sixteenth of the font size, but at least one pixel: 32 gives 2, while 8 would round down to 0
// and gives 1.
int CaretWidth(int pixelSize) {
    return std::max(1, pixelSize / 16);
}

// Draws a text; for an input field's label a single line that keeps the end in view while editing,
// cut to the label's rectangle, with the caret.
void DrawText(engine::DrawList& list, const engine::Rect& screen, const Canvas& canvas, const Text& text,
              const InputField* field) {
    const RectTransform* rect = text.Rect();
    if (!rect) return;
    const float alpha = text.GetColor().a * CanvasGroup::InheritedAlpha(text);
    // A focused field may be empty and still need its caret, so empty text ends the drawing only
    // when no caret is due.
    const bool caret = field && field->CaretVisible();
    if (alpha <= 0.0f || (text.GetText().empty() && !caret)) return;
    ScreenBox box;
    if (!BoxOf(canvas, *rect, box)) return;
    FontLibrary& fonts = FontLibrary::Get();
    FontFace* face = fonts.Face();
    if (!face) return;

    engine::Color color = text.GetColor();
    color.a = alpha;
    // Rich text is off for a field, so tags typed by the user show up as plain characters.
    const std::vector<StyledChar> chars = ParseRichText(text.GetText(), text.RichText() && !field, color);
    TextLayoutSettings settings;
    // Sizes are scaled before layout, so glyphs are laid out and rasterised at their final screen
    // size instead of being stretched afterwards.
    settings.fontSize = Scaled(text.FontSize(), box.scale);
    settings.width = box.width;
    settings.height = box.height;
    settings.alignment = text.Alignment();
    settings.wrap = !field && text.HorizontalOverflow() == HorizontalWrapMode::Wrap;
    settings.truncate = !field && text.VerticalOverflow() == VerticalWrapMode::Truncate;
    settings.lineSpacing = text.LineSpacing();
    settings.bestFit = !field && text.ResizeTextForBestFit();
    settings.minSize = Scaled(text.ResizeTextMinSize(), box.scale);
    settings.maxSize = Scaled(text.ResizeTextMaxSize(), box.scale);
    const TextLayout layout = LayOutText(chars, settings, *face);
    // Takes the size from the layout and not from the settings, since best fit may have chosen
    // another one.
    GlyphAtlas* atlas = fonts.Atlas(layout.pixelSize);
    if (!atlas) return;

    // What may show: the screen, and for a field its own rectangle.
    int shift = 0;
    int clipX0 = static_cast<int>(screen.XMin()), clipX1 = static_cast<int>(screen.XMax());
    int clipY0 = static_cast<int>(screen.YMin()), clipY1 = static_cast<int>(screen.YMax());
    if (field) {
        // While editing, the end of a long text stays in view with room for the caret.
        if (field->IsFocused() && layout.width + CaretWidth(layout.pixelSize) > box.width) {
            // Subtracting the line's own start cancels the offset from its alignment. In a box 100
            // wide with a caret of 1 and a text of 140 starting at -20, the shift is 100 - 1 - 140
            // + 20 = -21, so the text runs from -41 to 99 and the caret fills the last pixel.
            const int lineStart = layout.glyphs.empty() ? 0 : layout.glyphs.front().x;
            shift = box.width - CaretWidth(layout.pixelSize) - layout.width - lineStart;
        }
        clipX0 = std::max(clipX0, box.left);
        clipX1 = std::min(clipX1, box.left + box.width);
        clipY0 = std::max(clipY0, box.top - box.height);
        clipY1 = std::min(clipY1, box.top);
        // Leaves before the viewport is narrowed, so there is nothing to restore.
        if (clipX0 >= clipX1 || clipY0 >= clipY1) return;
    }
    const int lineHeight = layout.lineHeight;
    GlyphBatch batch;
    for (const LaidOutGlyph& glyph : layout.glyphs) {
        const int x = box.left + glyph.x + shift;
        const int baselineY = box.top - glyph.baseline;
        // Outside what may show: not even rasterised (a long text costs its visible part only).
        if (x + glyph.advance + lineHeight < clipX0 || x - lineHeight > clipX1) continue;
        // Allows one line height on either side of the baseline for parts that reach above or
        // below it. With a lower limit of 0 and a line height of 20, a baseline at -15 is kept and
        // one at -25 is skipped.
        if (baselineY - lineHeight > clipY1 || baselineY + lineHeight < clipY0) continue;
        const GlyphAtlas::Glyph& placed = atlas->Place(glyph.code);
        // A negative page means the glyph has no place in the atlas, and Add could not look up its
        // page.
        if (placed.page < 0) continue;
        batch.Add(*atlas, placed, x, baselineY, glyph.color);
    }
    // The test above drops whole glyphs only; the viewport cuts those that straddle the field's
    // edge.
    if (field)
        list.SetViewport(engine::Rect(static_cast<float>(clipX0), static_cast<float>(clipY0),
                                      static_cast<float>(clipX1 - clipX0),
                                      static_cast<float>(clipY1 - clipY0)));
    batch.Draw(list);
    if (caret) {
        int x = box.left + shift;
        int baseline = box.top - face->Ascender(layout.pixelSize);
        if (!layout.glyphs.empty()) {
            const LaidOutGlyph& last = layout.glyphs.back();
            x = box.left + shift + last.x + last.advance;
            baseline = box.top - last.baseline;
        } else if (settings.alignment != TextAnchor::UpperLeft) {
            // Without glyphs the caret has to find the aligned position itself. The anchor's value
            // counts columns within rows of three: 4 is column 1 and row 1, which moves the caret
            // right by half the box width and, in a box 40 high with lines of 20, down by 10.
            const int column = static_cast<int>(settings.alignment) % 3,
                      row = static_cast<int>(settings.alignment) / 3;
            x += column * box.width / 2;
            baseline -= row * (box.height - lineHeight) / 2;
        }
        const int width = CaretWidth(layout.pixelSize);
        const int top = baseline + face->Ascender(layout.pixelSize);
        // At the right end of the box the caret would fall outside the viewport, so it is pulled
        // back by its own width.
        const float x0 = static_cast<float>(std::min(x, clipX1 - width));
        const engine::ScreenVertex corners[] = {
            {{x0, static_cast<float>(top - lineHeight)}, {0, 0}, color},
            {{x0 + static_cast<float>(width), static_cast<float>(top - lineHeight)}, {0, 0}, color},
            {{x0 + static_cast<float>(width), static_cast<float>(top)}, {0, 0}, color},
            {{x0, static_cast<float>(top)}, {0, 0}, color},
        };
        const int indices[] = {0, 1, 2, 0, 2, 3};
        engine::DrawState state;
        state.blend = engine::BlendMode::Transparent;
        list.DrawScreenTriangles(corners, indices, state);
    }
    // The texts and images recorded after this one need the whole screen again.
    if (field) list.SetViewport(screen);
}

// State that outlives single frames. The starting generation is the largest 64-bit value, so the
// first EnsureHook sees a mismatch and installs. `languageKnown` false makes the next Render fetch
// the language, and the list is kept here to be reused from frame to frame.
struct HookState {
    std::uint64_t generation = static_cast<std::uint64_t>(-1);
    bool enabled = true;
    bool languageKnown = false;
    rx::Disposable languageChanges;
    engine::DrawList draws;
};

// Creates the state on first use and never deletes it, so the reset callback's pointer stays valid
// until the process ends. The callback is registered once, together with the state.
HookState& Hook() {
    static auto* state = [] {
        auto* created = new HookState();
        engine::FrameLoop::Get().OnReset([created] { created->enabled = true; });
        return created;
    }();
    return *state;
}

void RenderFrame() {
    std::shared_ptr<engine::RenderTexture> screen = engine::RenderTexture::BackBuffer();
    if (!screen || !Hook().enabled) return;
    // A camera counts as drawing to the screen when it has no target texture. With no such camera
    // nothing else here would wipe the last frame, and transparent UI would pile up on it.
    bool drawnByCamera = false;
    for (engine::Camera* camera : engine::Camera::AllCameras())
        drawnByCamera = drawnByCamera || !camera->TargetTexture();
    if (!drawnByCamera) screen->Clear(engine::Color::Black());
    UiRenderer::Render(*screen);
}

}  // namespace

void UiRenderer::Render(engine::RenderTexture& target) {
    if (!target.IsCreated()) target.Create();
    HookState& hook = Hook();
    // Done lazily, so the language is read when text is first needed rather than when the hook is
    // installed. Later changes arrive through the subscription made in EnsureHook.
    if (!hook.languageKnown) {
        hook.languageKnown = true;
        FontLibrary::Get().SetLanguage(l10n::LocalizationManager::CurrentLanguageCode());
    }
    FontLibrary::Get().BeginFrame();
    engine::DrawList& list = hook.draws;
    list.Reset();
    const engine::Rect screen(0.0f, 0.0f, static_cast<float>(target.Width()),
                              static_cast<float>(target.Height()));
    list.SetViewport(screen);
    std::vector<Canvas*> canvases = Canvas::RootCanvasesInDrawOrder();
    std::vector<Graphic*> graphics;
    std::vector<InputField*> fields;
    // Walks the list backwards: the canvas listed first is drawn last and ends up on top.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas* canvas = *it;
        if (canvas->GetRenderMode() == Canvas::RenderMode::WorldSpace) continue;
        graphics.clear();
        fields.clear();
        CollectGraphics(canvas->Transform(), graphics, fields, true);
        for (Graphic* graphic : graphics) {
            if (!graphic->IsActiveAndEnabled() || UIView::IsHiddenInHierarchy(*graphic)) continue;
            if (auto* image = dynamic_cast<Image*>(graphic)) {
                DrawImage(list, *canvas, *image);
            } else if (auto* text = dynamic_cast<Text*>(graphic)) {
                const InputField* owner = nullptr;
                // Only fields under the same root canvas are looked at. The label of a disabled
                // field finds no owner and is drawn as ordinary text, with its own wrapping and
                // rich text settings.
                for (const InputField* field : fields) {
                    if (field->TextComponent() == text && field->IsActiveAndEnabled()) owner = field;
                }
                DrawText(list, screen, *canvas, *text, owner);
            }
        }
    }
    list.Execute(engine::RasterTarget::Of(target));
    list.Reset();
    target.MarkRendered();
}

bool UiRenderer::Enabled() {
    return Hook().enabled;
}

void UiRenderer::SetEnabled(bool enabled) {
    Hook().enabled = enabled;
}

// Repeated calls within one loop generation do nothing, so the UI is not drawn twice a frame. A
// new generation subscribes and adds the render callback again, and has the language read afresh.
void UiRenderer::EnsureHook() {
    HookState* state = &Hook();
    engine::FrameLoop& loop = engine::FrameLoop::Get();
    if (state->generation == loop.Generation()) return;
    state->generation = loop.Generation();
    // The face follows the language.
    state->languageKnown = false;
    state->languageChanges = l10n::LocalizationManager::OnLanguageChanged().Subscribe([](const std::string&) {
        FontLibrary::Get().SetLanguage(l10n::LocalizationManager::CurrentLanguageCode());
    });
    loop.Add(
        engine::Phase::Render, [] { RenderFrame(); }, kRenderHookOrder);
}

}  // namespace platform::ui
