/*
 * Tests the loader behind the static LoadScene call: it remembers a target, opens "Loading", fills
 * a progress bar there and lets the target in after a short delay. The fixture registers its own
 * small "Loading" scene with just a loader and a bar, so no loading view takes part. The tests
 * step frames and judge by the bar, the order of loaded scenes and the remembered target.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/core/SceneLoader.h"
#include "platform/engine/Application.h"
#include "platform/engine/Time.h"
#include "platform/ui/RectTransform.h"
#include "tests/app/flow/FlowTestSupport.h"

namespace {

using platform::engine::Application;
using platform::engine::GameObject;
using platform::engine::SceneManager;
using platform::engine::ThreadPriority;
using platform::engine::Time;
using zorp::Loading::SceneLoader;

class SceneLoaderTest : public flowtest::SceneFlowTest {
  protected:
    void SetUp() override {
        SceneFlowTest::SetUp();
        RegisterEmpty("Home");
        RegisterEmpty("Show");
        // This runs each time "Loading" is opened and points both handles at the new objects. They
        // turn empty when the scene is unloaded, which the tests use as a sign.
        SceneManager::RegisterScene("Loading", [this](platform::engine::Scene&) {
            auto* root = GameObject::Create("LoadingRoot");
            loader = root->AddComponent<SceneLoader>();
            auto* barObject = platform::ui::RectTransform::Create("Bar", root->Transform())->GameObject();
            bar = barObject->AddComponent<platform::ui::Image>();
            bar->SetFillAmount(0.7f);  // the scene data's value; the loader starts it empty
            loader->LoadingProgressBar = bar;
        });
    }

    platform::engine::Handle<SceneLoader> loader;
    platform::engine::Handle<platform::ui::Image> bar;
};

TEST_F(SceneLoaderTest, ApproachMovesTowardTheTargetWithoutPassingIt) {
    struct Case {
        float from, to, amount, expected;
    };
    // A step that would overshoot lands on the target: 0.9 + 0.25 would be 1.15 but gives 1.0, and
    // 0.1 - 0.25 gives 0.0.
    const Case cases[] = {
        {0.0f, 1.0f, 0.25f, 0.25f}, {0.9f, 1.0f, 0.25f, 1.0f}, {1.0f, 0.0f, 0.25f, 0.75f},
        {0.1f, 0.0f, 0.25f, 0.0f},  {0.5f, 0.5f, 0.25f, 0.5f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(SceneLoader::Approach(c.from, c.to, c.amount), c.expected)
            << c.from << " -> " << c.to;
    }
}

TEST_F(SceneLoaderTest, FillsTheBarAtItsSpeedThenLetsTheTargetInAfterTheDelay) {
    // Stretching the load over 20 frames makes the progress arrive in parts, so the bar has a
    // moving target to follow.
    SceneManager::SetLoadingFrames(20);
    SceneLoader::LoadScene("Show");
    EXPECT_EQ(SceneLoader::SceneToLoad(), "Show");
    EXPECT_EQ(Application::BackgroundLoadingPriority(), ThreadPriority::High);

    std::vector<float> fills;
    double fullAt = -1.0;
    double showAt = -1.0;
    for (int frame = 0; frame < 240 && showAt < 0; ++frame) {
        Frames(1);
        if (bar) {
            const float fill = bar->FillAmount();
            if (!fills.empty()) {
                EXPECT_GE(fill, fills.back() - 1e-6f) << "frame " << frame;
                // The bar may rise by at most speed times frame time, however far the load has
                // already come.
                EXPECT_LE(fill - fills.back(), loader->ProgressBarSpeed * Time::DeltaTime() + 1e-5f) << frame;
            }
            EXPECT_LE(fill, loader->FillTarget() + 1e-6f) << "frame " << frame;
            fills.push_back(fill);
            // Comparing with exactly 1.0 works because Approach ends on the target itself and not
            // just near it.
            if (fill == 1.0f && fullAt < 0) fullAt = Time::Scaled();
        }
        if (IsLoaded("Show")) showAt = Time::Scaled();
    }
    ASSERT_GT(fills.size(), 2u);
    EXPECT_EQ(fills.front(), 0.0f) << "the bar starts empty";
    ASSERT_GE(fullAt, 0.0);
    ASSERT_GE(showAt, 0.0);
    // The target comes in half a second after the bar is full; three frames of slack allow for
    // steps that only happen on frame boundaries.
    EXPECT_GE(showAt - fullAt, 0.5 - 1e-6);
    EXPECT_LE(showAt - fullAt, 0.5 + 3 * kStep);
    EXPECT_EQ(loads, (std::vector<std::string>{"Loading", "Show"}));
    EXPECT_FALSE(IsLoaded("Loading"));
}

TEST_F(SceneLoaderTest, LaterLoadSceneReplacesTheTarget) {
    SceneLoader::LoadScene("Show");
    // No frame runs between the two calls, so the second name replaces the first before any
    // loading has begun.
    SceneLoader::LoadScene("Home");
    Seconds(3);
    EXPECT_EQ(SceneLoader::SceneToLoad(), "Home");
    EXPECT_TRUE(IsLoaded("Home"));
    EXPECT_FALSE(IsLoaded("Show"));
}

TEST_F(SceneLoaderTest, LoaderWithoutTargetDoesNothing) {
    SceneManager::LoadScene("Loading");
    Seconds(2);
    EXPECT_TRUE(IsLoaded("Loading"));
    EXPECT_EQ(loads, (std::vector<std::string>{"Loading"}));
}

TEST_F(SceneLoaderTest, LoadingSceneOpenedByTheOtherRoadIsLeftToItsLoadingView) {
    SceneLoader::LoadScene("Show");
    Seconds(3);
    // "Show" is now the remembered target, which is what could make a loader load it a second time
    // when "Loading" opens again.
    ASSERT_TRUE(IsLoaded("Show"));
    // The scene-change signal's road opens "Loading" itself; the remembered target stays unloaded.
    SceneManager::LoadScene("Loading");
    Seconds(3);
    EXPECT_TRUE(IsLoaded("Loading"));
    EXPECT_EQ(loads, (std::vector<std::string>{"Loading", "Show", "Loading"}));
    EXPECT_EQ(SceneLoader::SceneToLoad(), "Show");
}

TEST_F(SceneLoaderTest, UnknownTargetDoesNotHangTheBar) {
    SceneLoader::LoadScene("Nowhere");
    Seconds(3);
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "Nowhere"));
    // The handle is still valid, so the loading scene has stayed open; the failed load counts as
    // finished and the bar runs to the end.
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->FillAmount(), 1.0f);
}

}  // namespace
