#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ar/FeatureExtractor.h"
#include "platform/ar/TargetReference.h"

namespace platform::ar {

// A set of image targets as a pair of files: "<name>.xml" lists the targets (name, printed size) and
// "<name>.dat" holds their reference data (binary: magic, version, CRC-32 of the payload, then per
// target the reference picture, its print mask and the reference features).
class Dataset {
  public:
    static constexpr std::uint32_t kVersion = 1;

    Dataset(std::string name, FeatureSettings features, std::vector<TargetReference> targets);

    // By name from `folder` ("<folder>/<name>.xml"), or by the path of an ".xml" file (absolute, or
    // relative to the working folder) when `nameOrPath` ends in ".xml". Gives none, with a log
    // line, when a file is missing, truncated, corrupt, of another version, or the two disagree.
    static std::shared_ptr<const Dataset> Load(const std::string& nameOrPath, const std::string& folder = {});

    // Writes both files into `folder`, each through a temporary file renamed over the old one.
    bool Save(const std::string& folder) const;

    const std::string& Name() const { return name_; }
    const FeatureSettings& Features() const { return features_; }
    const std::vector<TargetReference>& Targets() const { return targets_; }
    const TargetReference* Find(const std::string& targetName) const;

    // A dataset name is a plain file name: letters, digits, '-', '_' and '.', not starting with '.'.
    static bool IsValidName(const std::string& name);

  private:
    std::string name_;
    FeatureSettings features_;
    std::vector<TargetReference> targets_;
};

}  // namespace platform::ar
