package vindrasol.testhost;

/** The host's side of a scenario: its named track buffers, its clock, its standard output. */
public final class HostStub
{
    static
    {
        System.loadLibrary("vindrasol_testhost");
    }

    private HostStub() {}

    /** A zero-filled buffer~ bound to name. */
    public static native void createBuffer(String name, int frames, int channels,
                                           float sampleRate);

    /** Binds an object of another class to name. */
    public static native void bindForeign(String name);

    public static native void setSamples(String name, float[] samples);

    public static native float[] getSamples(String name);

    public static native int modtime(String name);

    /** The buffer's rate, its reciprocal and its samples per millisecond. */
    public static native float[] rates(String name);

    public static native void setTime(double ms);

    /** From now on standard output goes to a file that takeStdout reads. */
    public static native void captureStdout();

    /** What was written to standard output since the last call, without flushing it. */
    public static native String takeStdout();
}
