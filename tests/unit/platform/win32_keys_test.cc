// Console key events to the line editor's keys: by virtual key first, then
// by the character; releases and modifiers alone are no keys at all, except
// the release of Alt that carries a character typed by its number.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/keys.h"

namespace talliros {
namespace {

// The state flags are separate bits, so rows join them with |: leftAlt | numLock is 0x0002 |
// 0x0020 = 0x0022.
constexpr std::uint32_t leftCtrl = LEFT_CTRL_PRESSED;
constexpr std::uint32_t rightCtrl = RIGHT_CTRL_PRESSED;
constexpr std::uint32_t shift = SHIFT_PRESSED;
constexpr std::uint32_t leftAlt = LEFT_ALT_PRESSED;
constexpr std::uint32_t rightAlt = RIGHT_ALT_PRESSED;
constexpr std::uint32_t numLock = NUMLOCK_ON;
// Windows sets this bit for the separate cursor keys and leaves it clear for those of the number
// pad. Both send VK_END for End, so with Alt held this bit alone tells a digit of a character's
// number from the real End key.
constexpr std::uint32_t enhanced = ENHANCED_KEY;
// Fills the fifth field of an event. Rows that leave it out describe a key that is not dead.
constexpr bool dead = true;

// The event's values stand in the order key down, virtual key, character, control state, dead. An
// empty key means that the event gives the editor nothing at all, which is different from
// KeyCode::noFunction and KeyCode::nothing: those are keys that do arrive.
struct Case {
  const char* what;
  KeyEventFields event;
  std::optional<Key> key;
};

// Serves the failure message only. The code and the byte are printed as numbers, so a byte such as
// 130 stays readable whatever the output's encoding.
std::string describe(const std::optional<Key>& key) {
  if (!key) return "no key";
  return "code " + std::to_string(static_cast<int>(key->code)) + " byte " +
         std::to_string(key->byte);
}

bool sameKey(const std::optional<Key>& a, const std::optional<Key>& b) {
  // Two absent keys are equal, and an absent one never equals a present one. This must come first,
  // since the line below dereferences both.
  if (!a || !b) return !a && !b;
  // The byte counts for keys without a character too: Enter arrives with character 13, but has to
  // give the same byte as a Key made from its code alone.
  return a->code == b->code && a->byte == b->byte;
}

TEST(Win32Keys, EventsBecomeTheKeysTheyStandFor) {
  // Many rows differ from a neighbour in one field, to pin what decides. VK_END gives end with no
  // state, deleteToEnd with Ctrl, no key with Alt, and end again with Alt and the enhanced bit.
  // Alt with a character gives noFunction, but right Alt together with left Ctrl is AltGr and
  // keeps its character. Characters come out as code page bytes: U+00E9 becomes 130 and U+2554
  // becomes 201, while U+0436 has no byte and becomes noFunction.
  const std::vector<Case> cases = {
      {"Enter", {true, VK_RETURN, 13, 0}, Key{KeyCode::enter}},
      {"Backspace", {true, VK_BACK, 8, 0}, Key{KeyCode::backspace}},
      {"Tab", {true, VK_TAB, 9, 0}, Key{KeyCode::tab}},
      {"Shift+Tab", {true, VK_TAB, 9, shift}, Key{KeyCode::tab}},
      {"Esc with its character", {true, VK_ESCAPE, 27, 0}, Key{KeyCode::escape}},
      {"Esc with character 0", {true, VK_ESCAPE, 0, 0}, Key{KeyCode::escape}},
      {"Left", {true, VK_LEFT, 0, 0}, Key{KeyCode::left}},
      {"Right", {true, VK_RIGHT, 0, 0}, Key{KeyCode::right}},
      {"Home", {true, VK_HOME, 0, 0}, Key{KeyCode::home}},
      {"End", {true, VK_END, 0, 0}, Key{KeyCode::end}},
      {"Ins", {true, VK_INSERT, 0, 0}, Key{KeyCode::insert}},
      {"Del", {true, VK_DELETE, 0, 0}, Key{KeyCode::deleteKey}},
      {"Ctrl+Left", {true, VK_LEFT, 0, leftCtrl}, Key{KeyCode::wordLeft}},
      {"Ctrl+Right (right Ctrl)", {true, VK_RIGHT, 0, rightCtrl}, Key{KeyCode::wordRight}},
      {"Ctrl+End", {true, VK_END, 0, leftCtrl}, Key{KeyCode::deleteToEnd}},
      {"Ctrl+Home", {true, VK_HOME, 0, leftCtrl}, Key{KeyCode::home}},
      {"Shift+Left", {true, VK_LEFT, 0, shift}, Key{KeyCode::left}},
      {"a letter", {true, 'A', u'a', 0}, Key{KeyCode::character, 'a'}},
      {"a capital", {true, 'A', u'A', shift}, Key{KeyCode::character, 'A'}},
      {"Alt and a letter", {true, 'X', u'x', leftAlt}, Key{KeyCode::noFunction}},
      {"right Alt and a digit", {true, '1', u'1', rightAlt}, Key{KeyCode::noFunction}},
      {"Alt and a letter of the code page",
       {true, 0xDE, u'\u00e9', leftAlt | shift},
       Key{KeyCode::noFunction}},
      {"AltGr and a key", {true, 'Q', u'@', rightAlt | leftCtrl}, Key{KeyCode::character, '@'}},
      {"a letter of the code page", {true, 0xDE, u'\u00e9', 0}, Key{KeyCode::character, 130}},
      {"a box-drawing character", {true, 0, u'\u2554', 0}, Key{KeyCode::character, 201}},
      {"a character the code page lacks", {true, 0, u'\u0436', 0}, Key{KeyCode::noFunction}},
      {"virtual key 0 with a character", {true, 0, u'z', 0}, Key{KeyCode::character, 'z'}},
      {"Ctrl+C", {true, 'C', 3, leftCtrl}, Key{KeyCode::breakKey}},
      {"Ctrl+Break as a key", {true, VK_CANCEL, 3, leftCtrl}, Key{KeyCode::breakKey}},
      {"Ctrl+H", {true, 'H', 8, leftCtrl}, Key{KeyCode::backspace}},
      {"Ctrl+Backspace", {true, VK_BACK, 127, leftCtrl}, Key{KeyCode::backspace}},
      {"Ctrl+J", {true, 'J', 10, leftCtrl}, Key{KeyCode::nothing}},
      {"Ctrl+A", {true, 'A', 1, leftCtrl}, Key{KeyCode::noFunction}},
      {"Up", {true, VK_UP, 0, 0}, Key{KeyCode::noFunction}},
      {"F1", {true, VK_F1, 0, 0}, Key{KeyCode::noFunction}},
      {"a key released", {false, 'A', u'a', 0}, std::nullopt},
      {"Enter released", {false, VK_RETURN, 13, 0}, std::nullopt},
      {"Shift alone", {true, VK_SHIFT, 0, shift}, std::nullopt},
      {"Ctrl alone", {true, VK_CONTROL, 0, leftCtrl}, std::nullopt},
      {"Alt alone", {true, VK_MENU, 0, leftAlt}, std::nullopt},
      {"Caps Lock", {true, VK_CAPITAL, 0, 0}, std::nullopt},
      {"nothing known", {true, 0, 0, 0}, std::nullopt},
      // The number pad: its keys as themselves without Alt, no keys with it
      // (the digits of a character's number), also with NumLock off.
      {"a number-pad digit", {true, VK_NUMPAD1, u'1', numLock}, Key{KeyCode::character, '1'}},
      {"number-pad End, NumLock off", {true, VK_END, 0, 0}, Key{KeyCode::end}},
      {"Alt and a number-pad digit", {true, VK_NUMPAD7, 0, leftAlt | numLock}, std::nullopt},
      {"Alt and number-pad Ins", {true, VK_INSERT, 0, leftAlt}, std::nullopt},
      {"Alt and number-pad End", {true, VK_END, 0, leftAlt}, std::nullopt},
      {"Alt and number-pad Down", {true, VK_DOWN, 0, leftAlt}, std::nullopt},
      {"Alt and number-pad PgDn", {true, VK_NEXT, 0, leftAlt}, std::nullopt},
      {"Alt and number-pad Left", {true, VK_LEFT, 0, leftAlt}, std::nullopt},
      {"Alt and number-pad 5, NumLock off", {true, VK_CLEAR, 0, leftAlt}, std::nullopt},
      {"Alt and number-pad Right", {true, VK_RIGHT, 0, leftAlt}, std::nullopt},
      {"Alt and number-pad Home", {true, VK_HOME, 0, leftAlt}, std::nullopt},
      {"Alt and number-pad Up", {true, VK_UP, 0, leftAlt}, std::nullopt},
      {"Alt and number-pad PgUp", {true, VK_PRIOR, 0, leftAlt}, std::nullopt},
      {"Alt and the separate End", {true, VK_END, 0, leftAlt | enhanced}, Key{KeyCode::end}},
      {"Alt and the separate Up", {true, VK_UP, 0, leftAlt | enhanced}, Key{KeyCode::noFunction}},
      {"Alt released with a character",
       {false, VK_MENU, u'\u00e9', numLock},
       Key{KeyCode::character, 130}},
      {"Alt released with Alt still shown held",
       {false, VK_MENU, u'\u00e9', leftAlt},
       Key{KeyCode::character, 130}},
      {"Alt released with a character the code page lacks",
       {false, VK_MENU, u'\u20ac', 0},
       Key{KeyCode::noFunction}},
      {"Alt released alone", {false, VK_MENU, 0, 0}, std::nullopt},
      {"Shift released with a character", {false, VK_SHIFT, u'A', 0}, std::nullopt},
      // A dead key is silent; its accent comes with the next key.
      {"a dead key", {true, VK_OEM_6, 0, 0, dead}, std::nullopt},
      {"a dead key with Shift", {true, VK_OEM_6, 0, shift, dead}, std::nullopt},
      {"a dead key typing its accent",
       {true, VK_OEM_6, u'^', 0, dead},
       Key{KeyCode::character, '^'}},
      {"a key of no character, not dead", {true, VK_OEM_6, 0, 0}, Key{KeyCode::noFunction}},
  };
  for (const Case& c : cases) {
    const std::optional<Key> key = decodeKeyEvent(c.event);
    // An EXPECT lets the remaining rows run after a mismatch, and the row's name tells which one
    // failed.
    EXPECT_TRUE(sameKey(key, c.key)) << c.what << ": got " << describe(key);
  }
}

// Alt+130 as Windows sends it: Alt down, the digits down and up with Alt
// held, and the character on the release of Alt. One key in all, é.
TEST(Win32Keys, AltAndANumberOnTheNumberPadTypeOneCharacter) {
  // The virtual keys of the three digits, and the control state that holds for as long as Alt is
  // down.
  struct Digits {
    const char* what;
    std::uint16_t keys[3];
    std::uint32_t state;
  };
  // With NumLock off the pad sends End, PgDn and Ins for 1, 3 and 0, so both rows type the same
  // number, 130.
  const Digits typings[] = {
      {"NumLock on", {VK_NUMPAD1, VK_NUMPAD3, VK_NUMPAD0}, leftAlt | numLock},
      {"NumLock off", {VK_END, VK_NEXT, VK_INSERT}, leftAlt},
  };
  for (const Digits& typing : typings) {
    // Each typing makes eight events: Alt down, three digits down and up, and Alt up.
    std::vector<KeyEventFields> events = {{true, VK_MENU, 0, typing.state}};
    for (const std::uint16_t digit : typing.keys) {
      // The digits carry character 0. Neither their presses nor their releases may give a key, or
      // the number would reach the line as well as its character.
      events.push_back({true, digit, 0, typing.state});
      events.push_back({false, digit, 0, typing.state});
    }
    // Clears only the Alt bit, as Alt is no longer held: the first typing keeps numLock, the
    // second is left with 0.
    events.push_back({false, VK_MENU, u'\u00e9', typing.state & ~leftAlt});
    std::vector<Key> keys;
    for (const KeyEventFields& event : events) {
      // Every key that is present is collected, noFunction included, so a stray one from a digit
      // makes the count below wrong.
      if (const auto key = decodeKeyEvent(event)) keys.push_back(*key);
    }
    // An ASSERT, because keys[0] is read next and must not be touched when no key came.
    ASSERT_EQ(keys.size(), 1U) << typing.what;
    EXPECT_TRUE(sameKey(keys[0], Key{KeyCode::character, 130})) << typing.what;
  }
}

}  // namespace
}  // namespace talliros
