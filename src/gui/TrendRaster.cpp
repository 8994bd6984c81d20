/*
 * Collects, for each series and pixel column, one inclusive range of rows, then writes all series
 * into a 32-bit image in a single pass. Reset sizes the store and empties every run; Cover and
 * Line only ever widen runs, so many readings in one column cost nothing extra. Paint walks each
 * column from the last series to the first and keeps the row ranges already written, so a pixel
 * gets the colour of the highest-numbered series covering it and is written once.
 */
#include "TrendRaster.h"

#include <algorithm>
#include <cmath>

void TTrendRaster::Reset(int AWidth, int AHeight, int ASeries) {
    FWidth = std::max(AWidth, 0);
    // Rows are stored in int16_t, so the height is capped at 32767.
    FHeight = std::clamp(AHeight, 0, 32767);
    FSeries = std::max(ASeries, 0);
    // {1, 0} is the empty run (Top > Bottom); assign reuses the vector's capacity when the size
    // shrinks or stays the same.
    FRuns.assign(static_cast<size_t>(FWidth) * static_cast<size_t>(FSeries), TRun{1, 0});
}

void TTrendRaster::Cover(int ASeries, int AX, double ATop, double ABottom) {
    // Series or columns outside the area, and infinite or NaN coordinates, are dropped without
    // effect.
    if (ASeries < 0 || ASeries >= FSeries || AX < 0 || AX >= FWidth || !std::isfinite(ATop) ||
        !std::isfinite(ABottom))
        return;
    // The order of the two values does not matter, and floor picks the row containing each
    // coordinate: 3.7 and 1.2 give rows 1 to 3.
    const double top = std::floor(std::min(ATop, ABottom)), bottom = std::floor(std::max(ATop, ABottom));
    // A span wholly above or below the area is dropped; a partial one is clipped, so -5 to 2
    // covers rows 0 to 2.
    if (bottom < 0 || top >= FHeight)
        return;
    const auto from = static_cast<int16_t>(std::max(top, 0.0));
    const auto to = static_cast<int16_t>(std::min<double>(bottom, FHeight - 1));
    TRun& run = Run(ASeries, AX);
    // An empty run takes the new rows; otherwise the run becomes the hull of both, which also
    // fills any gap between them.
    if (run.Top > run.Bottom) {
        run = {from, to};
    } else {
        run.Top = std::min(run.Top, from);
        run.Bottom = std::max(run.Bottom, to);
    }
}

void TTrendRaster::Line(int ASeries, double AX0, double AY0, double AX1, double AY1) {
    if (AX0 > AX1) {
        std::swap(AX0, AX1);
        std::swap(AY0, AY1);
    }
    // Equal (or NaN) x coordinates mean a vertical stroke inside one column.
    if (!(AX1 - AX0 > 1e-9)) {
        Cover(ASeries, static_cast<int>(std::floor(AX0)), AY0, AY1);
        return;
    }
    // Each column gets the y values at the ends of the segment's part inside it. For example,
    // (0.5, 0) to (2.5, 4) has slope 2 and covers rows 0..1 in column 0, rows 1..3 in column 1 and
    // rows 3..4 in column 2.
    const double slope = (AY1 - AY0) / (AX1 - AX0);
    const int first = static_cast<int>(std::max(std::floor(AX0), 0.0));
    // Columns are limited to the area; when the segment lies wholly outside it, first exceeds last
    // and nothing is covered.
    const int last = static_cast<int>(std::min(std::floor(AX1), FWidth - 1.0));
    for (int c = first; c <= last; ++c) {
        const double from = std::max(AX0, double(c)), to = std::min(AX1, c + 1.0);
        Cover(ASeries, c, AY0 + (from - AX0) * slope, AY0 + (to - AX0) * slope);
    }
}

void TTrendRaster::Paint(QImage& AImage, const std::vector<QRgb>& AColours) const {
    // Only 32-bit images are written, and there must be a colour for every series.
    if (AImage.depth() != 32 || AColours.size() < static_cast<size_t>(FSeries))
        return;
    const int width = std::min(FWidth, AImage.width());
    const int height = std::min(FHeight, AImage.height());
    // The stride is counted in pixels; a 32-bit row always has a whole number of pixels.
    const qsizetype stride = AImage.bytesPerLine() / 4;
    auto* bits = reinterpret_cast<QRgb*>(AImage.bits());
    // The rows of the current column already written, ascending and disjoint.
    std::vector<TRun> covered;
    covered.reserve(static_cast<size_t>(FSeries) + 1);
    for (int x = 0; x < width; ++x) {
        covered.clear();
        // The last series goes first, so every earlier series only fills rows that are still
        // uncovered.
        for (int s = FSeries - 1; s >= 0; --s) {
            TRun run = FRuns[static_cast<size_t>(s) * FWidth + x];
            // Only the bottom is clipped; a run starting below the image then has Top > Bottom and
            // is skipped.
            run.Bottom = static_cast<int16_t>(std::min<int>(run.Bottom, height - 1));
            if (run.Top > run.Bottom)
                continue;
            // The alpha is forced to opaque, whatever AColours holds.
            const QRgb colour = AColours[static_cast<size_t>(s)] | 0xff000000u;
            auto fill = [&](int AFrom, int ATo) {
                for (int y = AFrom; y <= ATo; ++y)
                    bits[y * stride + x] = colour;
            };
            int row = run.Top;
            // Fills the gaps before each overlapping covered range and jumps past it. Covered 2..4
            // and 8..9 with a run of 0..10 fill 0..1, 5..7 and 10..10.
            for (const TRun& c : covered) {
                if (c.Bottom < row)
                    continue;
                if (c.Top > run.Bottom)
                    break;
                fill(row, std::min<int>(c.Top - 1, run.Bottom));
                row = c.Bottom + 1;
            }
            fill(row, run.Bottom);
            // Merge the run into what is covered.
            auto at = std::lower_bound(covered.begin(), covered.end(), run,
                                       [](const TRun& A, const TRun& B) { return A.Top < B.Top; });
            // The run is inserted in order of Top and merged with neighbours that overlap or touch
            // (Bottom + 1 >= Top). Covered 0..3 and 6..8 plus 4..5 join the previous range to give
            // 0..5, then absorb 6..8 to give 0..8, so the list stays ascending and disjoint.
            at = covered.insert(at, run);
            if (at != covered.begin() && std::prev(at)->Bottom + 1 >= at->Top)
                at = std::prev(at);
            auto next = std::next(at);
            while (next != covered.end() && at->Bottom + 1 >= next->Top) {
                at->Bottom = std::max(at->Bottom, next->Bottom);
                next = covered.erase(next);
                at = std::prev(next);
            }
        }
    }
}
