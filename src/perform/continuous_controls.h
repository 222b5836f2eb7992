#pragma once

namespace pomelux {

/// The continuous-reading controls of the phrase panel, read live.
class ContinuousControls {
public:
    static constexpr int kRepeatedPhrases = 5;
    static constexpr int kStartSpeed = 5;

    virtual ~ContinuousControls() = default;
    /// How many times phrase k (1..5) is sung in a row: its repeat bar's position (0..3) + 1.
    virtual int repeatCount(int phrase) const = 0;
    /// "ﾌﾚｰｽﾞ1-5に制限": phrases 6..10 are skipped.
    virtual bool limitToFive() const = 0;
    /// "リピート" of the phrase panel: the sequence starts again after phrase 10.
    virtual bool repeatAll() const = 0;
    /// "発声速度", 0..7: one time unit lasts 10 − position milliseconds.
    virtual int speedPosition() const = 0;
};

}  // namespace pomelux
