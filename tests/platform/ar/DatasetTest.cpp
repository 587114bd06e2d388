/*
 * Saves the shared test dataset as an .xml catalogue and a .dat file, then checks that it loads
 * back unchanged and that damaged files are refused with a reason in the log. SetUp writes a good
 * pair into the data folder for each test. The damage test keeps the good bytes in memory and puts
 * them back before each case, so the cases do not depend on each other. The last test covers
 * dataset names that could lead outside the folder or are otherwise not accepted.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/ar/Dataset.h"
#include "tests/platform/ar/ArTestBook.h"
#include "tests/support/FrameDriver.h"

namespace {

namespace fs = std::filesystem;
using platform::ar::Dataset;
using platform::ar::TargetReference;
using platform::engine::LogLevel;

// Binary mode keeps the bytes as they are on disk, which the length and checksum cases rely on. A
// file that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class DatasetTest : public testsupport::FrameTest {
  protected:
    void SetUp() override {
        // The base goes first, since the data folder is asked for right after it.
        FrameTest::SetUp();
        dir_ = DataDir();
        ASSERT_TRUE(artest::BookDataset()->Save(dir_.string()));
    }
    fs::path Xml() const { return dir_ / "TestBook.xml"; }
    fs::path Dat() const { return dir_ / "TestBook.dat"; }

    fs::path dir_;
};

TEST_F(DatasetTest, SavedDatasetLoadsBackByNameAndByPath) {
    const auto& original = *artest::BookDataset();
    // Once by name and folder, and once by the path of the catalogue alone, from which the .dat
    // has to be found.
    for (const auto& loaded : {Dataset::Load("TestBook", dir_.string()), Dataset::Load(Xml().string())}) {
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->Name(), "TestBook");
        EXPECT_EQ(loaded->Features(), original.Features());
        ASSERT_EQ(loaded->Targets().size(), original.Targets().size());
        for (std::size_t i = 0; i < original.Targets().size(); ++i) {
            const TargetReference& a = original.Targets()[i];
            const TargetReference& b = loaded->Targets()[i];
            EXPECT_EQ(a.name, b.name);
            EXPECT_EQ(a.printedSize, b.printedSize);
            EXPECT_EQ(a.points, b.points);
            // The largest difference of any element is 0, so the descriptors match exactly, as do
            // the picture and the mask below.
            EXPECT_EQ(cv::norm(a.descriptors, b.descriptors, cv::NORM_INF), 0);
            EXPECT_EQ(cv::norm(a.image, b.image, cv::NORM_INF), 0);
            EXPECT_EQ(cv::norm(a.mask, b.mask, cv::NORM_INF), 0);
        }
    }
    // Loading a good dataset leaves no line of its own in the log.
    EXPECT_EQ(log.Count("AR dataset"), 0u);
    // The catalogue lists each target with its printed size.
    const std::string xml = ReadAll(Xml());
    EXPECT_NE(xml.find("<ImageTarget name=\"card01-apple\" size=\"0.6 0.9\" />"), std::string::npos) << xml;
}

TEST_F(DatasetTest, DamagedFilesFailToLoadWithALogLine) {
    const std::string dat = ReadAll(Dat());
    const std::string xml = ReadAll(Xml());
    struct Case {
        const char* what;
        std::function<void()> damage;
        const char* logged;
    };
    // Each case pairs a kind of damage with words its log line must contain. The lambdas change
    // copies or write new files, so the good bytes they refer to stay as they were read.
    const std::vector<Case> cases{
        {"truncated header", [&] { WriteAll(Dat(), dat.substr(0, 10)); }, "truncated header"},
        {"truncated payload", [&] { WriteAll(Dat(), dat.substr(0, dat.size() / 2)); }, "truncated"},
        {"one byte short", [&] { WriteAll(Dat(), dat.substr(0, dat.size() - 1)); }, "truncated"},
        {"trailing bytes", [&] { WriteAll(Dat(), dat + "x"); }, "trailing bytes"},
        {"flipped payload byte",
         [&] {
             std::string d = dat;
             // Flips one bit and keeps the length, so the length checks cannot catch it and the
             // checksum has to.
             d[d.size() / 3] ^= 0x40;
             WriteAll(Dat(), d);
         },
         "checksum mismatch"},
        {"another file", [&] { WriteAll(Dat(), "PK\x03\x04" + dat.substr(4)); }, "not a dataset file"},
        {"newer version",
         [&] {
             std::string d = dat;
             // The byte right after those first four holds the version; the message is expected to
             // name the 2 written here.
             d[4] = 2;
             WriteAll(Dat(), d);
         },
         "unsupported version 2"},
        {"descriptors of another kind",
         [&] {
             const auto& book = *artest::BookDataset();
             // Keeps the descriptors but declares them as another kind. As Save writes the files,
             // their form is in order and only the content contradicts itself.
             Dataset("TestBook", {platform::ar::FeatureKind::Sift, 600, 0}, book.Targets())
                 .Save(dir_.string());
         },
         "are not sift descriptors"},
        {"a reference picture too large to be one",
         [&] {
             auto targets = artest::BookDataset()->Targets();
             // Picture and mask grow together, so they still fit each other and the size is what
             // is left to refuse.
             targets[0].image = cv::Mat(4100, 4100, CV_8U, cv::Scalar(200));
             targets[0].mask = cv::Mat(4100, 4100, CV_8U, cv::Scalar(255));
             Dataset("TestBook", artest::BookDataset()->Features(), targets).Save(dir_.string());
         },
         "larger than"},
        {"no .dat", [&] { fs::remove(Dat()); }, "cannot read"},
        {"no .xml", [&] { fs::remove(Xml()); }, "cannot read"},
        {"malformed catalogue", [&] { WriteAll(Xml(), xml.substr(0, xml.size() / 2)); }, "TestBook.xml"},
        {"catalogue of another version",
         [&] {
             std::string x = xml;
             // Old and new text are both eleven characters long. If the text were not found,
             // replace would throw, so a changed catalogue format shows up here instead of leaving
             // the file undamaged.
             x.replace(x.find("version=\"1\"", 30), 11, "version=\"7\"");
             WriteAll(Xml(), x);
         },
         "unsupported catalogue version"},
        {"catalogue with another size",
         [&] {
             std::string x = xml;
             // Changes the first 1 x 1 target in the catalogue only; the .dat still has the old
             // size.
             x.replace(x.find("size=\"1 1\""), 10, "size=\"2 1\"");
             WriteAll(Xml(), x);
         },
         "disagree"},
        {"catalogue missing a target",
         [&] {
             std::string x = xml;
             const auto at = x.find("<ImageTarget name=\"card01-apple\"");
             // Removes the element up to the end of its line, while the .dat keeps the target.
             x.erase(at, x.find('\n', at) - at);
             WriteAll(Xml(), x);
         },
         "different targets"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts both good files back first, which also restores one that an earlier case removed.
        WriteAll(Dat(), dat);
        WriteAll(Xml(), xml);
        c.damage();
        // Cleared after the damage, so that only lines from Load can satisfy the checks.
        log.Clear();
        EXPECT_FALSE(Dataset::Load("TestBook", dir_.string()));
        // The error has to name the dataset, and the next check looks for the reason, so a failure
        // of another kind does not pass.
        EXPECT_TRUE(log.Contains(LogLevel::Error, "AR dataset 'TestBook'"))
            << ::testing::PrintToString(log.Lines());
        EXPECT_TRUE(log.Contains(c.logged)) << ::testing::PrintToString(log.Lines());
    }
}

TEST_F(DatasetTest, NamesThatAreNotPlainFileNamesAreRefused) {
    // Among them are a step to the parent, a subfolder, a leading dot and a space.
    for (const char* name : {"", "../TestBook", "sub/TestBook", ".hidden", "Test Book"}) {
        SCOPED_TRACE(name);
        log.Clear();
        EXPECT_FALSE(Dataset::Load(name, dir_.string()));
        EXPECT_TRUE(log.Contains(LogLevel::Error, "not a valid dataset name"));
    }
    // Such a name can be given to a dataset in memory; it is Save that has to refuse it.
    Dataset bad("../escape", {}, {});
    EXPECT_FALSE(bad.Save(dir_.string()));
    // Followed literally, the name would put the catalogue in the parent folder, so that is where
    // the test looks.
    EXPECT_FALSE(fs::exists(dir_.parent_path() / "escape.xml"));
}

}  // namespace
