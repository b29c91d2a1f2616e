package com.vindrasol.sound.tools;

/** Mixes the tracks of a loop into its first track, and copies one track onto another. */
public class TrackMixer
{
    public native void init();

    /** length counts frames; normalize brings every track to its share of the peak first. */
    public native void mixTracks(int loop, int firstTrack, int lastTrack, float level, int length,
                                 boolean normalize);

    public native void copyFromTo(int loop, int ori, int dest, int length);
}
