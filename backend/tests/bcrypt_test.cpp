/*
 * Checks the bcrypt code from the bottom up: the Base64 text form, then hashes made elsewhere,
 * then the parsing of stored hash text, and last the limits on the password. Decoding, parsing,
 * hashing and verifying answer either a value or an error text, so the tests ask ok() before they
 * read one or the other. A password that does not match is a successful answer of false, while
 * malformed text is an error. kForeignVectors feeds both the verify and the rehash test, and kBody
 * is the raw material for accepted and malformed spellings. Error texts are compared whole, so
 * rewording a message breaks these tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crypto/bcrypt.h"
#include "crypto/bcrypt_base64.h"

namespace tessary {
namespace {

using Bytes = std::vector<std::uint8_t>;

// ---- bcrypt Base64 ----

TEST(BcryptBase64, UsesBcryptAlphabetAndBitOrder) {
  // 'C' is 4 in "./A-Za-z0-9"; four of them are the bits 000100 000100 000100 000100.
  auto decoded = bcrypt_base64_decode("CCCC");
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  // The 24 bits regroup into bytes as 00010000 01000001 00000100, high bits first.
  EXPECT_EQ(decoded.value(), (Bytes{0x10, 0x41, 0x04}));
  // 16 bytes are 128 bits. 21 symbols hold 126 of them, so a 22nd carries the last two, and no
  // padding follows. '.' is the symbol for 0.
  EXPECT_EQ(bcrypt_base64_encode(Bytes(16, 0)), std::string(22, '.'));
  // '9' is the last of the 64 symbols, so it stands for 63, six set bits.
  EXPECT_EQ(bcrypt_base64_encode(Bytes{0xff, 0xff, 0xff}), "9999");
}

// Lengths 0 to 25 go through the three possible remainders modulo 3, the empty input, and the
// 16-byte salt and 23-byte digest that bcrypt stores.
TEST(BcryptBase64, RoundTripsEveryLength) {
  for (std::size_t n = 0; n <= 25; ++n) {
    Bytes bytes;
    // The cast wraps modulo 256, so the bytes run 200, 237, 18 and so on, mixing set and clear
    // high bits.
    for (std::size_t i = 0; i < n; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 37 + 200));
    std::string text = bcrypt_base64_encode(bytes);
    // This is n * 8 / 6 rounded up: 1 byte gives 13 / 6 = 2 symbols, 3 bytes give 29 / 6 = 4, and
    // 16 bytes give 133 / 6 = 22.
    EXPECT_EQ(text.size(), (n * 8 + 5) / 6) << n;
    auto back = bcrypt_base64_decode(text);
    ASSERT_TRUE(back.ok()) << n << ": " << back.error();
    EXPECT_EQ(back.value(), bytes) << n;
  }
}

TEST(BcryptBase64, RejectsMalformedText) {
  struct Case {
    std::string text;
    std::string error;
  };
  // A symbol is reported as its unsigned byte value with a zero-based offset, so 0xc3 reads 195
  // and not a negative number. In ".B" the two symbols hold 12 bits for one byte, which leaves
  // four low bits over; 'B' is 3, binary 000011, so they are not zero.
  const std::vector<Case> cases = {
      {"ab!d", "Invalid symbol 33, offset 2."},
      {"abc=", "Invalid symbol 61, offset 3."},                 // no padding in this alphabet
      {"ab+d", "Invalid symbol 43, offset 2."},                 // standard Base64's '+' is not ours
      {"ab\xc3\xa9", "Invalid symbol 195, offset 2."},          // non-ASCII
      {"abcde", "Invalid input length"},                        // 4n+1 characters hold no whole byte
      {".B", "Invalid last symbol 66, offset 1."},              // unused low bits must be zero
      {"CCCCCCCCCCCCCCCCCCCCCD", "Invalid last symbol 68, offset 21."},
  };
  for (const auto& c : cases) {
    auto r = bcrypt_base64_decode(c.text);
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error(), c.error) << c.text;
  }
}

// ---- hashes made by other bcrypt implementations ----

struct Vector {
  const char* hash;
  // In the table below, "\xa3" "ab" is written as two literals because a hex escape would
  // otherwise swallow the letters a and b.
  std::string password;
};

// OpenBSD-derived crypt_blowfish and jBCrypt test vectors, and hashes made with the npm package
// bcryptjs 3.0.3.
const std::vector<Vector> kForeignVectors = {
    {"$2a$05$CCCCCCCCCCCCCCCCCCCCC.E5YPO9kmyuRGyh0XouQYb4YMJKvyOeW", "U*U"},
    {"$2a$05$CCCCCCCCCCCCCCCCCCCCC.VGOzA784oUp/Z0DY336zx7pLYAy0lwK", "U*U*"},
    {"$2a$05$XXXXXXXXXXXXXXXXXXXXXOAcXxm9kjPGEMsLznoKqmqw7tc8WCx4a", "U*U*U"},
    {"$2a$05$abcdefghijklmnopqrstuu5s2v8.iXieOjg/.AySBTTZIIVFJeBui",
     "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789chars after 72 are ignored"},
    {"$2y$05$/OK.fbVrR/bpIqNJ5ianF.Sa7shbm4.OzKpvFnX1pQLmQW96oUlCq", "\xa3"},
    {"$2a$05$/OK.fbVrR/bpIqNJ5ianF.6IflQkJytoRVc1yuaNtHfiuq.FRlSIS", "\xa3" "ab"},
    {"$2a$06$DCq7YPn5Rq63x1Lad4cll.TV4S6ytwfsfvkgY8jIucDrjc8deX1s.", ""},
    {"$2b$10$Ev2JK7gN9SNgJV87ZbPlB.Pa2ODuEx2qCQ97CM61UtWRtODih1Mhi", "correct horse battery staple"},
    {"$2b$04$xc5lyHY6HXbLtJpOomm6hewu8OyVv4aga3SrzIqE6ni1/LYefnaPe", ""},
    {"$2b$05$olgGIMPpN.YKIvN.qt2lueHkCBMykBHMK2amFGBcweMNtNMhSp2Ze", "p\xc3\xa4ssw\xc3\xb6rd \xe2\x9c\x93 \xe6\x97\xa5\xe6\x9c\xac"},
    {"$2b$06$qjZc7/YMRxPlBw4QWmj2/.WjGv7GnQsnmm6DMHupoICBonBw5yGg.",
     std::string(72, 'x') + "tail that bcrypt never reads"},
};

TEST(BcryptVectors, ForeignHashesVerify) {
  for (const auto& v : kForeignVectors) {
    auto right = bcrypt_verify(v.password, v.hash);
    ASSERT_TRUE(right.ok()) << v.hash << ": " << right.error();
    EXPECT_TRUE(right.value()) << v.hash;
    // The extra character goes in front. Two of the passwords are longer than 72 bytes, so a
    // character added at the end would be ignored and the wrong password would still match.
    auto wrong = bcrypt_verify("!" + v.password, v.hash);
    ASSERT_TRUE(wrong.ok()) << v.hash << ": " << wrong.error();
    EXPECT_FALSE(wrong.value()) << v.hash;
  }
}

// Hashing is deterministic once salt and cost are fixed, so parsing a stored hash and hashing
// again must give the same salt and digest text. This also covers the encoder, which verification
// alone need not do.
TEST(BcryptVectors, RehashingWithTheStoredSaltReproducesTheText) {
  for (const auto& v : kForeignVectors) {
    auto parsed = parse_bcrypt_hash(v.hash);
    ASSERT_TRUE(parsed.ok()) << v.hash << ": " << parsed.error();
    auto text = bcrypt_hash_with_salt(v.password, parsed.value().salt, parsed.value().cost);
    ASSERT_TRUE(text.ok()) << v.hash << ": " << text.error();
    // Everything after the version is the same; we always write "2b".
    EXPECT_EQ(text.value().substr(0, 4), "$2b$");
    // Index 3 is the dollar sign after the version, so the comparison takes in the two-digit cost,
    // the salt and the digest.
    EXPECT_EQ(text.value().substr(3), std::string(v.hash).substr(3)) << v.hash;
  }
}

TEST(BcryptVectors, TwoXMeansTheCorrectAlgorithmNotTheOldBug) {
  // "$2x$…CE5elHaa…" is the sign-extension-bug hash of "\xa3"; "Sa7shbm4…" is the correct one.
  struct Case {
    const char* hash;
    std::string password;
    // The value a successful verify must answer. The bug hash is well-formed text, so it gives
    // false and not an error.
    bool matches;
  };
  const std::vector<Case> cases = {
      {"$2x$05$/OK.fbVrR/bpIqNJ5ianF.Sa7shbm4.OzKpvFnX1pQLmQW96oUlCq", "\xa3", true},
      {"$2x$05$/OK.fbVrR/bpIqNJ5ianF.CE5elHaaO4EbggVDjb8P19RukzXSM3e", "\xa3", false},
      // bcryptjs's "$2b$" hash of a non-ASCII password, relabelled "2x".
      {"$2x$05$olgGIMPpN.YKIvN.qt2lueHkCBMykBHMK2amFGBcweMNtNMhSp2Ze",
       "p\xc3\xa4ssw\xc3\xb6rd \xe2\x9c\x93 \xe6\x97\xa5\xe6\x9c\xac", true},
  };
  for (const auto& c : cases) {
    auto r = bcrypt_verify(c.password, c.hash);
    ASSERT_TRUE(r.ok()) << c.hash << ": " << r.error();
    EXPECT_EQ(r.value(), c.matches) << c.hash;
  }
}

// ---- parsing the stored text ----

// A well-formed body ("U*U" at cost 5) to build variants from.
const std::string kSalt = "CCCCCCCCCCCCCCCCCCCCC.";
// 31 symbols for 23 bytes: 30 symbols hold 180 of the 184 bits, and the last carries four bits and
// two zero bits. With the 22 symbols of the salt the body is 53 long.
const std::string kDigest = "E5YPO9kmyuRGyh0XouQYb4YMJKvyOeW";
// Must stay below the two strings it joins, since globals in one file are initialised in the order
// they are defined.
const std::string kBody = kSalt + kDigest;

// Empty pieces between dollar signs do not count, which is why missing, doubled and trailing signs
// pass. The cost is read as a number, so "5" and "0005" both mean 5.
TEST(BcryptParse, AcceptedSpellingsAllVerify) {
  const std::vector<std::string> hashes = {
      "$2a$05$" + kBody,     "$2b$05$" + kBody,        "$2x$05$" + kBody,   "$2y$05$" + kBody,
      "2b$05$" + kBody,      "$$2b$$05$$" + kBody,     "$2b$05$" + kBody + "$",
      "$2b$5$" + kBody,      "$2b$0005$" + kBody,
  };
  for (const auto& h : hashes) {
    auto r = bcrypt_verify("U*U", h);
    ASSERT_TRUE(r.ok()) << h << ": " << r.error();
    EXPECT_TRUE(r.value()) << h;
  }
}

// The cases with two faults pin the order of the checks: number of pieces, prefix, cost as a
// number, body length, salt, cost range, digest. Changing that order changes which message a
// caller sees.
TEST(BcryptParse, MalformedHashesFailWithTheFirstFailingCheck) {
  struct Case {
    std::string hash;
    std::string error;
  };
  // The bad character replaces a good one, so the body stays 53 bytes long and gets past the
  // length check to the decoder. Offsets count from the start of the salt or of the digest, hence
  // 3 and not 25 for badDigest.
  const std::string badSalt = "CCCCC!CCCCCCCCCCCCCCC.";
  const std::string badDigest = "E5Y!O9kmyuRGyh0XouQYb4YMJKvyOeW";
  // 4294967296 is 2^32 and fails as a number, while 4294967295 still fits 32 unsigned bits and
  // gets as far as the range check.
  const std::vector<Case> cases = {
      {"abc", "Invalid hash: abc"},
      {"", "Invalid hash: "},
      {"$2b$" + kBody, "Invalid hash: $2b$" + kBody},
      {"$2b$05$" + kSalt + "$" + kDigest, "Invalid hash: $2b$05$" + kSalt + "$" + kDigest},
      {"$2c$05$" + kBody, "Invalid Prefix: 2c"},
      {"$2B$05$" + kBody, "Invalid Prefix: 2B"},
      {"$2c$xx$short", "Invalid Prefix: 2c"},
      {"$2b$x5$" + kBody, "Invalid Cost: x5"},
      {"$2b$-5$" + kBody, "Invalid Cost: -5"},
      {"$2b$ 5$" + kBody, "Invalid Cost:  5"},
      {"$2b$4294967296$" + kBody, "Invalid Cost: 4294967296"},
      {"$2b$xx$short", "Invalid Cost: xx"},
      {"$2b$05$" + kBody.substr(1), "Invalid hash: $2b$05$" + kBody.substr(1)},
      {"$2b$05$" + kBody + "W", "Invalid hash: $2b$05$" + kBody + "W"},
      // 53 bytes, but a two-byte character straddles the salt's end.
      {"$2b$05$" + std::string(21, 'C') + "\xc3\xa9" + kDigest.substr(1),
       "Invalid hash: $2b$05$" + std::string(21, 'C') + "\xc3\xa9" + kDigest.substr(1)},
      // 53 bytes with the boundary in place: the decoder reports the character.
      {"$2b$05$" + std::string(20, 'C') + "\xc3\xa9" + kDigest,
       "Base64 error: Invalid symbol 195, offset 20."},
      {"$2b$05$" + badSalt + kDigest, "Base64 error: Invalid symbol 33, offset 5."},
      {"$2b$05$CCCCCCCCCCCCCCCCCCCCCD" + kDigest, "Base64 error: Invalid last symbol 68, offset 21."},
      {"$2b$03$" + badSalt + kDigest, "Base64 error: Invalid symbol 33, offset 5."},  // salt before cost range
      {"$2b$03$" + kBody, "Cost needs to be between 4 and 31, got 3"},
      {"$2b$003$" + kBody, "Cost needs to be between 4 and 31, got 3"},
      {"$2b$32$" + kBody, "Cost needs to be between 4 and 31, got 32"},
      {"$2b$4294967295$" + kBody, "Cost needs to be between 4 and 31, got 4294967295"},
      {"$2b$32$" + kSalt + badDigest, "Cost needs to be between 4 and 31, got 32"},  // cost before digest
      {"$2b$05$" + kSalt + badDigest, "Base64 error: Invalid symbol 33, offset 3."},
      {"$2b$05$" + kSalt + kDigest.substr(0, 30) + "X", "Base64 error: Invalid last symbol 88, offset 30."},
  };
  for (const auto& c : cases) {
    auto r = bcrypt_verify("U*U", c.hash);
    ASSERT_FALSE(r.ok()) << c.hash << " answered " << r.value();
    EXPECT_EQ(r.error(), c.error) << c.hash;
  }
}

// ---- the password itself ----

TEST(BcryptPassword, OnlyTheFirst72BytesCount) {
  // A fixed salt makes two hashes comparable as text; with differing salts they would differ for
  // equal passwords too.
  const Bytes salt(16, 0x5a);
  auto hash_of = [&](const std::string& pw) {
    auto r = bcrypt_hash_with_salt(pw, salt, 4);
    // EXPECT and not ASSERT: a fatal assertion returns nothing, which does not compile in a lambda
    // that returns a string.
    EXPECT_TRUE(r.ok()) << r.error();
    return r.ok() ? r.value() : std::string();
  };
  const std::string p72(72, 'p');
  EXPECT_EQ(hash_of(p72 + "A"), hash_of(p72 + "B"));
  EXPECT_EQ(hash_of(p72), hash_of(p72 + std::string(1000, 'z')));  // far past any C-side limit
  // 71 letters plus one more put the difference at byte 72, the last one that is read.
  EXPECT_NE(hash_of(p72.substr(1) + "A"), hash_of(p72.substr(1) + "B"));
  EXPECT_NE(hash_of(p72.substr(1)), hash_of(p72));  // the 72nd byte still counts
}

TEST(BcryptPassword, NulCharacterIsRefusedNotCut) {
  auto hash = bcrypt_hash_password("abc", 4);
  ASSERT_TRUE(hash.ok()) << hash.error();
  // The length has to be given. Without it the string would end at the NUL and the test would use
  // plain "abc".
  const std::string with_nul("abc\0zzz", 7);

  auto made = bcrypt_hash_password(with_nul, 4);
  ASSERT_FALSE(made.ok());
  EXPECT_EQ(made.error(), "Password contains a NUL character");

  // The stored hash is that of "abc", so a password cut at the NUL would verify as true here. An
  // error is expected, not merely false.
  auto checked = bcrypt_verify(with_nul, hash.value());
  ASSERT_FALSE(checked.ok()) << "answered " << checked.value();
  EXPECT_EQ(checked.error(), "Password contains a NUL character");
}

}  // namespace
}  // namespace tessary
