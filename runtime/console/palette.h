// The program's colours, one constant per role. Each is a PC text attribute byte: background in
// the high nibble, foreground in the low one. The nibbles: 0 black, 1 blue, 3 cyan, 4 red,
// 5 magenta, 7 light grey; 8 dark grey, B light cyan, C light red, E yellow, F bright white.
// Roles that share a byte stay separate constants, so that one can change without the other.
#pragma once
#include <cstdint>

namespace talvex::console {

// The screen and the fields
inline constexpr uint8_t kPlainAttr = 0x07;  // light grey on black: an empty cell, the start-up screen
inline constexpr uint8_t kBarAttr = 0x70;    // black on light grey: a chosen item or the bar of a list
                                             // whose field has no colours of its own
inline constexpr uint8_t kRebuildAttr = 0x70;  // black on light grey: the start-up's line while key
                                               // files are rebuilt

// Menus (the main menu's tag and title too)
inline constexpr uint8_t kMenuAttr = 0x3F;       // bright white on cyan: the window and its items
inline constexpr uint8_t kMenuBarAttr = 0x5E;    // yellow on magenta: the highlighted item
inline constexpr uint8_t kMenuTitleAttr = 0x3E;  // yellow on cyan: the title
inline constexpr uint8_t kMenuTagAttr = 0x3B;    // light cyan on cyan: the "<name>" frame tag

// Tables and forms: the base colour of their windows
inline constexpr uint8_t kTableAttr = 0x3B;     // light cyan on cyan: the reference tables
inline constexpr uint8_t kLogTableAttr = 0x3F;  // bright white on cyan: the logbook tables
inline constexpr uint8_t kFormAttr = 0x5F;      // bright white on magenta: every update form
inline constexpr uint8_t kMemoAttr = 0x1F;      // bright white on blue: the memo window over the QSO form

// Messages, dialogs and help
inline constexpr uint8_t kMessageAttr = 0x3F;      // bright white on cyan: the message window
inline constexpr uint8_t kMessageTextAttr = 0x3E;  // yellow on cyan: the message in it
inline constexpr uint8_t kStopAttr = 0x4F;         // bright white on red: the stop dialog
inline constexpr uint8_t kHelpAttr = 0x1F;         // bright white on blue: the help window

// Long operations: the windows up while the analysis or a reindex runs
inline constexpr uint8_t kBusyAttr = 0x4C;      // light red on red: the window and its frame
inline constexpr uint8_t kBusyTextAttr = 0x4E;  // yellow on red: the reindex message

// The main menu's station panel
inline constexpr uint8_t kPanelAttr = 0x70;       // black on light grey: the panel and its values
inline constexpr uint8_t kPanelLabelAttr = 0x78;  // dark grey on light grey: the labels and notes
inline constexpr uint8_t kPanelNameAttr = 0x7F;   // bright white on light grey: the program's name

}  // namespace talvex::console
