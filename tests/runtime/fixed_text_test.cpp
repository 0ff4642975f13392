// Text<N>, the texts of the record buffers: exactly N characters whatever they are given.
#include "runtime/text/fixed_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "runtime/text/unicode.h"

namespace talvex::text {
namespace {

struct AssignCase {
  const char* what;
  std::string given;
  std::string held;  // what a Text<6> holds
};

// Characters are counted as fit counts them: a code point each, whatever its bytes or cells.
const AssignCase kAssign[] = {
    {"ascii padded", "LA1", "LA1   "},
    {"ascii exact", "LA1ABC", "LA1ABC"},
    {"ascii cut", "LA1ABC/P", "LA1ABC"},
    {"empty is blanks", "", "      "},
    {"two-byte letters padded", "ÆØÅ", "ÆØÅ   "},
    {"two-byte letters cut at six characters, not bytes", "ÆØÅæøåÄÖ", "ÆØÅæøå"},
    {"three-byte characters", "€€€€€€€", "€€€€€€"},
    {"a wide character counts one", "日本LA", "日本LA  "},
    {"a combining mark counts one", "e\u0301e\u0301e\u0301e\u0301", "e\u0301e\u0301e\u0301"},
    {"a cut may part a letter from its mark", "abcdee\u0301", "abcdee"},
    {"trailing blanks kept up to the size", "A   ", "A     "},
    {"leading blanks kept", "  A", "  A   "},
};

TEST(FixedText, AssignedTextIsPaddedOrCutToItsCharacters) {
  for (const AssignCase& c : kAssign) {
    Text<6> assigned;
    assigned = c.given;
    Text<6> constructed = c.given;
    Text<6> from_view;
    from_view = std::string_view(c.given);
    Text<6> from_literal;
    from_literal = c.given.c_str();
    for (const Text<6>* t : {&assigned, &constructed, &from_view, &from_literal}) {
      EXPECT_EQ(t->str(), c.held) << c.what;
      EXPECT_EQ(utf8_length(*t), 6u) << c.what;
    }
  }
}

TEST(FixedText, StartsAsBlanksAndStatesItsSizeInItsType) {
  Text<13> t;
  EXPECT_EQ(t.str(), std::string(13, ' '));
  EXPECT_EQ(t.characters(), 13u);
  static_assert(Text<13>::kSize == 13);
  static_assert(decltype(t)::kSize == 13);
}

// A text of another size is taken as any text is: fitted to the receiving size.
TEST(FixedText, TakesATextOfAnotherSize) {
  Text<10> ten = "Kari Ødegård";
  Text<3> three = ten;
  Text<25> twenty_five;
  twenty_five = ten;
  EXPECT_EQ(ten.str(), "Kari Ødegå");
  EXPECT_EQ(three.str(), "Kar");
  EXPECT_EQ(twenty_five.str(), "Kari Ødegå" + std::string(15, ' '));
  Text<10> copy = ten;
  copy = three;
  EXPECT_EQ(copy.str(), "Kar       ");
}

// Comparisons pad the shorter side with blanks, as fixed strings compare.
TEST(FixedText, ComparesAsFixedStrings) {
  Text<6> call = "LA1ABC", shorter = "LA1";
  EXPECT_EQ(shorter, "LA1");
  EXPECT_EQ(shorter, std::string("LA1   "));
  EXPECT_EQ("LA1", shorter);
  EXPECT_NE(shorter, "LA1A");
  EXPECT_EQ(Text<3>("LA1"), shorter);  // sizes apart, the same text
  EXPECT_LT(shorter, call);
  EXPECT_LT(call, "LA2");
  EXPECT_GT(call, std::string_view("LA1AB"));
  EXPECT_GT(Text<3>("AB"), Text<6>("AB\x01"));  // a character below blank sorts before the padding
}

TEST(FixedText, ReadsAsAString) {
  Text<8> mode = "FM";
  const std::string& s = mode;
  std::string_view v = mode;
  std::ostringstream out;
  out << mode << '|';
  EXPECT_EQ(s, "FM      ");
  EXPECT_EQ(v, "FM      ");
  EXPECT_EQ(out.str(), "FM      |");
  EXPECT_EQ("<" + mode + ">", "<FM      >");
  EXPECT_EQ(clip(mode), "FM");
}

}  // namespace
}  // namespace talvex::text
