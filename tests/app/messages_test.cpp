// The message window's kinds, Morse signals as the tones they sound, DELAY and PUTKBD2.
#include <sstream>

#include "runtime/text/strings.h"
#include "services/messages.h"
#include "tests/app/fixture.h"

namespace talvex::testing {
namespace {

using console::Tone;

// Tones written compactly: "t10" a 1000 Hz tone of 10 hundredths, "s20" a silent pause of 20.
std::vector<Tone> tones(const std::string& written) {
  std::vector<Tone> out;
  std::istringstream in(written);
  // A letter other than t gives frequency 0, so "t16 s10" becomes {1000, 16} and {0, 10}.
  // std::stoi throws on an entry with no length.
  for (std::string t; in >> t;) out.push_back({t[0] == 't' ? 1000 : 0, std::stoi(t.substr(1))});
  return out;
}

// This is ..--.. with 10 for a dot, 20 for a dash and a pause of 10 before, between and after
// them, 150 hundredths in all.
const std::string kQuery = "s10 t10 s10 t10 s10 t20 s10 t20 s10 t10 s10 t10 s10";

class Messages : public ShellTest {
 protected:
  void SetUp() override { p.SYS.MASTER_SOUND = 1; }
};

TEST_F(Messages, MorseSignals) {
  struct Case {
    const char* character;
    std::string sequence;
  };
  // In the "E" case a single pause of 20 stands where the closing 10 of one letter would meet the
  // opening 10 of the next. "x" and the empty string must record nothing, not even a pause.
  const Case cases[] = {
      {".", "t16"},
      {"?", kQuery},
      {"K", "s10 t20 s10 t10 s10 t20 s10"},
      {"k", "s10 t20 s10 t10 s10 t20 s10"},
      {"R", "s10 t10 s10 t20 s10 t10 s10"},
      // E . R .-. R .-. O --- R .-.
      {"E", "s10 t10 s20 t10 s10 t20 s10 t10 s20 t10 s10 t20 s10 t10 s20 t20 s10 t20 s10 t20 s20 "
            "t10 s10 t20 s10 t10 s10"},
      {"x", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    script.clear_tones();
    MORSE(p, c.character);
    EXPECT_EQ(script.tones(), tones(c.sequence)) << "\"" << c.character << "\"";
  }
  // With the sound off the pauses go too: "K", seven entries above, must leave the list empty.
  p.SYS.MASTER_SOUND = 0;
  script.clear_tones();
  MORSE(p, "K");
  EXPECT_TRUE(script.tones().empty());
}

TEST_F(Messages, KindsSignalAndWaitThenCloseTheWindow) {
  struct Case {
    const char* message;
    std::string signal;
    int wait;  // hundredths the message stays with no key
  };
  const Case cases[] = {
      {"ERROR: Printer not ready", kQuery, 500},
      {"Warning: Nothing selected", "t16", 500},
      {"info: 12 records", "", 500},
      {"Hello there", "", 0},
  };
  for (const Case& c : cases) {
    // Row 24 is filled with x so that the check after MSG can tell a restored row from one merely
    // blanked.
    con.write(24, 1, std::string(80, 'x'), 0x07);
    script.clear_tones();
    script.seen_at_tone.clear();
    // A message with no wait gets no script steps, since it never stops for a key at which they
    // could be checked.
    if (c.wait) {
      std::string want = text::centre(c.message, 76);
      script.expect_text(24, 3, want).expect_attr(24, 3, 0x3E, 76).expect_attr(23, 1, 0x3F, 80).wait(c.wait);
    }
    int32_t start = con.clock();
    MSG(p, c.message);
    int waited = con.clock() - start;
    // The signal's own length is taken out of the elapsed time: for ERROR, 150 hundredths of tones
    // come off about 650, leaving the wait of 500.
    for (const Tone& t : script.tones()) waited -= t.hundredths;
    EXPECT_EQ(script.tones(), tones(c.signal)) << c.message;
    if (!script.seen_at_tone.empty()) {  // the signal sounds with the message already on the screen
      EXPECT_EQ(shown(script.seen_at_tone.front(), 24, 3, 76), text::centre(c.message, 76)) << c.message;
    }
    EXPECT_GE(waited, c.wait) << c.message;
    EXPECT_LE(waited, c.wait + 2) << c.message;
    EXPECT_EQ(con.read_text(24, 1, 80), std::string(80, 'x')) << c.message;
    EXPECT_TRUE(script.done()) << c.message;
  }
  // The backend still holds the last image presented, with the message on it, while the console's
  // own text already has the x row back.
  EXPECT_EQ(shown(script.screen(), 24, 3, 76), text::centre("Hello there", 76));  // shown, then gone
}

TEST_F(Messages, AKeyEndsAMessageAndIsConsumedWithoutBecomingTheLastKey) {
  for (const char* message : {"ERROR: x", "WARNING x", "INFO x", "Pause: Press a key"}) {
    // F2 is a marker: if MSG recorded the key that ended the message, last_key() would be 'A'
    // instead.
    con.set_last_key(keys::F(2));
    script.wait(50).key('A');
    MSG(p, message);
    EXPECT_TRUE(script.done()) << message;
    EXPECT_EQ(con.key_waiting(), 0) << message;
    EXPECT_EQ(con.last_key(), keys::F(2)) << message;
  }
}

TEST_F(Messages, AKeyWaitingWhenTheWaitWouldPassMidnightIsConsumed) {
  // Two seconds are left before midnight and the ERROR wait is five, so this wait cannot run its
  // normal course.
  script.at(23, 59, 58).key('Q');
  MSG(p, "ERROR: x");
  EXPECT_EQ(con.key_waiting(), 0);
  EXPECT_TRUE(script.done()) << script.remaining();
}

TEST_F(Messages, PauseWaitsAsLongAsItTakes) {
  // 1000 seconds is far beyond the 500 hundredths after which the other kinds close by themselves.
  script.wait(100000).key(keys::kEnter);
  MSG(p, "PAUSE: This callsign has been worked before");
  EXPECT_TRUE(script.done());
}

TEST_F(Messages, MessagesAreSilentWithSoundOff) {
  p.SYS.MASTER_SOUND = 0;
  script.key('A').key('B');
  MSG(p, "ERROR: x");
  MSG(p, "Pause: x");
  EXPECT_TRUE(script.tones().empty());
}

TEST_F(Messages, LongMessagesAreCutTo76) {
  // The message is 105 characters long, 29 more than the window's text row holds.
  std::string message = "INFO " + std::string(100, 'y');
  script.expect_text(24, 3, text::fit(message, 76)).key('A');
  MSG(p, message);
}

TEST_F(Messages, DelayReturnsTheWaitingKeyAndLeavesIt) {
  script.wait(30).key('Q');
  EXPECT_EQ(DELAY(p, 100), 'Q');
  // The same key comes out again here, which shows that DELAY looked at it without taking it.
  EXPECT_EQ(con.wait_key(), 'Q');
  // The script offers nothing for 200 hundredths, so this DELAY must run its full 100 and return
  // 0.
  script.wait(200);
  int32_t start = con.clock();
  EXPECT_EQ(DELAY(p, 100), 0);
  EXPECT_EQ(con.clock() - start, 100);
}

TEST_F(Messages, DelayThatWouldPassMidnightReturnsAtOnce) {
  script.at(23, 59, 58).key('Q');
  int polls = script.polls();
  EXPECT_EQ(DELAY(p, 500), 0);
  // An unchanged poll count proves that DELAY gave up before looking at the keyboard, although 'Q'
  // was already there.
  EXPECT_EQ(script.polls(), polls);
  EXPECT_EQ(DELAY(p, 100), 'Q');  // 23:59:59.00 is still today
}

TEST_F(Messages, Putkbd2ReplacesTheTypeAhead) {
  using namespace std::string_literals;
  PUTKBD2(p, "AB");
  // A plain character is one byte, an extended key three: zero, scan code, zero. The s suffix is
  // needed because a plain C string would end at the first zero byte. "AB" from the call before
  // must be gone.
  PUTKBD2(p, "\x1b"s + "\0\x3b\0"s + "\0\x48\0"s + "x");
  EXPECT_EQ(con.wait_key(), 27);
  EXPECT_EQ(con.wait_key(), keys::kF1);
  EXPECT_EQ(con.wait_key(), keys::kUp);
  EXPECT_EQ(con.wait_key(), 'x');
  EXPECT_EQ(con.key_waiting(), 0);

  PUTKBD2(p, std::string(20, 'z'));
  // Of the 20 characters 15 are kept and the rest are dropped.
  for (int i = 0; i < 15; ++i) EXPECT_EQ(con.wait_key(), 'z');
  EXPECT_EQ(con.key_waiting(), 0);

  PUTKBD2(p, "\x01\x02");  // keystrokes of no key code just empty the type-ahead
  EXPECT_EQ(con.key_waiting(), 0);
}

}  // namespace
}  // namespace talvex::testing
