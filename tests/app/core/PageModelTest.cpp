/*
 * Tests how the page model loads stored pictures and recordings and attaches them to the pages it
 * shares with its settings. Init starts a load that ends some frames later and is announced
 * through OnInitialized, so the tests alternate between draining the thread pool and running
 * frames. They also cover page numbers out of range, late subscribers and a model destroyed during
 * a load.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "app/core/PageModel.h"
#include "app/helpers/FileHelper.h"
#include "platform/async/ThreadPool.h"
#include "platform/engine/Texture2D.h"
#include "platform/media/AudioClip.h"
#include "tests/support/FrameDriver.h"

namespace {

using platform::engine::Texture2D;
using platform::media::AudioClip;
using zorp::Project::Helper::FileHelper;
using zorp::Project::Model::PageModel;
using zorp::Project::SO::PageData;

class PageModelTest : public testsupport::FrameTest {
  protected:
    // Makes three pages numbered from 1 and subscribes the counter before any Init, because an
    // announcement is not repeated for later subscribers.
    void SetUp() override {
        FrameTest::SetUp();
        for (int index = 1; index <= 3; ++index) {
            auto page = std::make_shared<PageData>("PageData0" + std::to_string(index));
            page->index = index;
            settings.pageDataList.push_back(page);
        }
        model = std::make_unique<PageModel>(settings);
        model->OnInitialized().Subscribe([this] { ++initialized; });
    }
    void TearDown() override {
        // The model goes before the frame fixture is torn down. Resetting again is harmless when a
        // test has already done it.
        model.reset();
        FrameTest::TearDown();
    }

    // Runs Init and the frame loop until it has fired.
    void InitAndWait() {
        // Comparing with the count before the call lets a test wait for several loads in turn.
        const int before = initialized;
        model->Init();
        // The limit of 600 frames turns a load that never finishes into a failed check instead of
        // a hang.
        for (int frame = 0; frame < 600 && initialized == before; ++frame) {
            // Background work is finished first, then one frame lets the loop carry its results
            // on.
            platform::async::ThreadPool::Get().WaitIdle();
            Frames(1);
        }
        // Asking for exactly one more also catches a load that announces itself twice within the
        // frame.
        ASSERT_EQ(initialized, before + 1);
    }

    // One second of mono sound, 8000 samples at 8000 per second, all at the level 0.25.
    static std::shared_ptr<AudioClip> Clip() {
        auto clip = AudioClip::Create("voice", 8000, 1, 8000);
        std::vector<float> samples(8000, 0.25f);
        clip->SetData(samples, 0);
        return clip;
    }

    PageModel::Settings settings;
    std::unique_ptr<PageModel> model;
    int initialized = 0;
};

TEST_F(PageModelTest, AFreshInstallAttachesNothingAndStillAnnouncesTheLoad) {
    // This clip is only attached in memory and never saved, so the load finds no file for page 2
    // and must replace it with null.
    model->SetRecord(2, Clip());
    InitAndWait();
    for (const auto& page : model->GetPages()) {
        SCOPED_TRACE(page->index);
        EXPECT_EQ(page->picture, nullptr);
        EXPECT_EQ(page->record, nullptr) << "a clip attached before is replaced by none";
    }
    EXPECT_TRUE(log.Contains("records: 3"));
    EXPECT_TRUE(log.Contains("pictures: 3"));
    EXPECT_TRUE(log.Contains("picture: 1 -> null"));
    EXPECT_TRUE(log.Contains("record: 3 -> null"));
}

TEST_F(PageModelTest, StoredWorksAreAttachedToTheirPages) {
    Texture2D picture(8, 8);
    FileHelper::SavePicture(2, picture);
    FileHelper::SaveRecordClip(3, Clip());
    // The saves must be complete before Init looks for the files, or the load could find nothing.
    platform::async::ThreadPool::Get().WaitIdle();
    Frames(2);

    InitAndWait();
    EXPECT_NE(model->GetPicture(2), nullptr);
    EXPECT_EQ(model->GetPicture(1), nullptr);
    EXPECT_NE(model->GetRecord(3), nullptr);
    EXPECT_EQ(model->GetRecord(2), nullptr);
    // The list counts from 0 and the pages from 1, so element 2 is page 3.
    EXPECT_EQ(model->GetPages()[2]->record, model->GetRecord(3));
    EXPECT_FALSE(log.Contains("picture: 2 -> null"));

    InitAndWait();  // a second run, as the Cloud scene does, announces again
    EXPECT_EQ(initialized, 2);
}

TEST_F(PageModelTest, LateSubscribersHearOnlyLaterLoads) {
    InitAndWait();
    int late = 0;
    model->OnInitialized().Subscribe([&] { ++late; });
    Frames(3);
    EXPECT_EQ(late, 0);
    InitAndWait();
    EXPECT_EQ(late, 1);
}

TEST_F(PageModelTest, PagesAreSharedAndAddressedByTheirIndex) {
    const auto* list = &model->GetPages();
    EXPECT_EQ(list, &model->GetPages());
    EXPECT_EQ(model->TotalPages(), 3);
    // Comparing pointers shows that the model works on the settings' own pages, which is why a
    // recording set below appears in both.
    EXPECT_EQ(model->GetPages()[0], settings.pageDataList[0]) << "the settings' page assets themselves";

    const auto clip = Clip();
    model->SetRecord(2, clip);
    EXPECT_EQ(model->GetPages()[1]->record, clip);
    EXPECT_EQ(settings.pageDataList[1]->record, clip);
    auto texture = std::make_shared<Texture2D>(4, 4);
    model->SetPicture(3, texture);
    EXPECT_EQ(model->GetPicture(3), texture);

    // With three pages, 0 and 4 are the nearest numbers outside the range, and setters and getters
    // alike must refuse them.
    for (int index : {0, 4, -1}) {
        SCOPED_TRACE(index);
        EXPECT_THROW(model->SetRecord(index, clip), std::out_of_range);
        EXPECT_THROW(model->SetPicture(index, texture), std::out_of_range);
        EXPECT_THROW((void)model->GetRecord(index), std::out_of_range);
        EXPECT_THROW((void)model->GetPicture(index), std::out_of_range);
    }
    EXPECT_EQ(model->GetRecord(1), nullptr);
}

TEST_F(PageModelTest, ALoadThatOutlivesTheModelAnnouncesNothing) {
    FileHelper::SavePicture(1, Texture2D(8, 8));  // a file to read keeps the load running past Init
    int heard = 0;
    model->OnInitialized().Subscribe([&] { ++heard; });
    model->Init();
    // Destroyed before a single frame has run, so the load finishes without its model. The counter
    // lives in the test and would still record a late announcement.
    model.reset();
    for (int frame = 0; frame < 30; ++frame) {
        platform::async::ThreadPool::Get().WaitIdle();
        Frames(1);
    }
    EXPECT_EQ(heard, 0);
    EXPECT_TRUE(log.Contains("records: 3")) << "the load itself ran to its end";
}

}  // namespace
