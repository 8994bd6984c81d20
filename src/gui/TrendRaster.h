#pragma once
// Dense series drawn as runs of pixel rows, one run per column and series: the stroke from a
// column's minimum to its maximum together with the line joining it to the column before.
// A painter would draw every series over the others (a day of noisy readings covers most of the
// plot once per series); here the runs are collected first and each pixel is written once, by
// the series drawn last (on top). No antialiasing, as with a one-pixel cosmetic pen.
// User-interface thread.

#include <QImage>
#include <QRgb>

#include <cstdint>
#include <vector>

class TTrendRaster {
public:
    // Empties the runs of ASeries series over an area of AWidth x AHeight pixels; keeps the memory.
    void Reset(int AWidth, int AHeight, int ASeries);
    // Widens the run of ASeries in column AX to the rows from ATop to ABottom (pixel coordinates,
    // row r covering [r, r + 1)); rows outside the area are dropped.
    void Cover(int ASeries, int AX, double ATop, double ABottom);
    // A line between two points (x in pixels, column c covering [c, c + 1)), as the runs of the
    // columns it passes through.
    void Line(int ASeries, double AX0, double AY0, double AX1, double AY1);
    // Writes the runs into AImage (RGB32 or ARGB32, at least the area's size) with series s in
    // AColours[s], a later series over an earlier one.
    void Paint(QImage& AImage, const std::vector<QRgb>& AColours) const;

private:
    struct TRun {
        int16_t Top;
        int16_t Bottom; // inclusive; Top > Bottom: empty
    };
    TRun& Run(int ASeries, int AX) { return FRuns[static_cast<size_t>(ASeries) * FWidth + AX]; }

    int FWidth = 0;
    int FHeight = 0;
    int FSeries = 0;
    std::vector<TRun> FRuns; // series-major
};
