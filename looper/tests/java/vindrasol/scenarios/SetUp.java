package vindrasol.scenarios;

import com.vindrasol.VindrasolJNILoader;
import com.vindrasol.sound.fader.FadePerformer;
import com.vindrasol.sound.files.BufferDiskWriterWorkerStub;
import com.vindrasol.sound.recorder.performer.SignalBufferWriter;
import com.vindrasol.sound.tools.TrackMixer;
import vindrasol.testhost.Expect;
import vindrasol.testhost.HostStub;

/**
 * Set-up over a patch that lacks "dixb" and binds another object to "una"; then the
 * sample rate, a refused track, and null arrays and paths that must touch nothing.
 */
public final class SetUp
{
    public static void main(String[] args)
    {
        HostStub.captureStdout();
        System.loadLibrary("Vindrasol");
        for (String name : Tracks.NAMES)
            if (!name.equals("dixb") && !name.equals("una"))
                HostStub.createBuffer(name, 4, 1, 44100f);
        HostStub.bindForeign("una");
        HostStub.setTime(4321);

        VindrasolJNILoader loader = new VindrasolJNILoader();
        loader.init();
        loader.init();
        Expect.outputMatching(
            "libVindrasol.+", "VindrasolBufferHandler.+",
            "\\QERROR : No buffer with name una found. Try to apply rebind later.\\E",
            "\\QERROR : No buffer with name dixb found. Try to apply rebind later.\\E",
            "VindrasolBufferHandler initialized", "libVindrasol.+");
        for (String name : Tracks.NAMES)
            if (!name.equals("dixb") && !name.equals("una"))
                Expect.equal(HostStub.modtime(name), 4321, "modification time of " + name);

        SignalBufferWriter recorder = new SignalBufferWriter();
        recorder.setSampleRate(22050f);
        Expect.output("SignalBufferWriter sampleRate=22050.000000",
                      "Sample rate changed for Vindrasol buffers:22050.000000");
        float[] rates = HostStub.rates("dixc");
        Expect.equal(rates[0], 22050f, "rate");
        Expect.equal(rates[1], 1f / 22050f, "reciprocal");
        Expect.equal(rates[2], 22050f * 0.001f, "samples per millisecond");
        recorder.setSampleRate(0f);
        Expect.output("SignalBufferWriter sampleRate=0.000000",
                      "Sample rate changed for Vindrasol buffers:0.000000");
        Expect.equal(HostStub.rates("deuxa")[0], 22050f, "rate after a rate of 0");

        new TrackMixer().mixTracks(1, 9, 9, 1f, 4, true);
        Expect.output("ERROR : Buffers not initialized! Operation cancelled");

        // Null arrays and paths are refused before any track is touched.
        HostStub.setTime(9999);
        float[] ones = {1, 1, 1, 1};
        recorder.mixToBuffer(1f, 1f, null, 0, 4, 0, 1, 0, 0, 0, 0, 0, 0);
        recorder.mixToBuffer(1f, 1f, new float[][] {ones, null}, 0, 4, 0, 1, 0, 1, 4, 0, 0, 3);
        recorder.mixToBuffer(1f, 1f, new float[][] {null, ones}, 0, 4, 0, 1, 0, 0, 0, 0, 0, 0);
        Expect.equal(new FadePerformer().performFade(0, 1, 1, 4, 2, 0, null), 2,
                     "fade without a curve");
        BufferDiskWriterWorkerStub writer = new BufferDiskWriterWorkerStub();
        writer.init();
        writer.writeOneTrackToDisk(1f, 1024, 1000, 0, 1, 0, 2, 4, null);
        Expect.output();
        Expect.samples("deuxa", 0, 0, 0, 0);
        Expect.equal(HostStub.modtime("deuxa"), 4321, "modification time after refusals");

        // The same block with its arrays in place does reach the track.
        recorder.mixToBuffer(1f, 1f, new float[][] {ones}, 0, 4, 0, 1, 0, 0, 0, 0, 0, 0);
        Expect.samples("deuxa", ones);
        Expect.equal(HostStub.modtime("deuxa"), 9999, "modification time after a block");
        Expect.finish();
    }
}
