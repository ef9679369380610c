#pragma once
// The game's global state. All start at zero / false when the program loads;
// the launch sets isIphone5 and iphoneX.

// Selects every screen's wide-screen layout branch (set true at launch).
extern bool isIphone5;
// An x offset in points that the wide-screen layouts add or subtract (100).
extern int iphoneX;
// 1 after level 1 was chosen, 2 after level 2; read by the hidden-object game.
extern int LevelNo;
// 0: sound effects audible, 1: muted (the settings panel's switch).
extern int SoundOnOff;
// 0: background music audible, 1: muted.
extern int MusicOnOff;
// True while a colouring-book touch is moving.
extern bool isScrool;
