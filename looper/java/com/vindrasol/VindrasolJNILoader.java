package com.vindrasol;

/** Sets up the native library: connects it to the host's thirty track buffers. */
public class VindrasolJNILoader
{
    public native void init();
}
