#pragma once

#include "scale/Reading.h"

#include <QList>

namespace scale {

// When a reading counts as stable, and when it may be captured.
struct StabilityRules {
    // Readings in a row that must agree when the indicator sends no motion flag.
    int samples = 5;
    // How far apart (in the reading's unit) those readings may lie.
    double tolerance = 0;
    // Nothing lighter is captured (an empty platform, a person walking over it).
    double minWeight = 20;
};

// Judges each reading in turn. The indicator's own flag wins where the
// protocol sends one; otherwise the last `samples` readings must lie within
// `tolerance`. An overload, underload or error breaks the run, as does a
// change of unit or decimals.
class StabilityJudge {
public:
    explicit StabilityJudge(const StabilityRules& rules) : rules_(rules) { }

    struct Verdict {
        bool stable = false;
        // stable, a weight, and at least the minimum weight
        bool capturable = false;
    };
    Verdict judge(const Reading& reading);
    // Forgets the run (after a reconnection).
    void reset() { run_.clear(); }

private:
    StabilityRules rules_;
    QList<Reading> run_;
};

} // namespace scale
