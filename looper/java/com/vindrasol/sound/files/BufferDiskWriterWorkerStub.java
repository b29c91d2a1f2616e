package com.vindrasol.sound.files;

/** Appends a track's samples as big-endian PCM to a file that already exists. */
public class BufferDiskWriterWorkerStub
{
    public native void init();

    /** nbSamples counts frames; encodedPath carries each byte of the path in two characters. */
    public native void writeOneTrackToDisk(float chunkFactor, int chunkFrames, int pauseMicros,
                                           int loop, int track, int startFrame,
                                           int bytesPerSample, int nbSamples, String encodedPath);
}
