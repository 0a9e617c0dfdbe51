// Picture comparison for tests. Every function returns an AssertionResult that the caller must
// assert; on a mismatch the actual and expected pictures are written under the build folder
// (tests/failures/<name>-actual.png, -expected.png) to be looked at.
#pragma once

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

struct Tolerance {
    int Channel = 0; // largest allowed difference of red, green or blue
    int Alpha = 0;   // largest allowed difference of alpha
    // Compare premultiplied values (as stored); otherwise both sides are unpremultiplied first,
    // which ignores colour differences under (nearly) transparent pixels.
    bool Premultiplied = true;
};

::testing::AssertionResult ImagesMatch(const QString& name, const QImage& actual,
                                       const QImage& expected, Tolerance tolerance = {});

// The 3 x 3 area average of a picture composited over white, as "#RRGGBB" texts row by row.
QStringList Grid3x3(const QImage& image);

// Compares Grid3x3(image) with a ground-truth grid ("#RRGGBB #RRGGBB ...") channel by channel.
::testing::AssertionResult GridMatches(const QString& name, const QImage& image,
                                       const QString& expectedGrid, int tolerance);
