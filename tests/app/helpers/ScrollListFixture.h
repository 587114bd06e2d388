#pragma once

#include <string>
#include <vector>

#include "platform/engine/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "tests/support/FrameDriver.h"

namespace scrolltest {

namespace ui = platform::ui;

// A vertical list on a 1000 x 2000 screen: a 400 x 600 view in the middle whose content holds
// ten 100-unit rows (400 units more than the view), the first row at the top.
class ScrollListTest : public testsupport::FrameTest {
  protected:
    static constexpr int kRows = 10;
    static constexpr float kRow = 100.0f;

    void SetUp() override {
        FrameTest::SetUp();
        platform::engine::Screen::SetSize(1000, 2000);
        ui::RectTransform* canvas = ui::RectTransform::Create("Canvas");
        canvas->GameObject()->AddComponent<ui::Canvas>();
        view = ui::RectTransform::Create("ScrollView", canvas);
        view->Place({0.5f, 0.5f}, {400, 600});
        scroll = view->GameObject()->AddComponent<ui::ScrollRect>();
        viewport = ui::RectTransform::Create("Viewport", view);
        viewport->Stretch();
        content = ui::RectTransform::Create("Content", viewport);
        // Anchored and pivoted at the top edge, so an anchored y of 0 lines the content up with
        // the top of the viewport, and a growing y scrolls down the list.
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0.5f, 1});
        // The anchors stretch across the viewport, so the 0 adds nothing to its width; the height
        // is 10 * 100 = 1000.
        content->SetSizeDelta({0, kRows * kRow});
        content->SetAnchoredPosition({0, 0});
        for (int i = 0; i < kRows; ++i) {
            ui::RectTransform* row = ui::RectTransform::Create("Row " + std::to_string(i), content);
            row->SetAnchors({0.5f, 1}, {0.5f, 1});
            row->SetPivot({0.5f, 0.5f});
            row->SetSizeDelta({400, kRow});
            // Row centres lie half a row below their upper edges: row 0 at -50, row 9 at -950.
            row->SetAnchoredPosition({0, -kRow * (i + 0.5f)});
            row->GameObject()->AddComponent<ui::Image>();
            rows.push_back(row);
        }
        scroll->SetViewport(viewport);
        scroll->SetContent(content);
        scroll->SetHorizontal(false);
        Frames(1);
    }

    ui::RectTransform* view = nullptr;
    ui::ScrollRect* scroll = nullptr;
    ui::RectTransform* viewport = nullptr;
    ui::RectTransform* content = nullptr;
    // In order from the top, so an index is also the row's number.
    std::vector<ui::RectTransform*> rows;
};

}  // namespace scrolltest
