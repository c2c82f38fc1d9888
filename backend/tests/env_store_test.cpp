/*
 * Exercises the precedence rules of EnvStore on local instances: the first value under a key stays
 * until an override replaces it, and a seed from the environment leaves held values alone. Process
 * values can also be read apart from those loaded later. Tests that call setenv remove the
 * variables right after seeding, so later expectations can be met only from the store's own copy.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/env_store.h"

namespace tessary {
namespace {

TEST(EnvStore, KeepsFirstValueUnlessOverridden) {
  EnvStore store;
  EXPECT_EQ(store.get("K"), std::nullopt);
  EXPECT_TRUE(store.set_if_absent("K", ""));
  EXPECT_EQ(store.get("K"), "");  // an empty value still counts as set
  EXPECT_FALSE(store.set_if_absent("K", "later"));
  EXPECT_EQ(store.get("K"), "");
  store.set_override("K", "forced");
  EXPECT_EQ(store.get("K"), "forced");
  store.clear_for_tests();
  EXPECT_EQ(store.get("K"), std::nullopt);
}

TEST(EnvStore, SeedCopiesTheEnvironmentWithoutReplacingHeldValues) {
  ::setenv("TESSARY_TEST_SEED_A", "a=1 b", 1);
  ::setenv("TESSARY_TEST_SEED_EMPTY", "", 1);
  ::setenv("TESSARY_TEST_SEED_HELD", "from-env", 1);
  EnvStore store;
  // Held before the seed runs, so "from-env" must lose to it.
  store.set_override("TESSARY_TEST_SEED_HELD", "held");
  store.seed_from_environment();
  ::unsetenv("TESSARY_TEST_SEED_A");
  ::unsetenv("TESSARY_TEST_SEED_EMPTY");
  ::unsetenv("TESSARY_TEST_SEED_HELD");

  // The copy stays after the environment changes.
  EXPECT_EQ(store.get("TESSARY_TEST_SEED_A"), "a=1 b");
  EXPECT_EQ(store.get("TESSARY_TEST_SEED_EMPTY"), "");
  EXPECT_EQ(store.get("TESSARY_TEST_SEED_HELD"), "held");
}

TEST(EnvStore, ProcessEnvironmentReadsIgnoreLoadedValues) {
  EnvStore store;
  ::setenv("TESSARY_TEST_TRUST", "from-process", 1);
  store.seed_from_environment();
  ::unsetenv("TESSARY_TEST_TRUST");
  store.set_override("TESSARY_TEST_TRUST", "from-dotenv");
  // This key was never in the environment, so the process read must find nothing even though the
  // store holds a value.
  store.set_if_absent("TESSARY_TEST_PLANTED", "from-dotenv");
  EXPECT_EQ(store.get("TESSARY_TEST_TRUST"), "from-dotenv");
  EXPECT_EQ(store.get_from_process_environment("TESSARY_TEST_TRUST"), "from-process");
  EXPECT_EQ(store.get_from_process_environment("TESSARY_TEST_PLANTED"), std::nullopt);
}

}  // namespace
}  // namespace tessary
