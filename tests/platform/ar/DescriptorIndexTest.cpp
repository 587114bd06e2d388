/*
 * Runs the descriptor search on real image features and on random bytes, and holds its answers
 * against brute-force matching and recomputed distances. Data() builds one set of references and
 * queries that several tests share, while each test makes its own index from it. The index takes
 * the reference rows, an owner number per row and a norm; each search then takes the queries, the
 * length of the lists wanted and a flag per owner saying whether its rows may appear. The binary
 * search may miss some neighbours, so one test asks for a high share of agreement, and the others
 * check rules that hold for every list returned.
 */
#include <gtest/gtest.h>

#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/ar/DescriptorIndex.h"
#include "tests/platform/ar/ArTestBook.h"

namespace {

using namespace platform::ar;

// References from two targets of the test book; queries from the rabbit's picture seen smaller and
// turned, so that true matches are near but never identical.
struct Fixture {
    // One descriptor per row in both; a match's trainIdx is a row of refs and its place in the
    // result is a row of queries.
    cv::Mat refs, queries;
    // Runs parallel to refs: owners[i] is the target, 0 or 1, that row i came from, and so the
    // position of its flag in the allowed list given to KnnMatch.
    std::vector<std::uint32_t> owners;
};

// Built on the first call and then shared by the tests of this process, so it is handed out const:
// a test that needs other rows makes its own Mat.
const Fixture& Data() {
    static const Fixture f = [] {
        Fixture x;
        const auto& d = *artest::BookDataset();
        for (std::size_t t = 0; t < 2; ++t) {
            // Appends the target's rows below those already there. The owners must grow by the
            // same number in the same turn, or later rows would be credited to the wrong target.
            x.refs.push_back(d.Targets()[t].descriptors);
            x.owners.insert(x.owners.end(), static_cast<std::size_t>(d.Targets()[t].descriptors.rows),
                            static_cast<std::uint32_t>(t));
        }
        cv::Mat grey, view;
        cv::cvtColor(artest::Book().Get(artest::kRabbit).print, grey, cv::COLOR_BGR2GRAY);
        // Turns by 20 degrees about (320, 320) and shrinks to 0.8 of the size, which changes the
        // descriptors a little without making them strangers to their references.
        const cv::Mat turn = cv::getRotationMatrix2D({320, 320}, 20, 0.8);
        cv::warpAffine(grey, view, turn, grey.size(), cv::INTER_AREA, cv::BORDER_CONSTANT, cv::Scalar(255));
        FeatureExtractor extractor(d.Features());
        std::vector<cv::KeyPoint> keypoints;
        extractor.Extract(view, {}, keypoints, x.queries);
        return x;
    }();
    return f;
}

TEST(DescriptorIndexTest, FindsTheSameNearMatchesAsComparingWithEveryReference) {
    const Fixture& f = Data();
    // Guards the shares below: with only a few queries they would say little.
    ASSERT_GT(f.queries.rows, 100);
    const DescriptorIndex index(f.refs, f.owners, cv::NORM_HAMMING);
    std::vector<std::vector<cv::DMatch>> fast, exact;
    index.KnnMatch(f.queries, 2, {true, true}, fast);
    // Brute force compares every pair, so its first match is the true nearest and serves as the
    // measure.
    cv::BFMatcher(cv::NORM_HAMMING).knnMatch(f.queries, f.refs, exact, 2);
    int near = 0, same = 0;
    for (int q = 0; q < f.queries.rows; ++q) {
        ASSERT_FALSE(exact[q].empty());
        // Good matches are what the detector keeps; those must be found.
        if (exact[q][0].distance > 40) continue;
        ++near;
        ASSERT_FALSE(fast[q].empty());
        same += fast[q][0].trainIdx == exact[q][0].trainIdx;
        // No reference can be nearer than the exact nearest, so a smaller distance would mean a
        // wrongly computed one.
        EXPECT_GE(fast[q][0].distance, exact[q][0].distance);
    }
    ASSERT_GT(near, 30);
    // Of 100 near queries at least 90 must name the same row. A different row at an equal distance
    // counts as a miss here, which the margin has to absorb as well.
    EXPECT_GE(same, near * 0.9) << same << " of " << near;
}

TEST(DescriptorIndexTest, GivesOnlyAllowedTargetsNearestFirst) {
    const Fixture& f = Data();
    const DescriptorIndex index(f.refs, f.owners, cv::NORM_HAMMING);
    std::vector<std::vector<cv::DMatch>> matches;
    // Flag 0 is false, so rows of target 0 may not appear even where they are the nearest; up to
    // three rows of target 1 are given instead.
    index.KnnMatch(f.queries, 3, {false, true}, matches);
    ASSERT_EQ(matches.size(), static_cast<std::size_t>(f.queries.rows));
    for (const auto& m : matches) {
        for (std::size_t k = 0; k < m.size(); ++k) {
            EXPECT_EQ(index.Owner(static_cast<std::size_t>(m[k].trainIdx)), 1u);
            if (k > 0) {
                EXPECT_LE(m[k - 1].distance, m[k].distance);
            }
        }
    }
    // The same output vector is passed again, so this also shows that lists left from the previous
    // search do not survive when nothing is allowed.
    index.KnnMatch(f.queries, 3, {false, false}, matches);
    for (const auto& m : matches) EXPECT_TRUE(m.empty());
}

// The search keeps per-query state between queries (which rows it has compared): a query asked
// again, after others, must get the same answer, with every target allowed or only some.
TEST(DescriptorIndexTest, AQueryAskedAgainGetsTheSameAnswer) {
    const Fixture& f = Data();
    const DescriptorIndex index(f.refs, f.owners, cv::NORM_HAMMING);
    cv::Mat twice;
    // Query q comes again as row q + n of the same call, with all the other queries in between.
    cv::vconcat(f.queries, f.queries, twice);
    for (const std::vector<bool>& allowed : {std::vector<bool>{true, true}, std::vector<bool>{false, true}}) {
        SCOPED_TRACE(allowed[0] ? "all allowed" : "one allowed");
        std::vector<std::vector<cv::DMatch>> matches;
        index.KnnMatch(twice, 3, allowed, matches);
        const std::size_t n = static_cast<std::size_t>(f.queries.rows);
        int found = 0;
        for (std::size_t q = 0; q < n; ++q) {
            ASSERT_EQ(matches[q].size(), matches[q + n].size()) << "query " << q;
            found += !matches[q].empty();
            for (std::size_t k = 0; k < matches[q].size(); ++k) {
                EXPECT_EQ(matches[q][k].trainIdx, matches[q + n][k].trainIdx);
                // Hamming distances are whole numbers, so comparing the floats exactly is sound.
                EXPECT_EQ(matches[q][k].distance, matches[q + n][k].distance);
            }
        }
        // Two empty lists agree as well; this makes sure that most comparisons were about real
        // matches.
        EXPECT_GT(found, f.queries.rows / 2);
    }
}

// Each distance given is the true one, no row comes twice, and a shorter list is the start of a
// longer one (the same rows compared, the nearest kept): for ORB's 32 bytes and another length.
TEST(DescriptorIndexTest, GivesTrueDistancesAndShortListsThatStartTheLongerOnes) {
    const Fixture& f = Data();
    // A row of 61 bytes is seven groups of eight and five bytes over, so a distance that left out
    // the tail would show.
    cv::Mat wideRefs(3000, 61, CV_8U), wideQueries;
    cv::RNG rng(7);
    rng.fill(wideRefs, cv::RNG::UNIFORM, 0, 256);
    // copyTo gives the queries their own memory; flipping bits in a mere view would change the
    // references too.
    wideRefs.rowRange(0, 300).copyTo(wideQueries);
    for (int q = 0; q < wideQueries.rows; ++q) {
        // Query q gets q % 40 flips, so queries 0 and 40 stay exact copies. One bit may be hit
        // twice, so the distance to row q is at most q % 40, not always equal to it.
        for (int flip = 0; flip < q % 40; ++flip)
            wideQueries.at<uchar>(q, rng.uniform(0, 61)) ^= static_cast<uchar>(1u << rng.uniform(0, 8));
    }
    std::vector<std::uint32_t> wideOwners(3000);
    for (std::size_t i = 0; i < wideOwners.size(); ++i) wideOwners[i] = i % 2;
    const struct {
        const char* name;
        cv::Mat refs, queries;
        std::vector<std::uint32_t> owners;
    } cases[] = {{"ORB", f.refs, f.queries, f.owners}, {"61 bytes", wideRefs, wideQueries, wideOwners}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DescriptorIndex index(c.refs, c.owners, cv::NORM_HAMMING);
        std::vector<std::vector<cv::DMatch>> one, two, four;
        index.KnnMatch(c.queries, 1, {true, true}, one);
        index.KnnMatch(c.queries, 2, {true, true}, two);
        index.KnnMatch(c.queries, 4, {true, true}, four);
        int full = 0;
        for (int q = 0; q < c.queries.rows; ++q) {
            const auto& m = four[static_cast<std::size_t>(q)];
            full += m.size() == 4;
            for (std::size_t k = 0; k < m.size(); ++k) {
                EXPECT_EQ(m[k].distance,
                          cv::norm(c.queries.row(q), c.refs.row(m[k].trainIdx), cv::NORM_HAMMING));
                // Compares with each earlier entry of the list, so a row that was reached twice
                // and listed twice is caught.
                for (std::size_t j = 0; j < k; ++j) EXPECT_NE(m[j].trainIdx, m[k].trainIdx);
            }
            for (const auto* shorter : {&one, &two}) {
                const auto& s = (*shorter)[static_cast<std::size_t>(q)];
                ASSERT_LE(s.size(), m.size());
                for (std::size_t k = 0; k < s.size(); ++k) {
                    EXPECT_EQ(s[k].trainIdx, m[k].trainIdx) << "query " << q;
                    EXPECT_EQ(s[k].distance, m[k].distance);
                }
            }
        }
        // Lists may come back short; without this the checks above could pass on nearly empty
        // results.
        EXPECT_GT(full, c.queries.rows / 2);
    }
    // A query near its own reference finds it.
    std::vector<std::vector<cv::DMatch>> m;
    // The temporary index lives to the end of this statement, and only row numbers and distances
    // are read from m afterwards.
    DescriptorIndex(wideRefs, wideOwners, cv::NORM_HAMMING)
        .KnnMatch(wideQueries.rowRange(0, 5), 1, {true, true}, m);
    // Query q differs from row q in at most 4 of 488 bits, while unrelated random rows differ in
    // about half.
    for (int q = 0; q < 5; ++q) {
        ASSERT_EQ(m[static_cast<std::size_t>(q)].size(), 1u);
        EXPECT_EQ(m[static_cast<std::size_t>(q)][0].trainIdx, q);
    }
}

// The query (0.9, 0.1) lies 0.14 from row 1, 0.91 from row 0 and 1.27 from row 2, so with both
// targets allowed the order is 1, 0. With target 0 barred, row 2 comes first, well before row 3 at
// 6.4.
TEST(DescriptorIndexTest, FloatDescriptorsAreComparedExhaustively) {
    cv::Mat refs = (cv::Mat_<float>(4, 2) << 0, 0, 1, 0, 0, 1, 5, 5);
    const DescriptorIndex index(refs, {0, 0, 1, 1}, cv::NORM_L2);
    std::vector<std::vector<cv::DMatch>> m;
    index.KnnMatch((cv::Mat_<float>(1, 2) << 0.9f, 0.1f), 2, {true, true}, m);
    ASSERT_EQ(m[0].size(), 2u);
    EXPECT_EQ(m[0][0].trainIdx, 1);
    EXPECT_EQ(m[0][1].trainIdx, 0);
    index.KnnMatch((cv::Mat_<float>(1, 2) << 0.9f, 0.1f), 2, {false, true}, m);
    EXPECT_EQ(m[0][0].trainIdx, 2);
}

}  // namespace
