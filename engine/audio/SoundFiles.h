// The sound library's file callbacks: sound and music files are read through the pak-aware file
// functions, so they come from the archives or, failing that, from the game's folder. The library
// names an open file by a small int, which cannot hold a handle's address; open handles are kept
// in a table and the library is given their index.
#pragma once

// The index of the opened file, or -1 when it cannot be opened.
int SoundFileOpen(const char* name);
// Moves the read position (origin 0 start, 1 current, 2 end); the position afterwards, or -1
// for an unknown handle.
long SoundFileSeek(int handle, long offset, int origin);
// Bytes read, 0 at the end or for an unknown handle.
long SoundFileRead(int handle, void* buffer, long size);
// Frees the index for the next open.
void SoundFileClose(int handle);
