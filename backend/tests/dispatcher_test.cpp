#include <gtest/gtest.h>

#include "ipc/args.h"

namespace tessary {
namespace {

TEST(Args, MissingKeyText) {
  auto r = read_text(Json::object(), "hash_password", "password");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(),
            "invalid args `password` for command `hash_password`: command hash_password missing required key password");
}

}  // namespace
}  // namespace tessary
