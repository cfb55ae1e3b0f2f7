/*
 * Checks that an object's address gets the next number on first request and keeps it afterwards.
 */
#include "model/exportids.h"

#include <gtest/gtest.h>

namespace {

TEST(ExportIds, NumbersFromOneInTheOrderAsked) {
    int objects[4] = {};
    TExportIds ids;
    // Asking Has assigns nothing: the first IdOf still gives 1.
    EXPECT_FALSE(ids.Has(&objects[2]));
    EXPECT_EQ(ids.IdOf(&objects[2]), 1u);
    EXPECT_EQ(ids.IdOf(&objects[0]), 2u);
    EXPECT_EQ(ids.IdOf(&objects[2]), 1u);
    EXPECT_TRUE(ids.Has(&objects[2]));
    EXPECT_FALSE(ids.Has(&objects[3]));
    EXPECT_EQ(ids.IdOf(&objects[3]), 3u);
    EXPECT_EQ(ids.IdOf(&objects[0]), 2u);

    // Each export counts on its own.
    TExportIds next;
    EXPECT_EQ(next.IdOf(&objects[0]), 1u);
}

}  // namespace
