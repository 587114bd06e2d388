/*
 * Saves and loads the recordings, page pictures and coloured textures of a book in a data folder
 * and checks the files on disk as well as the results. Pictures are written before the call
 * returns, while recordings are encoded on the thread pool, so a test waits for the pool to be
 * idle before it looks at them. Loads return tasks, which Finish brings to their end. A page
 * without a usable file loads as null and not as a failed task.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <opencv2/imgcodecs.hpp>

#include "app/helpers/FileHelper.h"
#include "platform/media/ImageConversion.h"
#include "platform/media/Mp3Decoder.h"
#include "tests/app/helpers/HelperTestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::engine::Color32;
using platform::engine::Texture2D;
using platform::engine::TextureFormat;
using platform::media::AudioClip;
using zorp::Project::Helper::FileHelper;

class FileHelperTest : public helpertest::DataFolderTest {
  protected:
    // Puts files in place without the helper, so tests can plant broken or empty content. The
    // stream is a temporary that closes at the end of its statement, so the bytes are on disk on
    // return.
    void WriteRaw(const fs::path& path, const std::string& bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::vector<std::string> FilesIn(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(data_ / folder))
            names.push_back(entry.path().filename());
        // Directory order is unspecified, so the names are sorted. Listing the whole folder also
        // reveals temporary files that a save left behind.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Saves `clip` as page `page` and waits for the file, then loads it back.
    std::shared_ptr<AudioClip> LoadRecord(int page) {
        // Just the load is awaited here. After a save the caller must first wait for the thread
        // pool, or the file may not be there yet.
        auto task = FileHelper::GetRecord(page);
        Finish();
        EXPECT_TRUE(task.IsCompletedSuccessfully());
        return task.IsCompletedSuccessfully() ? task.Result() : nullptr;
    }
};

std::shared_ptr<Texture2D> Picture(int width, int height) {
    auto texture = std::make_shared<Texture2D>(width, height, TextureFormat::RGBA32, false);
    std::vector<Color32> pixels(static_cast<std::size_t>(width) * height, Color32{20, 200, 20, 255});
    // Row 0 of a texture is its bottom row, so this red square on green shows whether an image was
    // flipped. Both sides must be at least 16 pixels.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) pixels[y * width + x] = Color32{230, 10, 10, 255};  // lower-left mark
    texture->SetPixels32(pixels);
    return texture;
}

TEST_F(FileHelperTest, PageFilesAreNamedByPlainPageNumberInTheirFolders) {
    struct Case {
        std::string path;
        std::string expected;
    };
    const Case cases[] = {
        {FileHelper::GetRecordClipFullPath(3), "Record/page-3.mp3"},
        {FileHelper::GetRecordClipFullPath(10), "Record/page-10.mp3"},
        {FileHelper::GetPictureFullPath(10), "Picture/page-10.jpg"},
        {FileHelper::GetPictureFullPath(12), "Picture/page-12.jpg"},
        {FileHelper::GetColorTextureFullPath("tiger"), "Coloring/tiger.jpg"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.path, (data_ / c.expected).string());
    // Each lookup made its folder and logged the path, the folder (always there by then) and the file.
    EXPECT_TRUE(fs::is_directory(data_ / "Record"));
    EXPECT_TRUE(fs::is_directory(data_ / "Coloring"));
    EXPECT_TRUE(log.Contains("fullPath:" + (data_ / "Record/page-10.mp3").string()));
    // One line for each of the five lookups above.
    EXPECT_EQ(log.Count("directory exists:True"), 5u);
    EXPECT_EQ(log.Count("directory exists:False"), 0u);
    EXPECT_EQ(log.Count("file exists:False"), 5u);
    // A name that holds a path separator is refused, so it cannot lead out of the folder.
    EXPECT_THROW(FileHelper::GetColorTextureFullPath("../escape"), std::invalid_argument);
    EXPECT_THROW(FileHelper::GetColorTextureFullPath("a/b"), std::invalid_argument);
}

TEST_F(FileHelperTest, HasAllRecordedStopsAtTheFirstMissingPage) {
    WriteRaw(data_ / "Record/page-1.mp3", "x");
    WriteRaw(data_ / "Record/page-3.mp3", "x");
    EXPECT_TRUE(FileHelper::HasAllRecorded(1, 0));  // a book without pages
    EXPECT_TRUE(FileHelper::HasAllRecorded(1, 1));
    log.Clear();
    EXPECT_FALSE(FileHelper::HasAllRecorded(1, 3));
    // One line for page 1, which exists, and one for page 2, which does not and ends the search.
    EXPECT_EQ(log.Count("fullPath:"), 2u);  // page 3 was never looked at
    EXPECT_TRUE(FileHelper::HasAllRecorded(3, 3));
}

TEST_F(FileHelperTest, OnAFreshInstallAPageLoadCreatesItsFolderAndGivesNothingAtOnce) {
    auto picture = FileHelper::GetPicture(1);
    auto record = FileHelper::GetRecord(1);
    EXPECT_TRUE(fs::is_directory(data_ / "Picture"));
    EXPECT_TRUE(fs::is_empty(data_ / "Picture"));
    ASSERT_TRUE(picture.IsCompletedSuccessfully());  // no frame needed: no request was sent
    EXPECT_EQ(picture.Result(), nullptr);
    ASSERT_TRUE(record.IsCompletedSuccessfully());
    EXPECT_EQ(record.Result(), nullptr);
}

TEST_F(FileHelperTest, ASavedRecordingDecodesBackToTheRecordedSignal) {
    auto recorded = helpertest::VoiceClip(2.5);
    FileHelper::SaveRecordClip(4, recorded);
    platform::async::ThreadPool::Get().WaitIdle();
    ASSERT_TRUE(fs::is_regular_file(data_ / "Record/page-4.mp3"));
    auto clip = LoadRecord(4);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Channels(), 1);
    // MP3 stores whole frames of samples, so the length may be off by up to one frame.
    EXPECT_NEAR(clip->Length(), recorded->Length(), helpertest::MpegFrameSeconds(*clip));
    // The encoding is lossy, so the signals are compared by their likeness and not sample by
    // sample.
    EXPECT_GT(helpertest::Correlation(*recorded, *clip), 0.9);
}

TEST_F(FileHelperTest, ASecondSaveOfAPageReplacesItsFileAndTheLastStartedSaveWins) {
    FileHelper::SaveRecordClip(2, helpertest::VoiceClip(1.0));
    FileHelper::SaveRecordClip(2, helpertest::VoiceClip(2.0));
    platform::async::ThreadPool::Get().WaitIdle();
    EXPECT_EQ(FilesIn("Record"), std::vector<std::string>{"page-2.mp3"});  // one file, no leftovers
    auto second = LoadRecord(2);
    ASSERT_NE(second, nullptr);
    EXPECT_NEAR(second->Length(), 2.0, 0.05);

    // A long encoding started first finishes after a short one started later: the later one stays.
    FileHelper::SaveRecordClip(2, helpertest::VoiceClip(20.0));
    FileHelper::SaveRecordClip(2, helpertest::VoiceClip(0.5));
    platform::async::ThreadPool::Get().WaitIdle();
    EXPECT_EQ(FilesIn("Record"), std::vector<std::string>{"page-2.mp3"});
    auto last = LoadRecord(2);
    ASSERT_NE(last, nullptr);
    EXPECT_NEAR(last->Length(), 0.5, 0.05);
}

TEST_F(FileHelperTest, AFailedSaveIsLoggedAndKeepsTheLastGoodRecording) {
    FileHelper::SaveRecordClip(5, helpertest::VoiceClip(1.0));
    platform::async::ThreadPool::Get().WaitIdle();
    // Six channels make the encoder fail on the pool, after the call has returned, so the failure
    // can be seen in the log but not by the caller.
    FileHelper::SaveRecordClip(5,
                               AudioClip::Create("surround", 4410, 6, 44100));  // LAME takes 1 or 2 channels
    platform::async::ThreadPool::Get().WaitIdle();
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "saving the recording"));
    // The failed save neither replaced the good file nor left a partial one beside it.
    EXPECT_EQ(FilesIn("Record"), std::vector<std::string>{"page-5.mp3"});
    auto kept = LoadRecord(5);
    ASSERT_NE(kept, nullptr);
    EXPECT_NEAR(kept->Length(), 1.0, 0.05);
}

TEST_F(FileHelperTest, AnUnreadablePageFileLoadsAsNothingWhileTheOthersLoad) {
    WriteRaw(data_ / "Record/page-1.mp3", "this is not sound");
    FileHelper::SaveRecordClip(2, helpertest::VoiceClip(0.5));
    // The bytes begin like a JPEG but hold no image, so the failure comes from decoding and not
    // from a missing file.
    WriteRaw(data_ / "Picture/page-2.jpg", "\xFF\xD8\xFF broken");
    FileHelper::SavePicture(1, *Picture(64, 48));
    platform::async::ThreadPool::Get().WaitIdle();

    auto record1 = FileHelper::GetRecord(1);
    auto record2 = FileHelper::GetRecord(2);
    auto picture1 = FileHelper::GetPicture(1);
    auto picture2 = FileHelper::GetPicture(2);
    Finish();
    // An unreadable file still completes its task successfully; the null result alone tells the
    // caller.
    for (auto* task : {&record1, &record2}) ASSERT_TRUE(task->IsCompletedSuccessfully());
    for (auto* task : {&picture1, &picture2}) ASSERT_TRUE(task->IsCompletedSuccessfully());
    EXPECT_EQ(record1.Result(), nullptr);
    EXPECT_NE(record2.Result(), nullptr);
    ASSERT_NE(picture1.Result(), nullptr);
    EXPECT_EQ(picture2.Result(), nullptr);
    EXPECT_EQ(picture1.Result()->Width(), 64);
}

TEST_F(FileHelperTest, APictureIsStoredAsAnUprightJpegOfTheTexturesSize) {
    FileHelper::SavePicture(7, *Picture(1024, 768));
    // Read at once, without waiting, because the picture is on disk when the save returns.
    const cv::Mat file = cv::imread((data_ / "Picture/page-7.jpg").string(), cv::IMREAD_COLOR);
    ASSERT_EQ(file.cols, 1024);
    ASSERT_EQ(file.rows, 768);
    // OpenCV takes the row first, counts rows from the top and stores blue, green, red, so index 2
    // is red. Row 760 of 768 lies in the bottom 16 rows, where the mark is. The limits leave room
    // for JPEG losses.
    EXPECT_GT(file.at<cv::Vec3b>(760, 4)[2], 200);  // the mark is at the bottom of the image file
    EXPECT_LT(file.at<cv::Vec3b>(4, 4)[2], 60);
    EXPECT_EQ(FilesIn("Picture"), std::vector<std::string>{"page-7.jpg"});

    FileHelper::SaveColorTexture("tiger", *Picture(32, 32));
    auto loaded = FileHelper::GetColorTexture("tiger");
    Finish();
    ASSERT_TRUE(loaded.IsCompletedSuccessfully());
    ASSERT_NE(loaded.Result(), nullptr);
    // Loading turns the image back: texel (2, 2), counted from the bottom, lies in the mark again.
    EXPECT_GT(loaded.Result()->GetTexel(2, 2).r, 200);
}

TEST_F(FileHelperTest, APictureThatCannotBeWrittenFailsTheCallAndLeavesNothingBehind) {
    const fs::path blocked = data_ / "blocked";
    // A plain file stands where the data folder should be, so no Picture folder can be made inside
    // it.
    WriteRaw(blocked, "a file where the data folder should be");
    platform::engine::Application::SetPersistentDataPath(blocked.string());
    // The write happens within the call, so its error reaches the caller as an exception, unlike
    // that of a recording.
    EXPECT_THROW(FileHelper::SavePicture(1, *Picture(16, 16)), std::system_error);

    platform::engine::Application::SetPersistentDataPath(data_.string());
    fs::create_directories(data_ / "Picture/page-3.jpg");  // a folder in the file's place
    EXPECT_THROW(FileHelper::SavePicture(3, *Picture(16, 16)), std::system_error);
    // The blocking folder is the sole entry, so the failed save removed what it had written.
    EXPECT_EQ(FilesIn("Picture"), std::vector<std::string>{"page-3.jpg"});
}

}  // namespace
