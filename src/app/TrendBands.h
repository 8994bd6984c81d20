#pragma once
// The strips under a trend plot: per output, one while the output draws power and one while
// Tandel (the low-tariff top-up) has switched it on. Which measured value marks a strip and
// which readings make it active are the program's rules; a front end only draws them. Any thread.

#include <vector>

enum TTrendBandKind { bkPower, bkTandel };

struct TTrendBand {
    TTrendBandKind Kind;
    int Output; // 1 .. MapOutputCount
    int Item;   // the measured value, by its variable map position
};

// Per output in order: its power strip, then its Tandel strip.
const std::vector<TTrendBand>& TrendBands();

// Whether readings of the band's item between AMin and AMax (a pixel column's range, in the
// item's units) include one that makes the band active: power above 0 W; a Tandel flag not 0.
bool BandActive(TTrendBandKind AKind, double AMin, double AMax);
