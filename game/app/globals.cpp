/*
 * Defines the single copy of the state that screens share.
 */
#include "game/app/globals.hpp"

bool isIphone5 = false;
int iphoneX = 0;
int LevelNo = 0;
int SoundOnOff = 0;
int MusicOnOff = 0;
bool isScrool = false;
