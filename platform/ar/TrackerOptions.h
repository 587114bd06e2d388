#pragma once

namespace platform::ar {

// Tuning of ImageTracker. The defaults were chosen by measured detection rate and cost on
// synthetic sweeps of tilt, occlusion, blur and contrast (tools/track: track-sweep).
struct TrackerOptions {
    // Detection
    // Frames are resized to this longer side (enlarged at most twice) for detection: the corner
    // detector needs a page's fine print to span a few pixels.
    int detectionLongSide = 1920;
    // When that finds nothing, a second pass at this longer side (0: none): blur and motion smear
    // leave corners at a coarser scale.
    int fallbackLongSide = 0;
    int detectEverySearching = 1;  // frames between detections while none is followed or one is held
    int detectEveryTracking = 30;  // frames between detections while targets are being followed
    int frameFeatures = 1000;      // features taken from a frame (0: as many as per reference view)
    int maxSimultaneous = 4;       // targets followed at once
    // A loose ratio test and few votes suffice: on blurred, smeared or steep views only a handful of
    // true matches survive, and the verification below, not the vote, keeps other sheets out.
    float ratio = 0.9f;  // nearest / second-nearest descriptor distance
    int minMatches = 6;
    int minInliers = 6;
    double minInlierRatio = 0.15;
    double ransacThreshold = 4.0;  // pixels of the shrunk frame
    int fitCandidates = 4;         // targets fitted per detection, the most voted first (0: every one)

    // Verification of a detection by aligning the reference picture with the frame
    int alignPoints = 160;
    int minAlignedPoints = 16;       // points that agree with the refined fit
    int minDistinctPoints = 8;       // of those, on print of this target alone
    float maxPatchError = 22;        // mean grey difference of an aligned patch
    double maxPoseError = 0.04;      // corner reprojection error of the pose, share of the sheet's diagonal
    double minAreaFraction = 0.004;  // of the frame, for the sheet's quadrilateral
    double maxAreaFactor = 16;       // times the frame
    double minSideRatio = 0.08;      // shortest / longest side
    double minCornerAngle = 15;      // degrees
    bool printCheck = true;          // the target's lines must be where the fit puts them (PrintCheck)

    // Detection by outline, when features find nothing: quadrilaterals in the frame (a sheet, a
    // printed frame) taken as a target's outline, then verified as above.
    bool outlineSearch = true;
    int outlineQuads = 16;             // outlines looked at per frame, the best supported first
    int outlineCandidates = 2;         // target fits verified per frame, the best ranked first
    double outlineMinArea = 0.01;      // of the frame
    double outlineMinScore = 0.4;      // correlation of the sheet's small picture with the outline's inside
    double outlineMaxPoseError = 0.1;  // before alignment, share of the diagonal
    int outlineMinPrintCells = 8;      // PrintCheck cells that must show lines, a quarter of them agreeing
    int outlineMaxContradicting = 1;   // PrintCheck cells that may contradict

    // Frame-to-frame tracking
    int trackingLongSide = 800;  // optical flow on frames halved until their longer side is at most this
    // Followed points: what the flow costs; more give no better fit (bench_tracking).
    int maxTrackPoints = 96;
    int minTrackPoints = 10;   // a fit on fewer fails
    int limitedBelow = 16;     // Limited after `hysteresisFrames` frames on fewer points
    int realignEvery = 16;     // frames between re-alignments against the reference (removes drift)
    int holdFrames = 10;       // ExtendedTracked: frames the last pose is held after the fit fails
    int hysteresisFrames = 4;  // frames a Limited / Tracked change must persist

    // Baseline for measurements: detect on every frame, never track.
    bool detectEveryFrame = false;

    // Detection on the thread pool: ProcessFrame never waits for it, and a search's result lands
    // with the first frame processed after it finished, carried forward to that frame by optical
    // flow. Off, a search runs inside ProcessFrame and lands in the same frame.
    bool searchInBackground = false;
};

}  // namespace platform::ar
