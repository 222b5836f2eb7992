#pragma once

namespace pomelux {

/// "メロディ生成調整": the four bars and the box that shape a generated melody, read when used.
class MelodyControls {
public:
    static constexpr int kMinCentre = 1;
    static constexpr int kMaxCentre = 60;
    static constexpr int kInitialCentre = 26;
    static constexpr int kMinRate = 4;
    static constexpr int kMaxRate = 60;
    static constexpr int kInitialRate = 20;
    static constexpr int kMinLengthUnit = 1;
    static constexpr int kMaxLengthUnit = 10;
    static constexpr int kInitialLengthUnit = 6;
    static constexpr int kMinLengthRate = 2;
    static constexpr int kMaxLengthRate = 6;
    static constexpr int kInitialLengthRate = 3;

    virtual ~MelodyControls() = default;

    /// `ScrollBar19`: the centre X, a PitchStep.
    virtual int centre() const = 0;
    /// `ScrollBar20`: the pitch change rate R.
    virtual int rate() const = 0;
    /// `CheckBox3` "発声時間も生成".
    virtual bool lengthsTicked() const = 0;
    /// `ScrollBar21`: the length unit L.
    virtual int lengthUnit() const = 0;
    /// `ScrollBar22`: the length change rate V.
    virtual int lengthRate() const = 0;
};

}  // namespace pomelux
