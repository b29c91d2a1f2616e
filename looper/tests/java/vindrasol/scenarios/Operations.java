package vindrasol.scenarios;

import com.vindrasol.VindrasolJNILoader;
import com.vindrasol.sound.fader.FadePerformer;
import com.vindrasol.sound.files.BufferDiskWriterWorkerStub;
import com.vindrasol.sound.recorder.performer.SignalBufferWriter;
import com.vindrasol.sound.tools.TrackMixer;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import vindrasol.testhost.Expect;
import vindrasol.testhost.HostStub;

/** A mix, a copy, an overdub with a fade, a fade curve and a track written to a file. */
public final class Operations
{
    private static float[] filled(int n, float value)
    {
        float[] samples = new float[n];
        Arrays.fill(samples, value);
        return samples;
    }

    public static void main(String[] args) throws IOException
    {
        HostStub.captureStdout();
        System.loadLibrary("Vindrasol");
        // Loop 0: two-channel tracks of 4 frames; loops 1 and 2: one channel, 8 and 10 frames.
        for (int i = 0; i < 30; i++)
            HostStub.createBuffer(Tracks.NAMES[i], i < 10 ? 4 : i < 20 ? 8 : 10, i < 10 ? 2 : 1,
                                  44100f);
        new VindrasolJNILoader().init();
        Expect.outputMatching("libVindrasol.+", "VindrasolBufferHandler.+",
                              "VindrasolBufferHandler initialized");

        TrackMixer mixer = new TrackMixer();
        mixer.init();
        HostStub.setSamples("una", filled(8, 0.25f));
        HostStub.setSamples("deuxa", filled(8, 0.5f));
        mixer.mixTracks(0, 0, 1, 0.5f, 1000, false);
        Expect.output("Mix 2 tracks in loop 0[0->1], length=8, level=0.500000");
        Expect.samples("una", filled(8, 0.375f));
        Expect.samples("deuxa", filled(8, 0.5f));

        HostStub.setSamples("troisa", new float[] {0.5f, -0.25f, 0, 0, 0, 0, 0, 0.125f});
        HostStub.setSamples("quatrea", new float[] {0, 0.25f, -0.125f, 0, 0, 0, 0, 0});
        mixer.mixTracks(0, 2, 3, 1f, 4, true);
        Expect.output(
            "Mix 2 tracks with normalization in loop 0:2, length=8, n0=2.000000 n1=4.000000");
        Expect.samples("troisa", 1f, 0.5f, -0.5f, 0, 0, 0, 0, 0.25f);

        HostStub.setSamples("unb", new float[] {1, 2, 3, 4, 5, 6, 7, 8});
        mixer.copyFromTo(1, 0, 1, 5);
        Expect.output();
        Expect.samples("deuxb", 1, 2, 3, 4, 5, 0, 0, 0);

        HostStub.setSamples("cinqa", filled(8, 1f));
        HostStub.setTime(777);
        new SignalBufferWriter().mixToBuffer(0.5f, 1f,
                                             new float[][] {filled(4, 0f), filled(4, 0.5f)}, 0,
                                             4, 0, 4, 0, 1, 4, 0, 0, 1);
        Expect.output();
        Expect.samples("cinqa", 0.75f, 0.875f, 0.5f, 0.75f, 0.5f, 1f, 0.5f, 1f);
        Expect.equal(HostStub.modtime("cinqa"), 777, "modification time of cinqa");

        HostStub.setSamples("sixb", filled(8, 1f));
        int next = new FadePerformer().performFade(1, 5, 1, 10, 1, 2,
                                                   new float[] {0, 0.25f, 0.5f, 0.75f, 1f});
        Expect.equal(next, 5, "next fade position");
        Expect.samples("sixb", 1, 1, 1, 0.25f, 0.5f, 0.75f, 1, 1);

        Path file = Path.of(args[0], "Operations_track.pcm");
        Files.write(file, "HDR".getBytes());
        HostStub.setSamples("unc",
                            new float[] {1, -1, 0.5f, -0.5f, 0.25f, -0.25f, 0, 0.125f, -0.0001f, 2});
        BufferDiskWriterWorkerStub writer = new BufferDiskWriterWorkerStub();
        writer.init();
        writer.writeOneTrackToDisk(1f, 4, 100, 2, 0, 0, 2, 10, Tracks.encode(file.toString()));
        writer.writeOneTrackToDisk(0.5f, 8, 100, 2, 0, 2, 3, 2, Tracks.encode(file.toString()));
        Expect.output();
        byte[] expected = {'H', 'D', 'R', 0x7F, (byte) 0xFF, (byte) 0x80, 0x00, 0x40, 0x00,
                           (byte) 0xC0, 0x00, 0x20, 0x00, (byte) 0xE0, 0x00, 0x00, 0x00, 0x10,
                           0x00, (byte) 0xFF, (byte) 0xFD, 0x7F, (byte) 0xFF,
                           0x40, 0x00, 0x00, (byte) 0xC0, 0x00, 0x00};
        byte[] written = Files.readAllBytes(file);
        Expect.isTrue(Arrays.equals(written, expected),
                      "file bytes " + Arrays.toString(written));
        Files.delete(file);
        Expect.finish();
    }
}
