package com.vindrasol.sound.recorder.performer;

/** Mixes recorded blocks into a track, and sets the sample rate of every track. */
public class SignalBufferWriter
{
    public native void setSampleRate(float sampleRate);

    /**
     * signals holds one array per channel; fadeMode 0 is no fade, 1 a fade in, any other
     * value a fade out.
     */
    public native void mixToBuffer(float keep, float gain, float[][] signals, int srcOffset,
                                   int count, int loop, int track, int bufferPos, int fadeMode,
                                   int fadeLength, int fadeGuard, int fadePos, int fadeEnd);
}
