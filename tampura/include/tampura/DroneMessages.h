// The checks the drone plug-ins make of what a patch sends, with the console error
// that names the object and the message, before anything changes.
#pragma once

// A string number from 0 to 4; any other gives "OBJECT: MESSAGE: no string K".
bool stringNumberOk(const char* object, const char* message, long k);
// A vector size the players can count, 1 to 32767; any other gives
// "OBJECT: vector size N is not 1 to 32767".
bool vectorSizeOk(const char* object, long n);
