/*
 * Checks CheckPriorities against a table of four outputs, each holding a priority and a phase. As
 * the cases show, the used priorities must run 1, 2, … without gaps or repeats on each phase, 0
 * marks an unused output, and sum mode counts all phases as one.
 */
#include <gtest/gtest.h>

#include "Priorities.h"

TEST(Priorities, Rule) {
    using O = TOutputPriority;
    struct Case {
        const char* Name;
        std::array<O, OutputCount> Outputs;
        bool Sum;
        bool Expected;
    } cases[] = {
        {"all unused", {O{0, 0}, O{0, 0}, O{0, 0}, O{0, 0}}, false, true},
        {"two firsts on L1", {O{1, 0}, O{1, 0}, O{0, 0}, O{0, 0}}, false, false},
        {"firsts on L1 and L2", {O{1, 0}, O{1, 1}, O{0, 0}, O{0, 0}}, false, true},
        {"gap 1,2,4", {O{1, 0}, O{2, 0}, O{4, 0}, O{0, 0}}, false, false},
        {"second alone", {O{2, 2}, O{0, 0}, O{0, 0}, O{0, 0}}, false, false},
        {"1..4 on one phase", {O{3, 1}, O{1, 1}, O{4, 1}, O{2, 1}}, false, true},
        {"sum mode joins the phases", {O{1, 0}, O{1, 1}, O{0, 0}, O{0, 0}}, true, false},
        {"sum mode 1,2 on different phases", {O{1, 0}, O{2, 2}, O{0, 1}, O{0, 0}}, true, true},
        {"L3 gap only", {O{1, 0}, O{1, 1}, O{1, 2}, O{3, 2}}, false, false},
        {"priority 7 counts as fourth", {O{1, 0}, O{7, 0}, O{0, 0}, O{0, 0}}, false, false},
        {"phase 9 counts as L3", {O{1, 2}, O{1, 9}, O{0, 0}, O{0, 0}}, false, false},
    };
    // Out-of-range values are clamped: priority 7 counts as 4, and phase 9 joins L3, where it
    // collides with the other first.
    for (const Case& c : cases)
        EXPECT_EQ(CheckPriorities(c.Outputs, c.Sum), c.Expected) << c.Name;
}
