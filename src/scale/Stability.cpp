#include "scale/Stability.h"

#include <algorithm>

namespace scale {

StabilityJudge::Verdict StabilityJudge::judge(const Reading& reading)
{
    if (reading.kind != Reading::Kind::Weight) {
        run_.clear();
        return {};
    }
    if (!run_.isEmpty() && (run_.last().unit != reading.unit || run_.last().decimals != reading.decimals))
        run_.clear();
    run_.append(reading);
    const int samples = qMax(1, rules_.samples);
    while (run_.size() > samples)
        run_.removeFirst();

    bool stable = false;
    if (reading.motion != Reading::Motion::Unknown) {
        stable = reading.motion == Reading::Motion::Stable;
    } else if (run_.size() == samples) {
        const auto [lightest, heaviest] = std::minmax_element(
            run_.begin(), run_.end(), [](const Reading& a, const Reading& b) { return a.value < b.value; });
        // a small allowance so that a tolerance of 0.5 holds for 0.5 exactly
        stable = heaviest->weight() - lightest->weight() <= rules_.tolerance + 1e-9;
    }
    return {stable, stable && reading.weight() > 0 && reading.weight() >= rules_.minWeight};
}

} // namespace scale
