package com.vindrasol.sound.fader;

/** Scales a stretch of a track by a fade curve. */
public class FadePerformer
{
    /** Returns the fade position that follows the stretch. */
    public native int performFade(int loop, int track, int channels, int count, int fadePos,
                                  int bufferPos, float[] curve);
}
