// Key codes of characters: code page 437 keeps its codes, every other character a code above
// the named keys; what a typed key does to the text before the cursor.
#include <gtest/gtest.h>

#include "runtime/console/keys.h"

namespace talvex::keys {
namespace {

TEST(Keys, CharacterCodesNeverMeetNamedKeys) {
  struct Case { char32_t u; int code; } cases[] = {
      {U'A', 'A'}, {U'é', 130}, {U'√', 251}, {U'ø', kCharBase + 0xF8}, {U'Ā', kCharBase + 0x100},
      {U'Ж', kCharBase + 0x416}, {U'☺', kCharBase + 0x263A},  // code page 437 has it only as byte 1
      {0x0301, kCharBase + 0x301},  // a combining mark comes, for the field to compose
      {0x0007, 0}, {0x0085, 0}, {0xE000, 0}, {0xD800, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(char_key(c.u), c.code) << std::hex << uint32_t(c.u);
    if (c.code) {
      EXPECT_EQ(key_char(c.code), c.u);
    }
    EXPECT_EQ(is_printable(c.code), c.code != 0);
  }
  EXPECT_FALSE(is_printable(kEsc));  // U+0100 would be 256 without the offset
  EXPECT_FALSE(is_printable(F(10) + kAltF));
}

TEST(Keys, TypedCharactersAndMarks) {
  struct Case { int key; char32_t before; Typed::Kind kind; char32_t ch; } cases[] = {
      {'e', 0, Typed::Insert, U'e'},
      {char_key(U'ø'), U'j', Typed::Insert, U'ø'},
      {char_key(0x0301), U'e', Typed::ReplaceBefore, U'é'},
      {char_key(0x030C), U'r', Typed::ReplaceBefore, U'ř'},
      {char_key(0x0301), 0, Typed::None, 0},      // nothing to compose with
      {char_key(0x20DD), U'A', Typed::None, 0},   // no composed form
      {char_key(U'漢'), U'A', Typed::None, 0},    // two cells
      {kEnter, U'A', Typed::None, 0},
  };
  for (const Case& c : cases) {
    Typed t = typed(c.key, c.before);
    EXPECT_EQ(t.kind, c.kind) << c.key;
    EXPECT_EQ(t.ch, c.ch) << c.key;
  }
}

TEST(Keys, InitialsInEitherCase) {
  EXPECT_TRUE(is_initial('l', "Logbook"));
  EXPECT_TRUE(is_initial(char_key(U'ø'), "Øst"));
  EXPECT_FALSE(is_initial(char_key(U'Ł'), "Austria"));  // its low byte is 'A'
  EXPECT_FALSE(is_initial('x', ""));
}

}  // namespace
}  // namespace talvex::keys
