#pragma once
// Small deterministic random source: the same seed gives the same day, clouds and faults on every
// platform (std:: distributions are not portable across standard libraries).

#include <cstdint>

class TSimRandom {
public:
    explicit TSimRandom(uint64_t ASeed = 1) : FState(ASeed) {}

    void Seed(uint64_t ASeed) { FState = ASeed; }

    // splitmix64
    uint64_t Next()
    {
        uint64_t z = (FState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double Uniform() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }
    double Uniform(double ALow, double AHigh) { return ALow + (AHigh - ALow) * Uniform(); }
    // Uniform integer in [0, An); 0 when AN is 0.
    uint32_t Below(uint32_t AN) { return AN ? uint32_t(Next() % AN) : 0; }
    bool Chance(double AProbability) { return AProbability > 0 && Uniform() < AProbability; }

private:
    uint64_t FState;
};
