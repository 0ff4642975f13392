// ASCII spellings of the alphabets the operators' names come in.
#include <gtest/gtest.h>

#include "runtime/text/transliteration.h"

namespace talvex::text {
namespace {

// Checks the plain ASCII spelling of names in Latin, Greek and Cyrillic letters, first for whole
// strings and then for single characters. One letter may become several, loose combining accents
// vanish, and a character with no spelling or an invalid byte becomes a question mark.
TEST(Transliteration, SpellsNamesInAscii) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"LA1ABC Oslo 59+", "LA1ABC Oslo 59+"},
      {"Bjørn Ødegård", "Bjorn Odegard"},
      {"Æsa Sæther", "Aesa Saether"},
      {"ÆSA", "AESA"},
      {"Günter Weiß", "Gunter Weiss"},
      {"Łukasz Żółć", "Lukasz Zolc"},
      {"Dvořák Čech", "Dvorak Cech"},
      {"Þórður Ðóra", "Thordur Dora"},
      {"Ђорђе Đorđe", "Djordje Dorde"},
      {"Жанна Щукина", "Zhanna Shchukina"},
      {"ЖУК", "ZHUK"},
      {"Юрий Объедков", "Yuriy Obedkov"},
      {"Ёлка", "Elka"},
      {"Αθήνα Χανιά", "Athina Chania"},
      {"Ψυχή", "Psychi"},
      {"İstanbul ılık", "Istanbul ilik"},
      {"“quoted” – dash…", "\"quoted\" - dash..."},
      {"ﬁne ½", "fine 1/2"},
      {"e\xCC\x81 alone \xCC\x81", "e alone "},
      {"中文 €5", "?? EUR5"},
      {"bad \xFF byte", "bad ? byte"},
  };
  for (const Case& c : cases) EXPECT_EQ(to_ascii(c.in), c.out) << c.in;
}

TEST(Transliteration, SaysWhatIsAscii) {
  EXPECT_TRUE(is_ascii(""));
  EXPECT_TRUE(is_ascii("LA1ABC <59>"));
  EXPECT_FALSE(is_ascii("Bjørn"));
  // The second argument is the following character: a small letter after a capital gives Shch,
  // while none gives SHCH. That is how Жанна and ЖУК get different capitals.
  EXPECT_EQ(ascii_spelling(U'Щ', U'у'), "Shch");
  EXPECT_EQ(ascii_spelling(U'Щ', 0), "SHCH");
}

}  // namespace
}  // namespace talvex::text
