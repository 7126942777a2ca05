// Shared test support: a fresh stand-in (null host, real seams reset) and a
// closed display for every test, and exact pixel comparisons.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/window.h"
#include "display/screen.h"
#include "platform/host/null/null_host.h"
#include "platform/seams.h"

// Resets the display globals, the palette stores, the keyboard state, the seams
// and installs a new null host. Tests that open a display derive from this.
// At the end it checks that nothing was written outside a surface's pixels and
// that no DirectDraw object, GDI object or DC made during the test is left
// alive.
class QzTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    host::NullHost& Host() { return *host::Null(); }
    // Opens the display on the null host (hwnd may be null); asserts success.
    void Open(int width, int height, int fullScreen, int count);
    // Pixel (x, y) of surface id, read straight from the stand-in's memory.
    static BYTE Pixel(SurfaceId id, int x, int y);
    static void SetPixel(SurfaceId id, int x, int y, BYTE value);
    // The whole surface, row by row (pitch removed).
    static std::vector<BYTE> Pixels(SurfaceId id);
    static void FillSurface(SurfaceId id, BYTE value);

private:
    int liveGdiAtStart_ = 0;
};

// Compares two images of width w exactly; the message names the first pixel
// that differs.
::testing::AssertionResult SamePixels(const std::vector<BYTE>& expected, const std::vector<BYTE>& actual, int width);

std::string DataPath(const std::string& name);
