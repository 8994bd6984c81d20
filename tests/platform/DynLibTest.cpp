/*
 * Tests the dynamic library wrapper. Failed loads must return null and leave an error text,
 * LibSymbol and FreeLib must accept a null handle, and a system library loaded by bare name must
 * yield a working symbol.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "DynLib.h"

namespace {

TEST(DynLib, MissingLibraryFailsCleanly) {
    for (const std::string path : {"/nonexistent/libnothing.so", "libtrellion_nothing.so", ""}) {
        EXPECT_EQ(LoadLib(path), nullptr) << path;
        EXPECT_FALSE(LibError().empty()) << path;
        EXPECT_EQ(LoadLibGlobal(path), nullptr) << path;
    }
    EXPECT_EQ(LibSymbol(nullptr, "cos"), nullptr);
    FreeLib(nullptr);
}

TEST(DynLib, LoadsByBareNameAndFindsSymbols) {
    // The bare name is found through the loader's search path.
    TLibHandle lib = LoadLib("libm.so.6");
    ASSERT_NE(lib, nullptr) << LibError();
    using TCos = double (*)(double);
    auto cosine = reinterpret_cast<TCos>(LibSymbol(lib, "cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(LibSymbol(lib, "no_such_symbol_here"), nullptr);
    FreeLib(lib);
}

TEST(DynLib, PlatformFileName) { EXPECT_EQ(LibFileName("ferrolink"), "libferrolink.so"); }

} // namespace
