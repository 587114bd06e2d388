/*
 * Builds the book art and the dataset that the AR tests share, each on first use and then kept for
 * the rest of the program. Sheet turns a page of that book into a target for the synthetic camera,
 * and CornerError measures how far a found outline lies from the expected one.
 */
#include "tests/platform/ar/ArTestBook.h"

#include <mutex>

namespace artest {

using namespace platform::ar;

const bookart::Book& Book() {
    static const bookart::Book book =
        bookart::Book::Load(bookart::Book::DefaultSource(), 640, {kRabbit, kCat, kDog, kCard});
    return book;
}

std::shared_ptr<const Dataset> BookDataset() {
    static std::once_flag once;
    static std::shared_ptr<const Dataset> dataset;
    std::call_once(once, [] {
        const DatasetBuilder builder;
        std::vector<TargetReference> refs;
        for (const char* name : {kRabbit, kCat, kCard}) {
            const auto& t = Book().Get(name);
            refs.push_back(builder.Build(t.name, t.print, t.printedSize, t.stableMask));
        }
        // The feature settings come from the builder that made the descriptors, so the two agree.
        dataset = std::make_shared<const Dataset>("TestBook", builder.Options().features, std::move(refs));
    });
    return dataset;
}

CameraIntrinsics TestCamera() {
    return CameraIntrinsics::FromFieldOfView({400, 300}, 60);
}

SyntheticTarget Sheet(const std::string& name, const TargetPose& pose, bool coloured) {
    const auto& t = Book().Get(name);
    return {coloured ? t.colored : t.print, t.printedSize, pose};
}

double CornerError(const Quad& a, const Quad& b) {
    double worst = 0;
    // Corners are compared by index, so the same outline listed from another corner counts as far
    // off.
    for (int i = 0; i < 4; ++i) worst = std::max(worst, cv::norm(a[i] - b[i]));
    return worst;
}

}  // namespace artest
