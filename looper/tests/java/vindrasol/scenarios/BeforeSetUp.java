package vindrasol.scenarios;

import com.vindrasol.sound.fader.FadePerformer;
import com.vindrasol.sound.files.BufferDiskWriterWorkerStub;
import com.vindrasol.sound.recorder.performer.SignalBufferWriter;
import com.vindrasol.sound.tools.TrackMixer;
import vindrasol.testhost.Expect;
import vindrasol.testhost.HostStub;

/** Every entry called before the library is set up: none reaches a track. */
public final class BeforeSetUp
{
    public static void main(String[] args)
    {
        HostStub.captureStdout();
        System.loadLibrary("Vindrasol");
        HostStub.setTime(500);
        float[] half = {0.5f, 0.5f, 0.5f, 0.5f};
        for (String name : Tracks.NAMES)
        {
            HostStub.createBuffer(name, 4, 1, 44100f);
            HostStub.setSamples(name, half);
        }

        new SignalBufferWriter().setSampleRate(48000f);
        Expect.output("SignalBufferWriter sampleRate=48000.000000",
                      "Sample rate changed for Vindrasol buffers:48000.000000");
        Expect.equal(HostStub.rates("una")[0], 44100f, "rate of una");

        TrackMixer mixer = new TrackMixer();
        mixer.init();
        mixer.mixTracks(0, 0, 1, 1f, 4, true);
        mixer.copyFromTo(0, 0, 1, 4);
        Expect.output("No buffer handler for TrackMixer", "No buffer handler for TrackMixer");

        new SignalBufferWriter().mixToBuffer(1f, 1f, new float[][] {{1, 1, 1, 1}}, 0, 4, 0, 0,
                                             0, 1, 4, 0, 0, 3);
        int next = new FadePerformer().performFade(0, 0, 1, 4, 0, 0, new float[] {0, 0, 0, 0});
        Expect.equal(next, 4, "next fade position");
        Expect.output();
        Expect.samples("una", half);
        Expect.samples("deuxa", half);
        Expect.equal(HostStub.modtime("una"), 0, "modification time of una");

        BufferDiskWriterWorkerStub writer = new BufferDiskWriterWorkerStub();
        writer.writeOneTrackToDisk(1f, 1024, 1000, 0, 0, 0, 2, 4, Tracks.encode("/dev/null"));
        writer.init();
        writer.writeOneTrackToDisk(1f, 1024, 1000, 0, 0, 0, 2, 4, Tracks.encode("/dev/null"));
        Expect.output("ERROR : init must be called in java class BufferDiskWriterWorkerStub",
                      "ERROR : Buffers not initialized! Operation cancelled");
        Expect.finish();
    }
}
