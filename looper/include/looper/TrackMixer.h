// Folding a run of tracks of one loop into its first track, and copying a track.
#pragma once

struct TrackMixer
{
    // length in frames; tracks firstTrack to lastTrack of loop, summed into the first.
    static void mixTracks(int loop, int firstTrack, int lastTrack, float level, int length,
                          bool normalize);
    // Copies the start of track ori onto track dest of the same loop.
    static void copyFromTo(int loop, int ori, int dest, int length);
};

// The mixing routines: length is a sample count that every track of the span holds.
// The plain mix of N tracks scales their sum by level.
void mixTrack2(int loop, int firstTrack, int lastTrack, float level, int length);
void mixTrack3(int loop, int firstTrack, int lastTrack, float level, int length);
void mixTrack4(int loop, int firstTrack, int lastTrack, float level, int length);
void mixTrack5(int loop, int firstTrack, int lastTrack, float level, int length);
void mixTrack6(int loop, int firstTrack, int lastTrack, float level, int length);
void mixTrack7(int loop, int firstTrack, int lastTrack, float level, int length);
void mixTrack8(int loop, int firstTrack, int lastTrack, float level, int length);
void mixTrack9(int loop, int firstTrack, int lastTrack, float level, int length);
void mixTrack10(int loop, int firstTrack, int lastTrack, float level, int length);
// The normalising mix of N tracks brings each to a peak of 2/N (one track to 1) first.
void mixTrack1_N(int loop, int firstTrack, int length);
void mixTrack2_N(int loop, int firstTrack, int length);
void mixTrack3_N(int loop, int firstTrack, int length);
void mixTrack4_N(int loop, int firstTrack, int length);
void mixTrack5_N(int loop, int firstTrack, int length);
void mixTrack6_N(int loop, int firstTrack, int length);
void mixTrack7_N(int loop, int firstTrack, int length);
void mixTrack8_N(int loop, int firstTrack, int length);
void mixTrack9_N(int loop, int firstTrack, int length);
void mixTrack10_N(int loop, int firstTrack, int length);
