package vindrasol.testhost;

import java.util.Arrays;
import java.util.List;
import java.util.regex.Pattern;

/** Checks of a scenario; failures go to standard error and make the exit status 1. */
public final class Expect
{
    private static int failures = 0;

    private Expect() {}

    public static void fail(String what)
    {
        failures++;
        System.err.println("FAILED: " + what);
        new Throwable().printStackTrace();
    }

    public static void isTrue(boolean condition, String what)
    {
        if (!condition)
            fail(what);
    }

    public static void equal(long actual, long expected, String what)
    {
        if (actual != expected)
            fail(what + ": " + actual + ", expected " + expected);
    }

    /** Bit for bit. */
    public static void equal(float actual, float expected, String what)
    {
        if (Float.floatToIntBits(actual) != Float.floatToIntBits(expected))
            fail(what + ": " + actual + ", expected " + expected);
    }

    public static void samples(String buffer, float... expected)
    {
        float[] actual = HostStub.getSamples(buffer);
        if (!Arrays.equals(actual, expected))
            fail(buffer + ": " + Arrays.toString(actual) + ", expected "
                 + Arrays.toString(expected));
    }

    /** The library's lines since the last check, each matching its expected line exactly. */
    public static void output(String... lines)
    {
        String[] quoted = new String[lines.length];
        for (int i = 0; i < lines.length; i++)
            quoted[i] = Pattern.quote(lines[i]);
        outputMatching(quoted);
    }

    /** The library's lines since the last check, each matching its regular expression. */
    public static void outputMatching(String... patterns)
    {
        String text = HostStub.takeStdout();
        List<String> lines = text.isEmpty() ? List.of() : Arrays.asList(text.split("\n", -1));
        boolean ends = text.isEmpty() || text.endsWith("\n");
        if (!text.isEmpty())
            lines = lines.subList(0, lines.size() - 1);
        boolean same = ends && lines.size() == patterns.length;
        for (int i = 0; same && i < patterns.length; i++)
            same = lines.get(i).matches(patterns[i]);
        if (!same)
            fail("standard output was\n" + text + "expected lines\n"
                 + String.join("\n", patterns));
    }

    /** Ends the scenario with its verdict. */
    public static void finish()
    {
        if (failures > 0)
        {
            System.err.println(failures + " check(s) failed");
            System.exit(1);
        }
        System.exit(0);
    }
}
