// Test entry shared by every test program: pins the locale and tells the
// tests where the staged tree and the source tree of this build are, unless
// the caller already set them.
#include <clocale>
#include <cstdlib>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    setenv("LC_ALL", "C", 1);
    std::setlocale(LC_ALL, "C");
    setenv("TOVALIK_STAGE", TOVALIK_STAGE_DIR, 0);
    setenv("TOVALIK_SOURCE", TOVALIK_SOURCE_DIR, 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
